#pragma once

#include <QImage>
#include <QString>

#include <functional>

// The picture of the view, drawn once more by renderFrame (the window's
// frame into the back buffer) and read back before it is shown, so a
// covered window gives the same picture. Device pixels, the size of the
// viewport. Throws when there is no view.
QImage readBackViewFrame(const std::function<void()>& RenderFrame);

// The back buffer as drawn, bottom row first in GL, turned the right way up.
// The view's context must be current.
QImage readBackBuffer();

// Writes a PNG the way every save is written (files/FileSaving): a failure
// throws and leaves any earlier file as it was.
void savePng(const QImage& Image, const QString& Path);
