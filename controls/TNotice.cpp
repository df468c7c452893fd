/*
 * Shows a passing note over a window's top edge, with the window itself as the only registry.
 * SetNoticeArea stores the neighbouring widget as a property of the top-level window, and
 * ShowNotice finds or creates the one note among that window's direct children. Each showing reads
 * the property again to place the note, then starts the timer that hides it.
 */
#include "controls/TNotice.h"

#include <QFontMetrics>
#include <QPalette>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int Gap = 4;
// Where the window keeps the widget its notes go right of.
constexpr const char* LeftOfProperty = "noticeLeftOf";

} // namespace

TNotice::TNotice(QWidget* Window) : QLabel(Window)
{
    setObjectName(QStringLiteral("Notice"));
    // The tool tip's look, so it reads as a passing note, not a control.
    setAutoFillBackground(true);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(3);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to whatever the note covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    FHide = new QTimer(this);
    FHide->setSingleShot(true);
    FHide->setInterval(ShownMs);
    connect(FHide, &QTimer::timeout, this, &QWidget::hide);
}

void TNotice::Show(const QString& Text)
{
    // Hidden first, so that a reader hears the new note appear.
    hide();
    FText = Text;
    setAccessibleName(Text);
    Place();
    raise();
    show();
    // Starting a running timer restarts it, so a replacing note gets its full time.
    FHide->start();
}

// Centres the note in the room right of left: in a window 800 wide without a neighbour, left is
// 400 and room 392, so a note 100 wide lands at x 550.
void TNotice::Place()
{
    const QWidget* window = parentWidget();
    int left = window->width() / 2;
    const auto* leftOf = qobject_cast<const QWidget*>(window->property(LeftOfProperty).value<QObject*>());
    // mapTo needs window to be an ancestor of the widget.
    if (leftOf && leftOf->isVisible() && window->isAncestorOf(leftOf))
        left = leftOf->mapTo(window, QPoint(leftOf->width(), 0)).x();
    const int room = std::max(1, window->width() - left - 2 * Gap);
    const int frame = 2 * (frameWidth() + margin());
    // The frame and margin come off first, since sizeHint adds them back.
    setText(fontMetrics().elidedText(FText, Qt::ElideMiddle, std::max(1, room - frame)));
    const QSize size(std::min(sizeHint().width(), room), sizeHint().height());
    resize(size);
    move(left + Gap + (room - size.width()) / 2, Gap);
}

void SetNoticeArea(QWidget* Window, const QWidget* LeftOf)
{
    Window->window()->setProperty(LeftOfProperty,
                                  QVariant::fromValue(const_cast<QObject*>(static_cast<const QObject*>(LeftOf))));
}

void ShowNotice(QWidget* Widget, const QString& Text)
{
    QWidget* top = Widget->window();
    TNotice* notice = WindowNotice(top);
    if (!notice)
        notice = new TNotice(top);
    notice->Show(Text);
}

TNotice* WindowNotice(QWidget* Widget)
{
    return Widget->window()->findChild<TNotice*>(QString(), Qt::FindDirectChildrenOnly);
}
