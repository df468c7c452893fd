#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

enum TAnchor : unsigned {
    akLeft = 1u << 0,
    akTop = 1u << 1,
    akRight = 1u << 2,
    akBottom = 1u << 3,
};
using TAnchors = unsigned;

// Keeps child controls at fixed distances from the edges of their parent they
// are anchored to, as the parent changes size. Distances are taken when a
// control is added, from its geometry and the parent's size at that moment.
// Resizing happens synchronously inside the parent's resize event.
class TAnchorLayout : public QObject {
public:
    explicit TAnchorLayout(QWidget* Parent);

    void Add(QWidget* Control, TAnchors Anchors);

    // The geometry an anchored control gets in a parent of size Now, given
    // its design geometry in a parent of size Design.
    static QRect Place(const QRect& Design, const QSize& DesignParent, const QSize& Now, TAnchors Anchors);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TRow {
        QWidget* Control;
        TAnchors Anchors;
        QRect Design;
        QSize DesignParent;
    };
    QWidget* FParent;
    std::vector<TRow> FRows;
};
