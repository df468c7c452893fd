/*
 * Drives the window's backdrop menu and its image loading, then checks the result in three places:
 * the ticked entries, the rendered pixels and the scene with its undo stack. The fixture's helpers
 * reach these through the form, so each test calls Start() before using them. One test walks
 * through the choices and back by undo; the other loads a broken file and then a good one,
 * comparing undo counts against the same starting number.
 */
#include "tests/app/AppFixture.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QUndoStack>

#include "controls/Dispatch.h"
#include "workflow/BackdropActions.h"
#include "workflow/MaterialActions.h"
#include "workflow/SceneOwner.h"
#include "workflow/ViewImage.h"

// The backdrop through the real window: the menu's choices, undo, and a
// picture of the user's read or refused.

namespace {

struct AppBackdrop : AppFixture {
    BackdropActions& backdrops() { return *form->Actions->Backdrops; }
    QImage Picture()
    {
        return readBackViewFrame([this] { form->renderViewFrame(); });
    }

    // Returns a list rather than one text, so a comparison with a single entry also fails when two
    // are ticked or none is.
    QStringList Checked()
    {
        QStringList checked;
        for (QAction* a : backdrops().entries)
            if (a->isChecked())
                checked << a->text();
        return checked;
    }

    void LoadImage(const QString& path)
    {
        // The connection is made before loadImage so that an end signalled during the call is not
        // missed. The slot writes to this local by reference, so it must be disconnected before
        // returning, also after a timeout.
        bool ended = false;
        const auto connection = QObject::connect(&backdrops(), &BackdropActions::imageReadEnded, [&] { ended = true; });
        backdrops().loadImage(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000)) << "the read did not end";
        QObject::disconnect(connection);
    }
};

QRgb Corner(const QImage& picture)
{
    // Drops the alpha byte: opaque blue 0xff0000ff becomes 0x0000ff.
    return picture.pixel(2, 2) & 0xffffff;
}

} // namespace

TEST_F(AppBackdrop, MenuChoicesShowAndUndoPutsThePictureBack)
{
    Start();
    QStringList texts;
    for (QAction* a : backdrops().backdropMenu->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"The picture", "Plain colour...", "Checkerboard", "None", "Image file..."}));
    EXPECT_EQ(Checked(), QStringList({"The picture"}));
    const QImage start = Picture();

    backdrops().entries[3]->trigger(); // None
    EXPECT_EQ(Checked(), QStringList({"None"}));
    EXPECT_EQ(Corner(Picture()), 0x000000u);
    backdrops().entries[2]->trigger(); // Checkerboard
    const QRgb grey = Corner(Picture());
    // Either shade passes, so the test does not depend on which square covers the pixel.
    EXPECT_TRUE(grey == 0xccccccu || grey == 0x666666u) << std::hex << grey;
    backdrops().choosePlainColour(QColor(0, 0, 255));
    EXPECT_EQ(Corner(Picture()), 0x0000ffu);
    EXPECT_EQ(Checked(), QStringList({"Plain colour..."}));

    // Three steps back: the design's picture, pixel for pixel.
    for (int i = 0; i < 3; ++i)
        form->Actions->UndoAction->trigger();
    EXPECT_EQ(Checked(), QStringList({"The picture"}));
    EXPECT_TRUE(Picture() == start);
    // After three undos, one redo brings back the first choice, None, not the last.
    form->Actions->RedoAction->trigger();
    EXPECT_EQ(Checked(), QStringList({"None"}));
}

TEST_F(AppBackdrop, AnImageFileIsShownOrRefusedWithItsMessageChangingNothing)
{
    Start();
    const QString broken = folder.filePath("broken.png");
    WriteFile(broken, "not a picture\n");
    const Scene before = form->CurrentScene->scene();
    const int steps = form->CurrentScene->stack()->count();
    LoadImage(broken);
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(watcher->Texts[0].startsWith(QStringLiteral("Image ") + broken + QStringLiteral(" is not valid")))
        << watcher->Texts[0].toStdString();
    EXPECT_TRUE(form->CurrentScene->scene() == before);
    EXPECT_EQ(form->CurrentScene->stack()->count(), steps);
    EXPECT_EQ(Checked(), QStringList({"The picture"}));

    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    const QString good = folder.filePath("green.png");
    ASSERT_TRUE(green.save(good));
    LoadImage(good);
    // Still the one message from the broken file: the good one added none.
    EXPECT_EQ(watcher->Texts.size(), 1);
    EXPECT_EQ(form->CurrentScene->scene().backdrop.kind, BackdropKind::ImageFile);
    EXPECT_EQ(form->CurrentScene->scene().backdrop.imageFile, good);
    EXPECT_EQ(Checked(), QStringList({"Image file..."}));
    EXPECT_EQ(Corner(Picture()), 0x00ff00u);
    EXPECT_EQ(form->CurrentScene->stack()->count(), steps + 1);
}
