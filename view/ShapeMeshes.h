#pragma once

#include <memory>

#include "mesh/Mesh.h"
#include "scene/Scene.h"

// The mesh a scene's shape is drawn from: null for the drops (drawn by
// TDropMesh), the user's model for Model, else the built-in shape fitted to
// the drops' size, built on its first use and kept for the run, so the view
// uploads it once.
std::shared_ptr<const Mesh> shapeMesh(const Scene& Shown);
