#pragma once

#include "material/MaterialNumbers.h"

#include <QByteArray>
#include <QString>

// The one reader of a material, whatever brought the text: a file loaded
// through the dialog or dropped on the window, or the clipboard. Load and
// paste take exactly the same texts.
//
// A text holds one of:
// - what the export writes: the header, then [Ambient] and four numbers,
//   [Diffuse] and four, [Specular] and four, [Shininess] and one, [Emission]
//   and four. Lines may end in CR LF or LF, the last one may lack its end,
//   spaces around a line are ignored, and the header may read "values off"
//   (as the export writes it) or "values of". Colour numbers are 0..255, the
//   shininess 0..128;
// - code copied by "Copy material as OpenGL code": its first line
//   "/* material: 52 52 52 255 / ... */" carries the numbers (spaces inside
//   the comment are free); the rest of the code is not read.
// Before either, a UTF-8 byte-order mark and blank lines are passed over, as
// editors and web pages add them. Anything else is refused as a whole.

// Largest text read; a material file is 183 bytes, the copied code about 500.
inline constexpr qint64 MaxMaterialTextSize = 64 * 1024;

// The numbers of Text, or a std::runtime_error whose message is
// "<Source>, line N: <what is wrong>" for the first bad line (lines counted
// in Text as given), or "<Source> is larger than 64 KiB".
MaterialNumbers readMaterialText(const QByteArray& text, const QString& source);

// Whether readMaterialText takes the text: the one answer to "would this
// load", for the file and for the clipboard (a QString is taken as UTF-8).
bool wouldLoad(const QByteArray& text);
bool wouldLoad(const QString& text);

// Whether the text's first line (after the mark and blank lines) starts like
// one of the kinds above, whether or not the rest is right: tells "no
// material at all" from "a material with an error".
bool startsLikeMaterial(const QByteArray& text);
