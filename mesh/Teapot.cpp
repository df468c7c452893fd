/*
 * Turns the teapot's Bezier patches into one indexed mesh. teapotPatches looks up the control
 * points in the two tables; teapotMesh samples each patch on a grid of 17 x 17 parameter pairs,
 * taking the position from evaluate and the normal from patchNormal. Both work in the data's own
 * frame, and toView turns their results afterwards. One PositionWelder lives through a whole
 * teapotMesh call, because it has to see the points of all patches to make shared edges equal. The
 * triangle step then relies on that exact equality to spot collapsed quads.
 */
#include "mesh/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

using Point = Mesh::Point;

// Martin Newell's teapot (1975, public domain): 306 control points, z up,
// spout towards +x. Indices below count from 0.
constexpr float ControlPoints[306][3] = {
    // Rim.
    {1.4f, 0.0f, 2.4f},
    {1.4f, -0.784f, 2.4f},
    {0.784f, -1.4f, 2.4f},
    {0.0f, -1.4f, 2.4f},
    {1.3375f, 0.0f, 2.53125f},
    {1.3375f, -0.749f, 2.53125f},
    {0.749f, -1.3375f, 2.53125f},
    {0.0f, -1.3375f, 2.53125f},
    {1.4375f, 0.0f, 2.53125f},
    {1.4375f, -0.805f, 2.53125f},
    {0.805f, -1.4375f, 2.53125f},
    {0.0f, -1.4375f, 2.53125f},
    {1.5f, 0.0f, 2.4f},
    {1.5f, -0.84f, 2.4f},
    {0.84f, -1.5f, 2.4f},
    {0.0f, -1.5f, 2.4f},
    {-0.784f, -1.4f, 2.4f},
    {-1.4f, -0.784f, 2.4f},
    {-1.4f, 0.0f, 2.4f},
    {-0.749f, -1.3375f, 2.53125f},
    {-1.3375f, -0.749f, 2.53125f},
    {-1.3375f, 0.0f, 2.53125f},
    {-0.805f, -1.4375f, 2.53125f},
    {-1.4375f, -0.805f, 2.53125f},
    {-1.4375f, 0.0f, 2.53125f},
    {-0.84f, -1.5f, 2.4f},
    {-1.5f, -0.84f, 2.4f},
    {-1.5f, 0.0f, 2.4f},
    {-1.4f, 0.784f, 2.4f},
    {-0.784f, 1.4f, 2.4f},
    {0.0f, 1.4f, 2.4f},
    {-1.3375f, 0.749f, 2.53125f},
    {-0.749f, 1.3375f, 2.53125f},
    {0.0f, 1.3375f, 2.53125f},
    {-1.4375f, 0.805f, 2.53125f},
    {-0.805f, 1.4375f, 2.53125f},
    {0.0f, 1.4375f, 2.53125f},
    {-1.5f, 0.84f, 2.4f},
    {-0.84f, 1.5f, 2.4f},
    {0.0f, 1.5f, 2.4f},
    {0.784f, 1.4f, 2.4f},
    {1.4f, 0.784f, 2.4f},
    {0.749f, 1.3375f, 2.53125f},
    {1.3375f, 0.749f, 2.53125f},
    {0.805f, 1.4375f, 2.53125f},
    {1.4375f, 0.805f, 2.53125f},
    {0.84f, 1.5f, 2.4f},
    {1.5f, 0.84f, 2.4f},
    // Body (from 48).
    {1.75f, 0.0f, 1.875f},
    {1.75f, -0.98f, 1.875f},
    {0.98f, -1.75f, 1.875f},
    {0.0f, -1.75f, 1.875f},
    {2.0f, 0.0f, 1.35f},
    {2.0f, -1.12f, 1.35f},
    {1.12f, -2.0f, 1.35f},
    {0.0f, -2.0f, 1.35f},
    {2.0f, 0.0f, 0.9f},
    {2.0f, -1.12f, 0.9f},
    {1.12f, -2.0f, 0.9f},
    {0.0f, -2.0f, 0.9f},
    {-0.98f, -1.75f, 1.875f},
    {-1.75f, -0.98f, 1.875f},
    {-1.75f, 0.0f, 1.875f},
    {-1.12f, -2.0f, 1.35f},
    {-2.0f, -1.12f, 1.35f},
    {-2.0f, 0.0f, 1.35f},
    {-1.12f, -2.0f, 0.9f},
    {-2.0f, -1.12f, 0.9f},
    {-2.0f, 0.0f, 0.9f},
    {-1.75f, 0.98f, 1.875f},
    {-0.98f, 1.75f, 1.875f},
    {0.0f, 1.75f, 1.875f},
    {-2.0f, 1.12f, 1.35f},
    {-1.12f, 2.0f, 1.35f},
    {0.0f, 2.0f, 1.35f},
    {-2.0f, 1.12f, 0.9f},
    {-1.12f, 2.0f, 0.9f},
    {0.0f, 2.0f, 0.9f},
    {0.98f, 1.75f, 1.875f},
    {1.75f, 0.98f, 1.875f},
    {1.12f, 2.0f, 1.35f},
    {2.0f, 1.12f, 1.35f},
    {1.12f, 2.0f, 0.9f},
    {2.0f, 1.12f, 0.9f},
    {2.0f, 0.0f, 0.45f},
    {2.0f, -1.12f, 0.45f},
    {1.12f, -2.0f, 0.45f},
    {0.0f, -2.0f, 0.45f},
    {1.5f, 0.0f, 0.225f},
    {1.5f, -0.84f, 0.225f},
    {0.84f, -1.5f, 0.225f},
    {0.0f, -1.5f, 0.225f},
    {1.5f, 0.0f, 0.15f},
    {1.5f, -0.84f, 0.15f},
    {0.84f, -1.5f, 0.15f},
    {0.0f, -1.5f, 0.15f},
    {-1.12f, -2.0f, 0.45f},
    {-2.0f, -1.12f, 0.45f},
    {-2.0f, 0.0f, 0.45f},
    {-0.84f, -1.5f, 0.225f},
    {-1.5f, -0.84f, 0.225f},
    {-1.5f, 0.0f, 0.225f},
    {-0.84f, -1.5f, 0.15f},
    {-1.5f, -0.84f, 0.15f},
    {-1.5f, 0.0f, 0.15f},
    {-2.0f, 1.12f, 0.45f},
    {-1.12f, 2.0f, 0.45f},
    {0.0f, 2.0f, 0.45f},
    {-1.5f, 0.84f, 0.225f},
    {-0.84f, 1.5f, 0.225f},
    {0.0f, 1.5f, 0.225f},
    {-1.5f, 0.84f, 0.15f},
    {-0.84f, 1.5f, 0.15f},
    {0.0f, 1.5f, 0.15f},
    {1.12f, 2.0f, 0.45f},
    {2.0f, 1.12f, 0.45f},
    {0.84f, 1.5f, 0.225f},
    {1.5f, 0.84f, 0.225f},
    {0.84f, 1.5f, 0.15f},
    {1.5f, 0.84f, 0.15f},
    // Handle (from 120).
    {-1.6f, 0.0f, 2.025f},
    {-1.6f, -0.3f, 2.025f},
    {-1.5f, -0.3f, 2.25f},
    {-1.5f, 0.0f, 2.25f},
    {-2.3f, 0.0f, 2.025f},
    {-2.3f, -0.3f, 2.025f},
    {-2.5f, -0.3f, 2.25f},
    {-2.5f, 0.0f, 2.25f},
    {-2.7f, 0.0f, 2.025f},
    {-2.7f, -0.3f, 2.025f},
    {-3.0f, -0.3f, 2.25f},
    {-3.0f, 0.0f, 2.25f},
    {-2.7f, 0.0f, 1.8f},
    {-2.7f, -0.3f, 1.8f},
    {-3.0f, -0.3f, 1.8f},
    {-3.0f, 0.0f, 1.8f},
    {-1.5f, 0.3f, 2.25f},
    {-1.6f, 0.3f, 2.025f},
    {-2.5f, 0.3f, 2.25f},
    {-2.3f, 0.3f, 2.025f},
    {-3.0f, 0.3f, 2.25f},
    {-2.7f, 0.3f, 2.025f},
    {-3.0f, 0.3f, 1.8f},
    {-2.7f, 0.3f, 1.8f},
    {-2.7f, 0.0f, 1.575f},
    {-2.7f, -0.3f, 1.575f},
    {-3.0f, -0.3f, 1.35f},
    {-3.0f, 0.0f, 1.35f},
    {-2.5f, 0.0f, 1.125f},
    {-2.5f, -0.3f, 1.125f},
    {-2.65f, -0.3f, 0.9375f},
    {-2.65f, 0.0f, 0.9375f},
    {-2.0f, -0.3f, 0.9f},
    {-1.9f, -0.3f, 0.6f},
    {-1.9f, 0.0f, 0.6f},
    {-3.0f, 0.3f, 1.35f},
    {-2.7f, 0.3f, 1.575f},
    {-2.65f, 0.3f, 0.9375f},
    {-2.5f, 0.3f, 1.125f},
    {-1.9f, 0.3f, 0.6f},
    {-2.0f, 0.3f, 0.9f},
    // Spout (from 161).
    {1.7f, 0.0f, 1.425f},
    {1.7f, -0.66f, 1.425f},
    {1.7f, -0.66f, 0.6f},
    {1.7f, 0.0f, 0.6f},
    {2.6f, 0.0f, 1.425f},
    {2.6f, -0.66f, 1.425f},
    {3.1f, -0.66f, 0.825f},
    {3.1f, 0.0f, 0.825f},
    {2.3f, 0.0f, 2.1f},
    {2.3f, -0.25f, 2.1f},
    {2.4f, -0.25f, 2.025f},
    {2.4f, 0.0f, 2.025f},
    {2.7f, 0.0f, 2.4f},
    {2.7f, -0.25f, 2.4f},
    {3.3f, -0.25f, 2.4f},
    {3.3f, 0.0f, 2.4f},
    {1.7f, 0.66f, 0.6f},
    {1.7f, 0.66f, 1.425f},
    {3.1f, 0.66f, 0.825f},
    {2.6f, 0.66f, 1.425f},
    {2.4f, 0.25f, 2.025f},
    {2.3f, 0.25f, 2.1f},
    {3.3f, 0.25f, 2.4f},
    {2.7f, 0.25f, 2.4f},
    {2.8f, 0.0f, 2.475f},
    {2.8f, -0.25f, 2.475f},
    {3.525f, -0.25f, 2.49375f},
    {3.525f, 0.0f, 2.49375f},
    {2.9f, 0.0f, 2.475f},
    {2.9f, -0.15f, 2.475f},
    {3.45f, -0.15f, 2.5125f},
    {3.45f, 0.0f, 2.5125f},
    {2.8f, 0.0f, 2.4f},
    {2.8f, -0.15f, 2.4f},
    {3.2f, -0.15f, 2.4f},
    {3.2f, 0.0f, 2.4f},
    {3.525f, 0.25f, 2.49375f},
    {2.8f, 0.25f, 2.475f},
    {3.45f, 0.15f, 2.5125f},
    {2.9f, 0.15f, 2.475f},
    {3.2f, 0.15f, 2.4f},
    {2.8f, 0.15f, 2.4f},
    // Lid (from 203; 204 and 205 are not used by any patch).
    {0.0f, 0.0f, 3.15f},
    {0.0f, -0.002f, 3.15f},
    {0.002f, 0.0f, 3.15f},
    {0.8f, 0.0f, 3.15f},
    {0.8f, -0.45f, 3.15f},
    {0.45f, -0.8f, 3.15f},
    {0.0f, -0.8f, 3.15f},
    {0.0f, 0.0f, 2.85f},
    {0.2f, 0.0f, 2.7f},
    {0.2f, -0.112f, 2.7f},
    {0.112f, -0.2f, 2.7f},
    {0.0f, -0.2f, 2.7f},
    {-0.002f, 0.0f, 3.15f},
    {-0.45f, -0.8f, 3.15f},
    {-0.8f, -0.45f, 3.15f},
    {-0.8f, 0.0f, 3.15f},
    {-0.112f, -0.2f, 2.7f},
    {-0.2f, -0.112f, 2.7f},
    {-0.2f, 0.0f, 2.7f},
    {0.0f, 0.002f, 3.15f},
    {-0.8f, 0.45f, 3.15f},
    {-0.45f, 0.8f, 3.15f},
    {0.0f, 0.8f, 3.15f},
    {-0.2f, 0.112f, 2.7f},
    {-0.112f, 0.2f, 2.7f},
    {0.0f, 0.2f, 2.7f},
    {0.45f, 0.8f, 3.15f},
    {0.8f, 0.45f, 3.15f},
    {0.112f, 0.2f, 2.7f},
    {0.2f, 0.112f, 2.7f},
    {0.4f, 0.0f, 2.55f},
    {0.4f, -0.224f, 2.55f},
    {0.224f, -0.4f, 2.55f},
    {0.0f, -0.4f, 2.55f},
    {1.3f, 0.0f, 2.55f},
    {1.3f, -0.728f, 2.55f},
    {0.728f, -1.3f, 2.55f},
    {0.0f, -1.3f, 2.55f},
    {1.3f, 0.0f, 2.4f},
    {1.3f, -0.728f, 2.4f},
    {0.728f, -1.3f, 2.4f},
    {0.0f, -1.3f, 2.4f},
    {-0.224f, -0.4f, 2.55f},
    {-0.4f, -0.224f, 2.55f},
    {-0.4f, 0.0f, 2.55f},
    {-0.728f, -1.3f, 2.55f},
    {-1.3f, -0.728f, 2.55f},
    {-1.3f, 0.0f, 2.55f},
    {-0.728f, -1.3f, 2.4f},
    {-1.3f, -0.728f, 2.4f},
    {-1.3f, 0.0f, 2.4f},
    {-0.4f, 0.224f, 2.55f},
    {-0.224f, 0.4f, 2.55f},
    {0.0f, 0.4f, 2.55f},
    {-1.3f, 0.728f, 2.55f},
    {-0.728f, 1.3f, 2.55f},
    {0.0f, 1.3f, 2.55f},
    {-1.3f, 0.728f, 2.4f},
    {-0.728f, 1.3f, 2.4f},
    {0.0f, 1.3f, 2.4f},
    {0.224f, 0.4f, 2.55f},
    {0.4f, 0.224f, 2.55f},
    {0.728f, 1.3f, 2.55f},
    {1.3f, 0.728f, 2.55f},
    {0.728f, 1.3f, 2.4f},
    {1.3f, 0.728f, 2.4f},
    // Bottom (from 269).
    {0.0f, 0.0f, 0.0f},
    {1.5f, 0.0f, 0.15f},
    {1.5f, 0.84f, 0.15f},
    {0.84f, 1.5f, 0.15f},
    {0.0f, 1.5f, 0.15f},
    {1.5f, 0.0f, 0.075f},
    {1.5f, 0.84f, 0.075f},
    {0.84f, 1.5f, 0.075f},
    {0.0f, 1.5f, 0.075f},
    {1.425f, 0.0f, 0.0f},
    {1.425f, 0.798f, 0.0f},
    {0.798f, 1.425f, 0.0f},
    {0.0f, 1.425f, 0.0f},
    {-0.84f, 1.5f, 0.15f},
    {-1.5f, 0.84f, 0.15f},
    {-1.5f, 0.0f, 0.15f},
    {-0.84f, 1.5f, 0.075f},
    {-1.5f, 0.84f, 0.075f},
    {-1.5f, 0.0f, 0.075f},
    {-0.798f, 1.425f, 0.0f},
    {-1.425f, 0.798f, 0.0f},
    {-1.425f, 0.0f, 0.0f},
    {-1.5f, -0.84f, 0.15f},
    {-0.84f, -1.5f, 0.15f},
    {0.0f, -1.5f, 0.15f},
    {-1.5f, -0.84f, 0.075f},
    {-0.84f, -1.5f, 0.075f},
    {0.0f, -1.5f, 0.075f},
    {-1.425f, -0.798f, 0.0f},
    {-0.798f, -1.425f, 0.0f},
    {0.0f, -1.425f, 0.0f},
    {0.84f, -1.5f, 0.15f},
    {1.5f, -0.84f, 0.15f},
    {0.84f, -1.5f, 0.075f},
    {1.5f, -0.84f, 0.075f},
    {0.798f, -1.425f, 0.0f},
    {1.425f, -0.798f, 0.0f},
};

