#pragma once

#include "material/MaterialNumbers.h"

#include <QByteArray>
#include <QString>

// Reading back what the export writes. The text is the 23 lines of the file:
// the header, then [Ambient] and four numbers, [Diffuse] and four,
// [Specular] and four, [Shininess] and one, [Emission] and four. Lines may
// end in CR LF or LF, the last one may lack its end, spaces around a line are
// ignored, and the header may read "values off" (as the export writes it) or
// "values of". Colour numbers are 0..255, the shininess 0..128; anything
// else is refused as a whole.

// Largest file read; a material file is 183 bytes.
inline constexpr qint64 MaxMaterialFileSize = 64 * 1024;

// The numbers of a material text, or a std::runtime_error whose message is
// "<Source>, line N: <what is wrong>" for the first bad line.
MaterialNumbers parseMaterialText(const QByteArray& text, const QString& source);

// Reads and parses the file at Path. Only a regular file of at most
// MaxMaterialFileSize bytes is read; the open never blocks, so a FIFO or a
// device is refused at once. Errors name the file as "Material file <Path>".
MaterialNumbers readMaterialFile(const QString& path);

// The bytes of the file at Path, read under the same rules, for readers of
// other formats (formats/MaterialImport.h).
QByteArray readMaterialFileBytes(const QString& path);
