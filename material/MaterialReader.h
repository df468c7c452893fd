#pragma once

#include "material/MaterialNumbers.h"
#include "material/MaterialText.h"

#include <QString>

#include <functional>

// Largest file read: the largest text the reader takes.
inline constexpr qint64 MaxMaterialFileSize = MaxMaterialTextSize;
// Largest file read when its first MaxMaterialFileSize bytes say that it may
// be larger (a glTF asset carries its meshes and images with the material).
inline constexpr qint64 MaxLargeMaterialFileSize = 64 * 1024 * 1024;

// Reads the file at Path and takes its text as readMaterialText does, so a
// file loads exactly what a paste of its text would. Only a regular file of
// at most MaxMaterialFileSize bytes is read, whatever its name; the open
// never blocks, so a FIFO or a device is refused at once. A file that
// changes while it is read is read again, and refused when it keeps
// changing (files/RegularFile). Errors name the file as
// "Material file <Path>". The reads themselves may be slow (a network
// mount): a caller that must not wait runs this on a worker thread and may
// pass Stop, which is asked between reads; a stopped read throws.
MaterialNumbers readMaterialFile(const QString& path, const std::function<bool()>& stop = {});

// The bytes of the file at Path, read under the same rules, for the readers
// of other programs' formats (formats/MaterialImport.h). A file larger than
// MaxMaterialFileSize is read, up to MaxLargeMaterialFileSize, when MayBeLarge
// says yes to its first bytes.
QByteArray readMaterialFileBytes(const QString& path, const std::function<bool()>& stop = {},
                                 const std::function<bool(const QByteArray& head)>& mayBeLarge = {});
