#include "tests/app/AppFixture.h"

#include <QAction>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QImage>
#include <QUndoStack>

#include "formats/LightCode.h"
#include "workflow/LightActions.h"
#include "workflow/LightDialog.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialExportActions.h"
#include "workflow/SceneOwner.h"
#include "workflow/ShapeActions.h"
#include "workflow/ViewImage.h"

// The light through the real window: the dialog's changes show in the view
// at once, Escape and undo put the picture back pixel for pixel.

namespace {

struct AppLight : AppFixture {
    MaterialActions& actions() { return *form->Actions; }

    QImage Picture()
    {
        return readBackViewFrame([this] { form->renderViewFrame(); });
    }

    // How much brighter the right half of the middle band is than the left:
    // the lit side of a body in the middle of the view.
    static double RightMinusLeft(const QImage& picture)
    {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        double left = 0, right = 0;
        for (int y = rgb.height() / 3; y < 2 * rgb.height() / 3; ++y) {
            const uchar* row = rgb.constScanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                const double grey = row[3 * x] + row[3 * x + 1] + row[3 * x + 2];
                (x < rgb.width() / 2 ? left : right) += grey;
            }
        }
        return (right - left) / (rgb.width() * rgb.height() / 3.0);
    }

    LightDialog* OpenByKeys()
    {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return actions().Light->dialog && actions().Light->dialog->isVisible(); }, 5000));
        return actions().Light->dialog;
    }

    static QDoubleSpinBox* Named(LightDialog& dialog, const QString& name)
    {
        for (auto* spin : dialog.findChildren<QDoubleSpinBox*>())
            if (spin->accessibleName() == name)
                return spin;
        ADD_FAILURE() << "no " << name.toStdString();
        return nullptr;
    }
};

} // namespace

TEST_F(AppLight, DirectionFromTheLeftMovesTheLitSideWhileOpenAndEscapeOrUndoPutsItBack)
{
    Start();
    actions().Shapes->choose(PreviewShape::Sphere);
    const QImage start = Picture();
    // The design's light comes from the upper right.
    EXPECT_GT(RightMinusLeft(start), 5.0);

    // Ctrl+L, then the direction typed: the view shows it at once.
    LightDialog* dialog = OpenByKeys();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(actions().Light->lightAction->text(), QStringLiteral("Light and scene..."));
    QDoubleSpinBox* x = Named(*dialog, QStringLiteral("Light direction x"));
    ASSERT_NE(x, nullptr);
    x->setValue(-1.0);
    const QImage fromLeft = Picture();
    EXPECT_LT(RightMinusLeft(fromLeft), -5.0);

    // Escape: the picture as it was, pixel for pixel; no step.
    QTest::keyClick(x, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !actions().Light->dialog; }, 5000));
    EXPECT_TRUE(Picture() == start);
    EXPECT_EQ(form->CurrentScene->scene().light, LightSettings{});
    const int steps = form->CurrentScene->stack()->count();

    // OK keeps it as one step; Ctrl+Z puts the picture back, redo again.
    dialog = OpenByKeys();
    ASSERT_NE(dialog, nullptr);
    Named(*dialog, QStringLiteral("Light direction x"))->setValue(-1.0);
    dialog->accept();
    EXPECT_TRUE(Picture() == fromLeft);
    EXPECT_EQ(form->CurrentScene->stack()->count(), steps + 1);

    // The light's code is the calls of this light.
    actions().Light->copyLightAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), lightCode(form->CurrentScene->scene().light));
    EXPECT_NE(QGuiApplication::clipboard()->text().indexOf(QStringLiteral("{-1.0f, 1.0f, 1.0f, 0.0f}")), -1);

    actions().UndoAction->trigger();
    EXPECT_TRUE(Picture() == start);
    actions().RedoAction->trigger();
    EXPECT_TRUE(Picture() == fromLeft);
}

TEST_F(AppLight, MenuHoldsTheLightEntriesAndTheDesignsLightCopiesAsACommentAlone)
{
    Start();
    EXPECT_TRUE(actions().ContextMenu->actions().contains(actions().Light->lightAction));
    EXPECT_TRUE(actions().Exports->copyMenu->actions().contains(actions().Light->copyLightAction));
    EXPECT_EQ(actions().Light->lightAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    actions().Light->copyLightAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("/* light: as material-settings starts with it; nothing to change */\n"));
}
