#pragma once

#include "material/MaterialNumbers.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a reader of another program's material gives (formats/MaterialImport.h).

// A value the sliders could not hold, as the text gave it and as taken.
struct ClampedValue {
    QString what; // "Ns", "Kd red", "GL_SPECULAR blue", "shininess"
    double from;
    double to;

    bool operator==(const ClampedValue&) const = default;
};

struct ImportedMaterial {
    QString name; // the MTL newmtl name, the three.js or glTF name; empty otherwise
    MaterialNumbers numbers;
    std::vector<ClampedValue> clamped; // in the file's order of parameters
    // Said after the load besides the clamps: what of the file was not read.
    QStringList notes;
};
