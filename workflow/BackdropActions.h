#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

#include "image/BmpTexels.h"
#include "scene/Scene.h"
#include "workflow/MaterialWindow.h"

class QAction;
class QActionGroup;
class QMenu;
class TOpenDialog;

// "Backdrop": what is drawn behind the bodies, as radio entries of the
// view's menu: The picture (the design's, checked at start), Plain
// colour... (a colour dialog), Checkerboard (grey squares, to judge
// translucency), None (black) and Image file... (any picture Qt reads, read
// on a worker under the backdrop's rules). Each choice is one step of the
// scene's history; the checks follow the scene, so undo moves them too.
class BackdropActions : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;

    BackdropActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction);

    QMenu* backdropMenu = nullptr;
    // The picture, Plain colour..., Checkerboard, None, Image file...
    std::array<QAction*, 5> entries{};
    QActionGroup* group = nullptr;
    TOpenDialog* imageDialog = nullptr;

    // The backdrop Kind (not an image file) as one step.
    void choose(BackdropKind Kind);
    void choosePlainColour(const QColor& Colour);
    // Reads the picture at Path on a worker; once read it is the backdrop,
    // as one step. A picture that cannot be read changes nothing: its error
    // comes up as the window's errors do. A read under way is replaced.
    void loadImage(const QString& Path);
    bool isReading() const { return FReading.isRunning(); }

    void follow();

signals:
    // A read of loadImage has been shown or refused.
    void imageReadEnded();

private:
    void plainColourClick();
    void imageFileClick();
    void step(const BackdropSettings& Backdrop, const QString& Text);

    MaterialWindow FWindow;
    Runner FRun;
    QString FReadingPath;
    QFutureWatcher<BmpTexels> FReading;
};