// Each patch's 4 x 4 control points, row by row. The first rows of the lid's
// knob and of the bottom repeat one point: those patches are triangles.
constexpr std::uint16_t PatchIndices[TeapotPatchCount][16] = {
    // Rim.
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {3, 16, 17, 18, 7, 19, 20, 21, 11, 22, 23, 24, 15, 25, 26, 27},
    {18, 28, 29, 30, 21, 31, 32, 33, 24, 34, 35, 36, 27, 37, 38, 39},
    {30, 40, 41, 0, 33, 42, 43, 4, 36, 44, 45, 8, 39, 46, 47, 12},
    // Body, upper and lower.
    {12, 13, 14, 15, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59},
    {15, 25, 26, 27, 51, 60, 61, 62, 55, 63, 64, 65, 59, 66, 67, 68},
    {27, 37, 38, 39, 62, 69, 70, 71, 65, 72, 73, 74, 68, 75, 76, 77},
    {39, 46, 47, 12, 71, 78, 79, 48, 74, 80, 81, 52, 77, 82, 83, 56},
    {56, 57, 58, 59, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95},
    {59, 66, 67, 68, 87, 96, 97, 98, 91, 99, 100, 101, 95, 102, 103, 104},
    {68, 75, 76, 77, 98, 105, 106, 107, 101, 108, 109, 110, 104, 111, 112, 113},
    {77, 82, 83, 56, 107, 114, 115, 84, 110, 116, 117, 88, 113, 118, 119, 92},
    // Handle.
    {120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135},
    {123, 136, 137, 120, 127, 138, 139, 124, 131, 140, 141, 128, 135, 142, 143, 132},
    {132, 133, 134, 135, 144, 145, 146, 147, 148, 149, 150, 151, 68, 152, 153, 154},
    {135, 142, 143, 132, 147, 155, 156, 144, 151, 157, 158, 148, 154, 159, 160, 68},
    // Spout.
    {161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176},
    {164, 177, 178, 161, 168, 179, 180, 165, 172, 181, 182, 169, 176, 183, 184, 173},
    {173, 174, 175, 176, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196},
    {176, 183, 184, 173, 188, 197, 198, 185, 192, 199, 200, 189, 196, 201, 202, 193},
    // Lid: the knob, then the lid itself.
    {203, 203, 203, 203, 206, 207, 208, 209, 210, 210, 210, 210, 211, 212, 213, 214},
    {203, 203, 203, 203, 209, 216, 217, 218, 210, 210, 210, 210, 214, 219, 220, 221},
    {203, 203, 203, 203, 218, 223, 224, 225, 210, 210, 210, 210, 221, 226, 227, 228},
    {203, 203, 203, 203, 225, 229, 230, 206, 210, 210, 210, 210, 228, 231, 232, 211},
    {211, 212, 213, 214, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244},
    {214, 219, 220, 221, 236, 245, 246, 247, 240, 248, 249, 250, 244, 251, 252, 253},
    {221, 226, 227, 228, 247, 254, 255, 256, 250, 257, 258, 259, 253, 260, 261, 262},
    {228, 231, 232, 211, 256, 263, 264, 233, 259, 265, 266, 237, 262, 267, 268, 241},
    // Bottom.
    {269, 269, 269, 269, 278, 279, 280, 281, 274, 275, 276, 277, 270, 271, 272, 273},
    {269, 269, 269, 269, 281, 288, 289, 290, 277, 285, 286, 287, 273, 282, 283, 284},
    {269, 269, 269, 269, 290, 297, 298, 299, 287, 294, 295, 296, 284, 291, 292, 293},
    {269, 269, 269, 269, 299, 304, 305, 278, 296, 302, 303, 274, 293, 300, 301, 270},
};

