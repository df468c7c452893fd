/*
 * Keeps a row per added control and, on each resize of the parent, sets every control's geometry
 * from its row through Place.
 */
#include "controls/Anchors.h"

#include <QEvent>

TAnchorLayout::TAnchorLayout(QWidget* Parent) : QObject(Parent), FParent(Parent)
{
    Parent->installEventFilter(this);
}

void TAnchorLayout::Add(QWidget* Control, TAnchors Anchors)
{
    FRows.push_back({Control, Anchors, Control->geometry(), FParent->size()});
}

QRect TAnchorLayout::Place(const QRect& Design, const QSize& DesignParent, const QSize& Now, TAnchors Anchors)
{
    // With x 10 and width 80 in a parent 100 wide, right is 10. At 150 wide, both anchors give
    // width 130; akRight alone moves x to 60.
    const int right = DesignParent.width() - Design.x() - Design.width();
    const int bottom = DesignParent.height() - Design.y() - Design.height();
    int x = Design.x(), w = Design.width();
    if ((Anchors & akLeft) && (Anchors & akRight))
        w = Now.width() - x - right;
    else if (Anchors & akRight)
        x = Now.width() - right - w;
    int y = Design.y(), h = Design.height();
    if ((Anchors & akTop) && (Anchors & akBottom))
        h = Now.height() - y - bottom;
    else if (Anchors & akBottom)
        y = Now.height() - bottom - h;
    return QRect(x, y, qMax(0, w), qMax(0, h));
}

bool TAnchorLayout::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FParent && Event->type() == QEvent::Resize) {
        // Each pass starts from the design geometry, so a width clamped to 0 recovers when the
        // parent grows again.
        for (const TRow& row : FRows)
            row.Control->setGeometry(Place(row.Design, row.DesignParent, FParent->size(), row.Anchors));
    }
    // False lets the parent still handle its own resize.
    return false;
}
