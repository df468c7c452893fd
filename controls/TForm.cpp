#include "controls/TForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "controls/ControlAccessibility.h"
#include "controls/Dispatch.h"
#include "controls/LatinKeys.h"
#include "controls/TTrackBar.h"
#include "controls/XKeyboard.h"

namespace {

// How long a release waits for the press of its auto-repeat: the server
// sends both at once, so only a busy moment delays the press; kept below one
// 25 ms tick.
constexpr int ReleaseWaitMs = 15;

} // namespace

TForm::TForm(QWidget* Parent) : QWidget(Parent), FKeyboard(TXKeyboard::Open())
{
    // Before any control of the window is asked for its interface.
    InstallControlAccessibility();
    FPairReleases = !(FKeyboard && FKeyboard->DetectableAutoRepeat());
    FReleaseWait = new QTimer(this);
    FReleaseWait->setSingleShot(true);
    FReleaseWait->setInterval(ReleaseWaitMs);
    connect(FReleaseWait, &QTimer::timeout, this, [this] { KeyUp(FPairing.Flush()); });
    // Key events reach a native window first and only then the focused
    // widget; watching at the window level sees each key exactly once.
    QCoreApplication::instance()->installEventFilter(this);
}

TForm::~TForm()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TForm::OwnsWindow(const QWindow* Window) const
{
    const QWindow* own = windowHandle();
    for (const QWindow* w = Window; w && own; w = w->parent())
        if (w == own)
            return true;
    return false;
}

void TForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Restoring from minimised shows the window again; the handler is for the
    // first time only.
    if (FShown)
        return;
    FShown = true;
    Dispatch([this] {
        if (OnShow)
            OnShow(this);
    });
}

void TForm::closeEvent(QCloseEvent* Event)
{
    TCloseAction action = caHide;
    Dispatch([&] {
        if (OnClose)
            OnClose(this, action);
    });
    if (action == caNone)
        Event->ignore();
    else
        Event->accept();
}

bool TForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (Watched->isWidgetType())
        return false; // the same key again, on its way to the focused widget
    const QWindow* window = qobject_cast<QWindow*>(Watched);
    if (!window || !OwnsWindow(window))
        return false;

    auto* keyEvent = static_cast<QKeyEvent*>(Event);
    // The key map may be read again here; nothing it raises may cross Qt.
    std::uint16_t key = NoVirtualKey;
    Dispatch([&] { key = KeyCode(*keyEvent); });
    const TShiftState shift = ShiftStateFromModifiers(keyEvent->modifiers());
    if (type == QEvent::KeyPress) {
        if (FPairReleases)
            KeyUp(FPairing.Press(keyEvent->nativeScanCode(), keyEvent->timestamp()));
        Dispatch([&] {
            if (OnKeyDown)
                OnKeyDown(this, key, shift);
        });
        const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & ~Qt::KeypadModifier;
        if (key != 0 && keyEvent->key() == Qt::Key_F6 && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
            FocusNextTrackBar(modifiers & Qt::ShiftModifier);
            return true;
        }
    } else {
        if (keyEvent->isAutoRepeat())
            return false;
        if (FPairReleases) {
            // The focused control gets the release now; only the handler
            // waits to see whether a repeat follows.
            KeyUp(FPairing.Release({keyEvent->nativeScanCode(), keyEvent->timestamp(), key, shift}));
            FReleaseWait->start();
            return false;
        }
        Dispatch([&] {
            if (OnKeyUp)
                OnKeyUp(this, key, shift);
        });
    }
    return key == 0;
}

std::uint16_t TForm::KeyCode(const QKeyEvent& Event)
{
    const std::uint16_t code = VirtualKeyCode(Event.key());
    if (!MayBeLetterKeyOfAnotherLayout(code))
        return code;
    static const TKeyboardGroups noGroups;
    return LatinKeyCode(code, Event.key(), Event.nativeScanCode(), TXKeyboard::GroupOfState(Event.nativeModifiers()),
                        FKeyboard ? FKeyboard->Groups() : noGroups);
}

void TForm::FocusNextTrackBar(bool Backwards)
{
    QList<TTrackBar*> bars = findChildren<TTrackBar*>();
    bars.removeIf([this](const TTrackBar* Bar) { return !Bar->isVisibleTo(this) || !Bar->isEnabled(); });
    if (bars.isEmpty())
        return;
    auto place = [this](const TTrackBar* Bar) {
        const QPoint at = Bar->mapTo(this, QPoint(0, 0));
        return std::pair(at.y(), at.x());
    };
    std::stable_sort(bars.begin(), bars.end(),
                     [&](const TTrackBar* A, const TTrackBar* B) { return place(A) < place(B); });
    const qsizetype at = bars.indexOf(qobject_cast<TTrackBar*>(focusWidget()));
    const qsizetype count = bars.size();
    const qsizetype next = at < 0 ? (Backwards ? count - 1 : 0) : (at + (Backwards ? count - 1 : 1)) % count;
    bars[next]->setFocus(Backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void TForm::KeyUp(const std::optional<TKeyRelease>& Release)
{
    if (!Release)
        return;
    std::uint16_t key = Release->Code;
    Dispatch([&] {
        if (OnKeyUp)
            OnKeyUp(this, key, Release->Shift);
    });
}