// Puts the four cubic Bernstein weights at t into b and their derivatives into d. But for
// rounding, the weights add up to 1 and the derivatives to 0, so shifting all control points
// shifts the surface and leaves its slopes alone. At t = 0.5, b is 0.125, 0.375, 0.375, 0.125 and
// d is -0.75, -0.75, 0.75, 0.75.
void bernstein(float t, float (&b)[4], float (&d)[4])
{
    const float s = 1.0f - t;
    // At t = 0 this weight is 1 and the others are 0; at t = 1 the last one is 1. So a patch
    // passes through its four corner control points.
    b[0] = s * s * s;
    b[1] = 3.0f * t * s * s;
    b[2] = 3.0f * t * t * s;
    b[3] = t * t * t;
    d[0] = -3.0f * s * s;
    d[1] = 3.0f * s * s - 6.0f * t * s;
    d[2] = 6.0f * t * s - 3.0f * t * t;
    d[3] = 3.0f * t * t;
}

// One sample of a patch. The derivatives keep their full length, since patchNormal tells a
// collapsed row by how short they are.
struct PatchPoint {
    Point position;
    Point alongU; // the partial derivatives
    Point alongV;
};

// Sums the 16 control points, each weighted by bu of its row times bv of its column; for a
// derivative, the weights of that one direction give way to their derivatives. u runs from the
// first row to the last and v along a row: (0, 0) gives patch[0], (0, 1) patch[3] and (1, 0)
// patch[12].
PatchPoint evaluate(const BezierPatch& patch, float u, float v)
{
    float bu[4], du[4], bv[4], dv[4];
    bernstein(u, bu, du);
    bernstein(v, bv, dv);
    PatchPoint result{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const Point& p = patch[static_cast<std::size_t>(i * 4 + j)];
            for (int k = 0; k < 3; ++k) {
                result.position[k] += bu[i] * bv[j] * p[k];
                result.alongU[k] += du[i] * bv[j] * p[k];
                result.alongV[k] += bu[i] * dv[j] * p[k];
            }
        }
    return result;
}

