#pragma once

#include <QPushButton>

// A push button that Return and Enter press like Space: down while the key is
// held, clicked when it is let go. Qt gives Return to a push button only in a
// dialog; on a desktop the focused button takes it everywhere. With the
// keyboard focus it shows a 2-pixel ring inside its edge, at least 3:1
// against its face in any palette (FocusColour): styles draw a faint line,
// or nothing under a dark palette.
class TButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
};
