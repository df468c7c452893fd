#include "tests/app/AppFixture.h"

#include <QPushButton>

#include "controls/TLabel.h"
#include "controls/TPanel.h"
#include "tests/support/QtPrinters.h"
#include "view/GLView.h"

// Run with the window system's OpenGL support switched off, so the view
// cannot be created: the rest of the window must still work.
TEST_F(AppFixture, WithoutOpenGLTheFailureIsShownAndTheRestOfTheWindowWorks)
{
    Start();
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(watcher->Texts[0].startsWith(QStringLiteral("The 3D view could not be created: ")))
        << watcher->Texts[0].toStdString();
    EXPECT_FALSE(glViewIsCurrent());
    // What the failed creation had made is gone again.
    EXPECT_EQ(GLWindow, nullptr);
    EXPECT_EQ(GLDeviceContext, nullptr);
    EXPECT_EQ(GLRenderContext, nullptr);
    EXPECT_EQ(form->Panel3D->findChild<QWidget*>(), nullptr);
    EXPECT_EQ(form->BackgroundTexture, 0u);
    EXPECT_EQ(form->Label9->text(), QStringLiteral("52")); // sliders were still positioned

    // Ticks, resizes and saving go on without a view.
    QTest::keyPress(form->windowHandle(), Qt::Key_D);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->RotationZ >= 3.0f; }, 5000));
    form->resize(700, 300);
    const QString target = folder.filePath("m.txt");
    WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(watcher->Texts.size(), 1);
    form->close();
    EXPECT_FALSE(form->Timer1->isActive());
}