// The order of the arguments decides the side the result points to: x cross y is +z, y cross x is
// -z.
Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const Point& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// The surface normal, v x u: the data's rows (u) run down the body and its
// columns (v) round it clockwise seen from above, so this is the outside. Where a row of control points collapses to
// one point (the knob's top, the bottom's centre) one derivative vanishes;
// there the normal is the limit taken from a point moved a little into the
// patch, where the derivatives are whole again.
Point patchNormal(const BezierPatch& patch, float u, float v)
{
    // A point with whole derivatives returns on the first pass, with u and v untouched; the ninth
    // pass returns in any case.
    for (int step = 0;; ++step) {
        const PatchPoint at = evaluate(patch, u, v);
        // Its length also shrinks to nothing where both derivatives are whole but parallel, which
        // the test on size below catches.
        const Point n = cross(at.alongV, at.alongU);
        const float size = length(n);
        // The patches are about 1 across, their derivatives of that order
        // where they are whole.
        const bool collapsed = std::min(length(at.alongU), length(at.alongV)) < 1e-3f || size < 1e-6f;
        // The last step takes whatever normal is there. A length of 0 cannot be divided by and
        // falls back to the data's +z, which toView makes the view's +y.
        if (!collapsed || step == 8)
            return size > 0.0f ? Point{n[0] / size, n[1] / size, n[2] / size} : Point{0.0f, 0.0f, 1.0f};
        // Both parameters go part of the way to the patch's middle, 0.001 of it at first and twice
        // the share each time, so they stay within 0 .. 1 whichever edge they start from. From u =
        // 0 the first move gives 0.0005, the second about 0.0015, and all eight together about
        // 0.12. The vertex position is not affected: teapotMesh evaluates it separately.
        u += (0.5f - u) * 1e-3f * static_cast<float>(1 << step);
        v += (0.5f - v) * 1e-3f * static_cast<float>(1 << step);
    }
}

