#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// Opens exactly the file at Path for reading, or says why it cannot. The
// open does not block (a FIFO would wait for a writer), and the type is
// checked on the open descriptor itself, so nothing can be swapped in
// between; only a regular file is opened. The name is used as given: no
// other name is ever tried. On success File owns the descriptor and Status
// holds its fstat; on failure Reason is "it is a folder", "it is not a
// regular file" or the system's text ("No such file or directory").
bool openRegularFile(const QString& path, QFile& file, struct stat& status, QString& reason);
