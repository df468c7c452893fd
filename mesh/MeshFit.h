#pragma once

#include "mesh/Mesh.h"

// The radius of the sphere round a fitted shape. The drops' cross spans -3 to
// 3 in x and y; a shape whose bounding sphere has this radius covers about
// the same part of the view and stays inside the cross's square whichever
// way it is turned.
constexpr float DropsFitRadius = 2.75f;

// Moves the centre of the mesh's bounding box to the origin, where the drops
// meet, and scales it evenly until its farthest position is DropsFitRadius
// from there. Normals are made unit again (a model file's may not be). A mesh
// without positions, or with all of them at one point, is only moved.
// Positions must be finite (a model file's are checked where it is read).
void fitToDrops(Mesh& mesh);
