#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a top-level window goes on a screen.
struct TWindowPlace {
    QPoint FramePos;  // top left corner of the frame
    QSize ClientSize; // the client area
};

// The window at FramePos with ClientSize inside Frame, on a screen whose free
// area is Available: unchanged where it fits; otherwise moved, on each axis,
// just enough to fit; shrunk to the area only on an axis where even that is
// not enough.
TWindowPlace FitOnScreen(QPoint FramePos, QSize ClientSize, QMargins Frame, QRect Available);

// Places Window at Place with ClientSize, fitted to the free area of the
// screen that holds Place. The frame a window manager adds is known only once
// the window is on screen: the fit is made again then, if the frame does not
// fit.
void PlaceOnScreen(QWidget* Window, QPoint Place, QSize ClientSize);
