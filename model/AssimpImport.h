#pragma once

#include "mesh/Mesh.h"

#include <assimp/postprocess.h>

#include <stdexcept>
#include <string>

// The part of the model reader that runs assimp: built into the reader
// program (and the benchmark), never into the window's program, so a file
// that crashes or hangs the parser takes only the reader with it.

// Why a file is refused, in words that follow "Cannot read model X: ".
struct ModelRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What assimp does after reading: polygons cut into triangles. The reader
// makes smooth normals and shares equal vertices itself, in linear time and
// a fraction of the memory of assimp's steps for them.
inline constexpr unsigned ModelImportSteps = aiProcess_Triangulate;
// assimp's way of the same work, for comparison (bench/).
inline constexpr unsigned AssimpOwnSteps =
    aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices;

// Reads the model at Path with assimp into one mesh: every mesh of every
// node, placed by the node's transform (mirroring ones keep the winding
// counter-clockwise), unused vertices left out, smooth normals of unit
// length made where the file has none (or zero or broken ones), vertices
// equal in position and normal shared. Positions are as the file gives them, not yet
// centred. Files are opened as files/RegularFile does (exactly a regular file, the open never blocking), also the ones
// a model names (buffers, materials). Refuses (throws ModelRefusal) a file it cannot open or assimp cannot read, one
// without triangles and one of more than MaxModelTriangles, whose count is known before assimp's steps run.
Mesh importModel(const std::string& path);
