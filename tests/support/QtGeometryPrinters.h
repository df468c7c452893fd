#pragma once

#include <QPoint>
#include <QSize>

#include <ostream>

// Readable points and sizes in test failure messages.
inline void PrintTo(const QPoint& Value, std::ostream* Out)
{
    *Out << Value.x() << ", " << Value.y();
}

inline void PrintTo(const QSize& Value, std::ostream* Out)
{
    *Out << Value.width() << " x " << Value.height();
}
