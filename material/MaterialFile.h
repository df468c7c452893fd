#pragma once

#include "material/Material.h"

#include <QStringList>

// The material file: 23 lines, the four colours as numbers 0..255 and the
// shininess, each under its bracketed section name. Written, never read.
// Lines come without line ends; the writer adds CR LF to every one.
QStringList materialFileLines(const TMaterial& material);
