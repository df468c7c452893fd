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
    // The numbers the program's own export would write for the text's values
    // (a colour's float truncated as the material file truncates it): a file
    // agrees with the exact numbers stored in it where these equal what the
    // stored numbers would have written, also for floats between two steps.
    MaterialNumbers asWritten;
    std::vector<ClampedValue> clamped; // in the file's order of parameters
    // What the text held that did not reach the sliders, or was read another
    // way than it may seem (texture maps, later assignments, an invisible
    // body, stored numbers not used): one sentence each, in the text's order.
    QStringList notes;
    int line = 0;      // where the material starts in the text; 0 when not known
    QString kind;      // three.js's type ("MeshLambertMaterial"); empty for other formats
    QString converted; // how that kind maps onto the sliders, for the choice dialog
};
