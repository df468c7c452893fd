#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "controls/KeyCodes.h"
#include "controls/ReleasePairing.h"

class QKeyEvent;
class QTimer;
class TXKeyboard;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The top-level window the main window derives from. It turns Qt's events
// into the window's events and runs each inside the dispatch wrapper:
// - OnShow once, on the first show, before the window appears on screen;
// - OnClose on close; an Action set to caNone keeps the window open;
// - key preview: every key-down and key-up that reaches one of this window's
//   native windows (its own or a child's, such as a GL view) goes to
//   OnKeyDown/OnKeyUp first, also with Alt held, also while a control has the
//   focus, and then on to the focused control unless the handler set Key to 0.
//   Keys typed into dialogs and message boxes never come here. A held key
//   stays down: the X server is asked to send no releases while a key is
//   held, and where it cannot, the release half of an auto-repeat is not
//   passed on (a real release then reaches OnKeyUp a few milliseconds late).
//   On a non-Latin layout the letter keys get the codes of the Latin letters
//   of the same physical keys;
// - F6 gives the keyboard focus to the next of the form's visible track bars
//   in reading order (row by row, left to right), Shift+F6 to the one
//   before, round at the ends: Tab never reaches a track bar, and without
//   this a keyboard could not reach one at all.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* Parent = nullptr);
    ~TForm() override;

    std::function<void(QObject* Sender)> OnShow;
    std::function<void(QObject* Sender, TCloseAction& Action)> OnClose;
    std::function<void(QObject* Sender, std::uint16_t& Key, TShiftState Shift)> OnKeyDown;
    std::function<void(QObject* Sender, std::uint16_t& Key, TShiftState Shift)> OnKeyUp;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& Value) { setWindowTitle(Value); }

    // Whether a native window belongs to this form.
    bool OwnsWindow(const QWindow* Window) const;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::uint16_t KeyCode(const QKeyEvent& Event);
    void KeyUp(const std::optional<TKeyRelease>& Release);
    void FocusNextTrackBar(bool Backwards);

    bool FShown = false;
    std::unique_ptr<TXKeyboard> FKeyboard;
    bool FPairReleases = true;
    TReleasePairing FPairing;
    QTimer* FReleaseWait = nullptr;
};
