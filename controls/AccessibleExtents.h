#pragma once

#include <QPoint>
#include <QRect>

// Where a screen reader or a magnifier is told things are: in the screen's
// device pixels, as the X server places windows. Qt's AT-SPI bridge reports
// every extent in logical pixels, which at a scale factor (QT_SCALE_FACTOR
// 1.5) points a magnifier to the wrong place; the bridge's answers to the
// questions about places (a component's extents, position and size, what
// lies at a point, whether a point is inside; a text's character and range
// extents) are given here instead, in device pixels, and every other
// question goes on to the bridge unchanged.
//
// Takes its place once the bridge has registered itself on the
// accessibility bus, which happens when a reader first asks; until then it
// looks again now and then. Called by InstallControlAccessibility.
void InstallDeviceExtents();

// A global logical rectangle or point in device pixels of the screen it lies
// on, and back: the screen's top left corner is the same in both.
QRect DeviceRect(const QRect& Logical);
QPoint LogicalPoint(const QPoint& Device);