// Turns the data's frame (z up, spout at +x) into the view's: y up, and the
// spout at -x, which the view (looking along +z, +y up) shows on the right.
// A rotation, so the winding is kept.
Point toView(const Point& p)
{
    // There is no offset, so normals can go through here as well as points. The spout's (3.3, 0,
    // 2.4) becomes (-3.3, 2.4, 0). Negating x makes up for swapping y and z: the swap alone would
    // mirror the teapot and turn its triangles inside out.
    return {-p[0], p[2], p[1]};
}

// Positions computed from two patches for the same point of a shared edge
// may differ in the last bits (different sums, a collapsed row summed from
// weights that do not add up to exactly 1): they are made equal, so the
// patches meet without cracks.
struct PositionWelder {
    // The largest difference per coordinate at which two points count as one. It must stay above
    // float rounding at coordinates of about 3, a few 1e-7, and below the spacing of the sampled
    // points, or distinct vertices would merge and their triangles drop out.
    static constexpr float Tolerance = 1e-5f;
    std::unordered_map<std::int64_t, std::vector<Point>> cells;

    // Different cells may share a key, and so a bucket in cells; weld compares coordinates before
    // it accepts a point, so this costs time but gives no wrong match. The products need 64 bits:
    // a coordinate of 3.525 lies near cell 88125.
    static std::int64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (x * 73856093) ^ (y * 19349663) ^ (z * 83492791);
    }

    // Returns a kept point within Tolerance of p on every axis, or keeps p and returns it. The
    // first point seen at a place stands for the later ones and is not moved, so the result
    // depends on the order of calls. The caller must go on with the returned point, not with its
    // own.
    Point weld(const Point& p)
    {
        // A cell is 4 x Tolerance = 4e-5 wide. floor puts -0.00001 in cell -1; the cast alone
        // would round it to cell 0 and make that cell twice as wide.
        const auto cell = [](float c) { return static_cast<std::int64_t>(std::floor(c / Tolerance / 4.0f)); };
        const std::int64_t cx = cell(p[0]), cy = cell(p[1]), cz = cell(p[2]);
        // Close points can lie on either side of a cell border, such as 0.000039 in cell 0 and
        // 0.000041 in cell 1. As a cell is wider than Tolerance, one neighbour each way is enough,
        // 27 cells in all.
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x)
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
                for (std::int64_t z = cz - 1; z <= cz + 1; ++z) {
                    const auto found = cells.find(key(x, y, z));
                    if (found == cells.end())
                        continue;
                    for (const Point& q : found->second)
                        if (std::abs(q[0] - p[0]) <= Tolerance && std::abs(q[1] - p[1]) <= Tolerance &&
                            std::abs(q[2] - p[2]) <= Tolerance)
                            return q;
                }
        // Filed under its own cell alone, since each search covers the neighbours.
        cells[key(cx, cy, cz)].push_back(p);
        return p;
    }
};

} // namespace

