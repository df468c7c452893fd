#pragma once

#include "formats/ImportedMaterial.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Reading a material from the formats materials live in elsewhere, beside the
// program's own 23-line file and its copied OpenGL code: Wavefront MTL,
// three.js (Material.toJSON() and `new THREE.MeshPhongMaterial({...})`),
// glTF 2.0 (.gltf and .glb, formats/GltfExport.h has the conversion), and C
// or C++ source that sets a material with glMaterial*, or the GLSL constants
// of a shader. Pure: no widgets, no GL.
//
// Every format maps onto the sliders the same way. A parameter the text does
// not set keeps OpenGL's initial value (ambient 0.2 0.2 0.2 1, diffuse 0.8 0.8
// 0.8 1, specular and emission 0 0 0 1, shininess 0), as in a fresh context;
// in three.js, the default of the material it constructs.
// A colour component v goes to the nearest slider step, round(v * 255), and
// the shininess to round(s); a value outside the sliders' range (a colour
// below 0 or above 1, a shininess below 0 or above 128) is clamped to it and
// reported in ImportedMaterial::clamped.

// Every material the text holds, in order; several for MTL, three.js and
// glTF. The program's own file and copied code are read by their own readers
// first; then glTF, three.js JSON, three.js code, C/C++/GLSL source and MTL
// are tried. Only glTF may be larger than 64 KiB (mayBeLargeGltf).
// Throws a std::runtime_error "<source>, line N: <what>" for the first bad
// line, or "<source>: <what>", and returns nothing then: all or nothing.
std::vector<ImportedMaterial> importMaterials(const QByteArray& text, const QString& source);

// Whether a text's first bytes may be those of a glTF asset, which may be
// larger than 64 KiB (up to MaxLargeMaterialFileSize): a GLB's magic, or JSON
// that names its "asset" early, as glTF writers put it first.
bool mayBeLargeGltf(const QByteArray& head);

// Whether the text is a glTF asset (a .gltf or a .glb, sound enough to find
// its JSON) with no material in it: a mesh alone, shown as a model when
// dropped, while a glTF file with materials loads them.
bool isGltfWithoutMaterials(const QByteArray& text);

// Whether importMaterials finds a format it reads in the text: the menu's
// "Paste material" is enabled only then. The rest is checked when reading.
bool looksImportable(const QByteArray& text);

// What "Paste material" reads: importMaterials with the clipboard named as the
// source, and "The clipboard holds no material: ..." for text in no format.
std::vector<ImportedMaterial> importClipboardMaterials(const QString& text);

// The message shown after a load that clamped: one line per value, "Ns: 900
// -> 128", under a line that says why.
QString clampedValuesText(const std::vector<ClampedValue>& clamped);

// The message after the material was applied: its notes (what was ignored or
// read another way), then the values clamped. Empty when there is nothing to
// say.
QString importedMaterialText(const ImportedMaterial& material);

// What the choice dialog lists for the materials of one text: the name (or
// "(no name)"), three.js's kind, and the line where two share a name.
QStringList materialChoiceItems(const std::vector<ImportedMaterial>& materials);

// What the choice dialog says above the list: how each kind listed was
// converted, and what the text left out.
QString materialChoiceText(const std::vector<ImportedMaterial>& materials);
