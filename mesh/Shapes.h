#pragma once

#include "mesh/Mesh.h"

#include <array>
#include <cstddef>

// The shapes the view can show instead of the drops, in their own units and
// placed as the view sees them (it looks along +z from z = -8, +y up); the
// caller fits them to the drops' size (mesh/MeshFit.h). Each is built anew on
// every call: the caller keeps the one it shows.
//
// Curved shapes are tessellated finely enough that a highlight lit per vertex
// stays round; flat faces are subdivided so a highlight can show on them at
// all. Shared edges have equal positions, so no crack opens between faces.

// Radius 1, its axis along y (the poles up and down, away from the viewer's
// line of sight): 96 slices, 64 stacks.
Mesh sphereMesh();

// Side 2, 32 x 32 quads on each face; each face has normals of its own (hard
// edges), the corners and edges equal positions on every face that meets
// there.
Mesh cubeMesh();

// Ring radius 1, tube radius 0.4, its axis along z: it lies in the view's
// plane with its hole towards the viewer. 96 segments round the ring, 48
// round the tube.
Mesh torusMesh();

// Side 2 in the view's plane (x, y), 32 x 32 quads, one-sided: its front
// faces -z, towards the viewer at the start; turned away, it is culled like
// any other back face.
Mesh planeMesh();

// The classic teapot of 32 bicubic Bezier patches, each cut into
// TeapotPatchSteps x TeapotPatchSteps quads, upright (+y up) with its spout to
// the viewer's right. Like the original it is not closed: the lid does not
// meet the rim, and the handle and spout go into the body without joining it.
Mesh teapotMesh();

constexpr int TeapotPatchSteps = 16;

// The patch data (Martin Newell's, public domain) in its own frame (z up):
// 16 control points per patch, row by row.
using BezierPatch = std::array<Mesh::Point, 16>;
constexpr std::size_t TeapotPatchCount = 32;
std::array<BezierPatch, TeapotPatchCount> teapotPatches();
