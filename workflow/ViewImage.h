#pragma once

#include <QImage>
#include <QString>

#include <functional>

// The picture of the view, drawn once more by RenderFrame (the window's
// frame into the back buffer) and read back before it is shown, so a
// covered window gives the same picture. Device pixels, the size of the
// viewport. Throws when there is no view.
QImage ReadBackViewFrame(const std::function<void()>& RenderFrame);

// The back buffer as drawn, bottom row first in GL, turned the right way up.
// The view's context must be current.
QImage ReadBackBuffer();

// Writes a PNG through QSaveFile: a failure throws and leaves any earlier
// file as it was.
void SavePng(const QImage& Image, const QString& Path);
