#pragma once

#include <QImage>
#include <QString>

class TForm1;

// The picture of the view, drawn once more from the window's state and read
// back from the back buffer before it is shown, so a covered window gives the
// same picture. Device pixels, the size of the viewport. Throws when there is
// no view.
QImage ReadBackViewFrame(TForm1& Form);

// The back buffer as drawn, bottom row first in GL, turned the right way up.
// The view's context must be current.
QImage ReadBackBuffer();

// Writes a PNG through QSaveFile: a failure throws and leaves any earlier
// file as it was.
void SavePng(const QImage& Image, const QString& Path);
