#pragma once

#include <QString>

// The folder that holds the program's own files (its backdrop), without a
// trailing "/": the executable's folder unless one was set.
QString programDirectory();
// Points the program at another folder; an empty value restores the
// executable's. Tests give each window a folder of their own this way.
void setProgramDirectory(const QString& Directory);
