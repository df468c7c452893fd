#pragma once

#include "material/MaterialNumbers.h"

#include <QString>

// What "Paste material" takes: a material file's text, or code copied by
// "Copy material as OpenGL code" (recognised by its first comment line).

// Whether the text starts like one of the two; the menu entry is enabled
// only then. The rest is checked when pasting.
bool looksLikeMaterial(const QString& text);

// The material of such a text; a std::runtime_error naming what is wrong
// otherwise.
MaterialNumbers parseClipboardMaterial(const QString& text);
