#include "controls/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// One axis: start and length of the client, the frame before and after it,
// and the free span.
void FitAxis(int& Start, int& Length, int Before, int After, int FreeStart, int FreeLength)
{
    const int outer = Before + Length + After;
    if (outer > FreeLength) {
        Length = std::max(1, FreeLength - Before - After);
        Start = FreeStart;
        return;
    }
    Start = std::clamp(Start, FreeStart, FreeStart + FreeLength - outer);
}

QScreen* ScreenAt(QPoint Place)
{
    QScreen* screen = QGuiApplication::screenAt(Place);
    return screen ? screen : QGuiApplication::primaryScreen();
}

void Apply(QWidget* Window, QPoint Place, QSize ClientSize, QMargins Frame)
{
    QScreen* screen = ScreenAt(Place);
    const TWindowPlace fitted =
        screen ? FitOnScreen(Place, ClientSize, Frame, screen->availableGeometry()) : TWindowPlace{Place, ClientSize};
    Window->move(fitted.FramePos);
    Window->resize(fitted.ClientSize);
}

// Fits once more when the window first comes on screen, now with the frame
// the window manager gave it. Without a window manager there is no frame and
// nothing changes.
class TRefitWithFrame : public QObject {
public:
    TRefitWithFrame(QWidget* Window, QPoint Place, QSize ClientSize)
        : QObject(Window), FWindow(Window), FPlace(Place), FClientSize(ClientSize)
    {
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The native window exists from the show on.
        if (Watched == FWindow && Event->type() == QEvent::Show) {
            FWindow->removeEventFilter(this);
            if (QWindow* window = FWindow->windowHandle())
                window->installEventFilter(this);
            return false;
        }
        auto* window = qobject_cast<QWindow*>(Watched);
        if (Event->type() != QEvent::Expose || !window || !window->isExposed())
            return false;
        window->removeEventFilter(this);
        const QMargins frame = window->frameMargins();
        if (!frame.isNull())
            Apply(FWindow, FPlace, FClientSize, frame);
        deleteLater();
        return false;
    }

private:
    QWidget* FWindow;
    QPoint FPlace;
    QSize FClientSize;
};

} // namespace

TWindowPlace FitOnScreen(QPoint FramePos, QSize ClientSize, QMargins Frame, QRect Available)
{
    // The client's own corner, so the frame is counted on both sides.
    int x = FramePos.x() + Frame.left();
    int y = FramePos.y() + Frame.top();
    int width = ClientSize.width();
    int height = ClientSize.height();
    FitAxis(x, width, Frame.left(), Frame.right(), Available.x() + Frame.left(), Available.width());
    FitAxis(y, height, Frame.top(), Frame.bottom(), Available.y() + Frame.top(), Available.height());
    return {QPoint(x - Frame.left(), y - Frame.top()), QSize(width, height)};
}

void PlaceOnScreen(QWidget* Window, QPoint Place, QSize ClientSize)
{
    // Before the first show the frame is unknown; Qt reports none.
    const QMargins frame = Window->windowHandle() ? Window->windowHandle()->frameMargins() : QMargins();
    Apply(Window, Place, ClientSize, frame);
    if (frame.isNull())
        Window->installEventFilter(new TRefitWithFrame(Window, Place, ClientSize));
}
