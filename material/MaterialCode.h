#pragma once

#include "material/MaterialNumbers.h"

#include <string>

// C code that sets a material in another program, in the order the view
// applies it. The first line is a comment with the file's integers; every
// float is written as the shortest decimal that reads back as exactly that
// float, with a decimal point and an f suffix.
std::string materialCode(const TMaterial& material);

// A float as the code writes it: "0.20392157f", "1.0f", "1.0e-05f".
std::string floatLiteral(float value);

// "static const GLfloat <name>[4] = {...};" and a line end.
std::string materialArrayLine(const char* name, const float (&colour)[4]);

// The comment line that starts the code, without its line end.
std::string materialCodeComment(const MaterialNumbers& numbers);

// Reading the comment back: material/MaterialText.

// The first line of the copied code starts so; the file's integers follow.
inline constexpr const char* MaterialCodeCommentStart = "/* material:";