// The points stay in the data's frame, with row i and column j at i * 4 + j, as evaluate reads
// them. Patches that name the same index get the very same coordinates, which gives them a common
// edge curve. Entries of PatchIndices must lie in 0 .. 305.
std::array<BezierPatch, TeapotPatchCount> teapotPatches()
{
    std::array<BezierPatch, TeapotPatchCount> patches{};
    for (std::size_t p = 0; p < TeapotPatchCount; ++p)
        for (std::size_t i = 0; i < 16; ++i) {
            const float(&c)[3] = ControlPoints[PatchIndices[p][i]];
            patches[p][i] = {c[0], c[1], c[2]};
        }
    return patches;
}

// Each patch adds 17 x 17 = 289 vertices of its own, 9248 in all. Along a shared edge the
// positions are therefore repeated with equal coordinates, while each copy keeps the normal of its
// own patch.
Mesh teapotMesh()
{
    constexpr int Steps = TeapotPatchSteps;
    constexpr int Row = Steps + 1;
    Mesh mesh;
    PositionWelder welder;
    for (const BezierPatch& patch : teapotPatches()) {
        const auto first = static_cast<std::uint32_t>(mesh.positions.size());
        for (int i = 0; i <= Steps; ++i) {
            // Sixteenths are exact in floats, so the last row has u = 1 exactly, and an edge that
            // two patches follow in opposite directions is sampled at the same places: 3/16 from
            // one end is 13/16 from the other.
            const float u = static_cast<float>(i) / Steps;
            for (int j = 0; j <= Steps; ++j) {
                const float v = static_cast<float>(j) / Steps;
                // Welding comes first, in the data's coordinates; toView only swaps and negates,
                // so equal points stay equal.
                mesh.positions.push_back(toView(welder.weld(evaluate(patch, u, v).position)));
                mesh.normals.push_back(toView(patchNormal(patch, u, v)));
            }
        }
        // Counter-clockwise round v x u, the outside. A quad with a
        // collapsed side is one triangle: the other one is left out.
        const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            // Exact comparison is enough once positions are welded. In the first row of a bottom
            // patch, corner and corner + 1 are one point: the quad's first triangle is dropped,
            // and the second, which takes only corner from that row, is kept. The vertices
            // themselves stay in the list, so the index arithmetic holds for every quad.
            if (mesh.positions[a] != mesh.positions[b] && mesh.positions[b] != mesh.positions[c] &&
                mesh.positions[c] != mesh.positions[a])
                mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
        };
        for (int i = 0; i < Steps; ++i)
            for (int j = 0; j < Steps; ++j) {
                // One step along v adds 1 and one along u adds Row = 17: i = 2, j = 3 is first +
                // 37.
                const std::uint32_t corner = first + static_cast<std::uint32_t>(i * Row + j);
                add(corner, corner + 1, corner + Row + 1);
                add(corner, corner + Row + 1, corner + Row);
            }
    }
    return mesh;
}
