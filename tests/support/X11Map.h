#pragma once

#include <QGuiApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

// Unmaps or maps a top-level's X window from outside Qt, as a window
// manager does to minimise and restore it (Xvfb runs none, and without one
// Qt's own minimise does nothing). Returns false off X11.
inline bool SetX11Mapped(QWidget& Window, bool Mapped)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(Window.winId());
    if (Mapped)
        xcb_map_window(connection, id);
    else
        xcb_unmap_window(connection, id);
    xcb_flush(connection);
    return true;
}
