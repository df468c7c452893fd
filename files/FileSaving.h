#pragma once

#include <QByteArray>
#include <QString>

// Writes Bytes as the whole content of FileName. An ordinary file is
// replaced whole through QSaveFile, so a failed save leaves the old file as
// it was; where a new file put in its place would not be the same file (a
// folder that refuses the temporary file, a name too long for it, other hard
// links, another owner or group, an ACL or extended attribute the caller
// cannot read or set on the new file) the file is written in place, over the
// old bytes, which are put back when the write fails. The target keeps its
// permission bits, its ACL and its extended attributes, and a symbolic link
// stays a link; a loop of links is refused. Throws
// "Cannot create file <name>: <cause>" when the file cannot be opened or
// made, "Stream write error in <name>: <cause>" when writing it fails.
void saveBytesToFile(const QString& FileName, const QByteArray& Bytes);
