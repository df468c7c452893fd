#pragma once

#include <QLabel>
#include <QString>

class QTimer;

// A short note of what was just done ("Saved to /home/me/Material.txt"),
// shown for a few seconds like a tool tip over the top of a window's control
// area (right of the widget given by SetNoticeArea: the view's picture is
// never covered, and nothing of the window moves), and told a screen reader
// as a notification that appears (AT-SPI role notification, named by the
// whole text), which readers speak as it shows. A long text is shortened in
// the middle on screen only. A new note replaces the one shown.
class TNotice : public QLabel {
    Q_OBJECT
public:
    explicit TNotice(QWidget* Window);

    // The whole text, as a reader hears it; empty once the note is gone.
    QString Text() const { return isVisible() ? FText : QString(); }
    void Show(const QString& Text);

    static constexpr int ShownMs = 4000;

private:
    void Place();

    QString FText;
    QTimer* FHide = nullptr;
};

// Notes go right of LeftOf, a child of Window (the view's panel); without it,
// over the window's right half. The note itself is made when first shown.
void SetNoticeArea(QWidget* Window, const QWidget* LeftOf);
// Shows Text as the note of the window that Widget is in.
void ShowNotice(QWidget* Widget, const QString& Text);
// The note of the window that Widget is in, or null before the first one.
TNotice* WindowNotice(QWidget* Widget);
