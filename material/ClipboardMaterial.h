#pragma once

#include "material/MaterialNumbers.h"

#include <QString>

// What "Paste material" takes: exactly what a load takes (material/MaterialText),
// a material file's text or code copied by "Copy material as OpenGL code".

// Whether a paste of the text would succeed; the menu entry is enabled only
// then. The same answer as wouldLoad.
bool looksLikeMaterial(const QString& text);

// The material of such a text; a std::runtime_error naming what is wrong
// otherwise ("The clipboard holds no material: ..." for text that is not
// even meant as one).
MaterialNumbers parseClipboardMaterial(const QString& text);
