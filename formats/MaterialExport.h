#pragma once

#include "material/Material.h"

#include <string>
#include <string_view>

// The material as other programs take it. Every float is the shortest decimal
// that reads back as exactly the float the view uses, and every text that can
// hold a comment starts with one that carries the sliders' numbers in the
// layout of the copied OpenGL code's first line, so pasting it back gives the
// same sliders.

// GLSL constants, valid in GLSL 1.10 and 3.30 core:
//   /* material: ... */
//   const vec4 materialAmbient = vec4(0.20392157, 0.20392157, 0.20392157, 1.0);
//   ... diffuse, specular, emission ...
//   const float materialShininess = 0.0;
std::string materialGlslConstants(const TMaterial& m);

// A Wavefront material library with one material: "# material: ..." first,
// a comment on what MTL cannot hold (the other alphas), then newmtl, Ka, Kd, Ks, Ke (red green blue), Ns (GL's
// shininess, 0..128), d (the diffuse alpha) and illum 2. A name is one token in MTL, so blanks and other characters
// outside printable ASCII become "_"; an empty name becomes "material".
std::string materialMtl(const TMaterial& m, std::string_view name);

// Code for three.js after a "// material: ..." line and one on what three.js
// cannot hold:
// new THREE.MeshPhongMaterial({ color: 0xcdcdcd, specular: ..., emissive: ...,
// shininess: ..., opacity: ..., transparent: ... }). Colours are the
// sliders' bytes; opacity is the diffuse alpha. Phong in three.js has no
// ambient colour, and only the diffuse alpha survives.
std::string materialThreeJsCode(const TMaterial& m);

// The same material as the JSON that THREE.MaterialLoader reads, with the
// given uuid. JSON has no comments: the numbers are the data (userData), and
// what the format cannot hold is said in the metadata's "comment".
std::string materialThreeJsJson(const TMaterial& m, std::string_view uuid);

// The copied OpenGL code as a C header for C and C++: an include guard,
// <GL/gl.h>, static const GLfloat arrays and a static inline function that
// makes the five glMaterial calls in the view's order. Their names come from
// the material's name ("Brass": brassAmbient ..., applyBrass(); "material":
// materialAmbient ..., applyMaterial()), and the guard from the name and the
// numbers, so headers of several materials can be included in one file.
std::string materialCHeader(const TMaterial& m, std::string_view name = "material");

// Text as a JSON string: quoted, with quotes, backslashes and control
// characters escaped (the JSON and glTF writers share it).
std::string jsonString(std::string_view text);
