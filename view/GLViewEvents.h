#pragma once

#include <QObject>

// What happens to the view's native window that the main window follows.
class GLViewEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The view was not on screen (not yet shown, minimised, unmapped) and now
    // is: nothing was drawn meanwhile, so a frame is due at once.
    void exposed();
    // The view's window now has another device pixel ratio than the one its
    // viewport was set for (it moved to a screen with another scale).
    void ratioChanged();
};

// The one notifier of the one view.
GLViewEvents* glViewEvents();
