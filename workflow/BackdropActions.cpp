/*
 * Runs the Backdrop menu, whose clicks are handed to FRun and lead to a scene change, a dialog or
 * an image read. choose, choosePlainColour and a finished read each alter a copy of the scene's
 * backdrop and pass it to step, which gives SceneOwner the new scene with a text naming the
 * change. The scene decides what is checked: follow copies its kind to the entries after an action
 * and whenever the scene reports a change. Images are decoded on a pool thread and come back
 * through the FReading watcher.
 */
#include "workflow/BackdropActions.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QException>
#include <QImageReader>
#include <QMenu>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "controls/Dispatch.h"
#include "controls/TOpenDialog.h"
#include "view/Backdrop.h"
#include "view/TextureLoader.h"
#include "workflow/SceneOwner.h"

namespace {

constexpr std::array<BackdropKind, 5> MenuKinds = {BackdropKind::Picture, BackdropKind::PlainColour,
                                                   BackdropKind::Checkerboard, BackdropKind::None,
                                                   BackdropKind::ImageFile};

// Matched to MenuKinds by index, as entries is: index 2 is Checkerboard in both. A reordering must
// touch both lists.
const char* const EntryTexts[5] = {"The picture", "Plain colour...", "Checkerboard", "None", "Image file..."};

// As for the material files: never waited for, so a read stuck on a hung
// mount holds up neither a close nor the exit.
QThreadPool& imagePool()
{
    // Never deleted, because QThreadPool's destructor waits for its threads. With eight reads
    // stuck, a ninth stays queued.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return *pool;
}

QString imageFilter()
{
    // For the formats bmp and png the result is "Images|*.bmp;*.png|All files (*)|*".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Images|") + patterns.join(QLatin1Char(';')) + QStringLiteral("|All files (*)|*");
}

} // namespace

BackdropActions::BackdropActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction)
    : QObject(Window.widget), FWindow(Window), FRun(std::move(RunAction))
{
    backdropMenu = new QMenu(QStringLiteral("Backdrop"), Menu);
    group = new QActionGroup(this);
    group->setExclusive(true);
    for (std::size_t i = 0; i < MenuKinds.size(); ++i) {
        QAction* entry = backdropMenu->addAction(QString::fromLatin1(EntryTexts[i]));
        entry->setCheckable(true);
        group->addAction(entry);
        entries[i] = entry;
        const BackdropKind kind = MenuKinds[i];
        // triggered comes from a user's choice and not from setChecked, so follow can move the
        // checks without starting another action.
        connect(entry, &QAction::triggered, this, [this, kind] {
            FRun([this, kind] {
                if (kind == BackdropKind::PlainColour)
                    plainColourClick();
                else if (kind == BackdropKind::ImageFile)
                    imageFileClick();
                else
                    choose(kind);
                // A dialog cancelled leaves the check where the scene has it.
                follow();
            });
        });
    }
    imageDialog = new TOpenDialog(FWindow.widget);
    imageDialog->SetTitle(QStringLiteral("Load backdrop image"));
    imageDialog->SetFilter(imageFilter());

    connect(&FReading, &QFutureWatcher<BmpTexels>::finished, this, [this] {
        Dispatch([this] {
            // Its destructor emits imageReadEnded on each way out, including when the read's error
            // is thrown on from here.
            struct Ended {
                BackdropActions* actions;
                ~Ended() { emit actions->imageReadEnded(); }
            } ended{this};
            BmpTexels texels;
            try {
                texels = FReading.result();
            } catch (const QUnhandledException& e) {
                // The reader's own error, with its message.
                if (e.exception())
                    std::rethrow_exception(e.exception());
                throw;
            }
            // The texels are handed over before the scene names their path, so whatever reacts to
            // the change can already find the image.
            setBackdropImage(FReadingPath, std::move(texels));
            BackdropSettings next = FWindow.scene->scene().backdrop;
            next.kind = BackdropKind::ImageFile;
            next.imageFile = FReadingPath;
            step(next, QStringLiteral("backdrop image"));
        });
    });
    connect(FWindow.scene, &SceneOwner::changed, this, [this] { Dispatch([this] { follow(); }); });
    follow();
}

void BackdropActions::step(const BackdropSettings& Backdrop, const QString& Text)
{
    Scene next = FWindow.scene->scene();
    next.backdrop = Backdrop;
    FWindow.scene->change(next, Text);
    follow();
}

void BackdropActions::choose(BackdropKind Kind)
{
    // Only kind is altered: the colour and the image path survive a switch to Checkerboard and
    // back.
    BackdropSettings next = FWindow.scene->scene().backdrop;
    next.kind = Kind;
    step(next, QStringLiteral("backdrop"));
}

void BackdropActions::choosePlainColour(const QColor& Colour)
{
    BackdropSettings next = FWindow.scene->scene().backdrop;
    next.kind = BackdropKind::PlainColour;
    // Components become fractions of 1, so pure red is stored as {1, 0, 0}; the alpha is dropped.
    next.colour = {float(Colour.redF()), float(Colour.greenF()), float(Colour.blueF())};
    step(next, QStringLiteral("backdrop colour"));
}

void BackdropActions::plainColourClick()
{
    const auto& c = FWindow.scene->scene().backdrop.colour;
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgbF(c[0], c[1], c[2]), FWindow.widget, QStringLiteral("Plain colour"));
    // A cancelled dialog returns an invalid colour, and the scene then stays as it is.
    if (chosen.isValid())
        choosePlainColour(chosen);
}

void BackdropActions::imageFileClick()
{
    if (imageDialog->Execute())
        loadImage(imageDialog->FileName());
}

void BackdropActions::loadImage(const QString& Path)
{
    // A read replaced is not waited for: the watcher follows the new one
    // alone (a read that failed reports itself as cancelled, so that cannot
    // tell the two apart).
    FReadingPath = Path;
    // Path is captured by value because the read can outlast this call and its argument.
    FReading.setFuture(QtConcurrent::run(&imagePool(), [Path] { return readImageTexels(Path); }));
}

void BackdropActions::follow()
{
    // While an image is still being read the scene has its old kind, so the check stays there
    // until the read succeeds. A kind absent from MenuKinds would leave every entry unchecked.
    const BackdropKind shown = FWindow.scene->scene().backdrop.kind;
    for (std::size_t i = 0; i < MenuKinds.size(); ++i)
        entries[i]->setChecked(MenuKinds[i] == shown);
}
