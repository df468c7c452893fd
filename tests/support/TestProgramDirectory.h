#pragma once

#include <QString>

// The folder the window under test takes for the program's own folder (where
// it looks for "Background.bmp"). Each test process points it where it likes.
void SetTestProgramDirectory(const QString& Directory);
