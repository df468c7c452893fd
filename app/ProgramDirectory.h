#pragma once

#include <QString>

// The folder that holds the program's executable, without a trailing "/".
QString ProgramDirectory();
