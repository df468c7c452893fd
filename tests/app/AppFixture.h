#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "app/start/ProgramDirectory.h"
#include "controls/TButton.h"
#include "tests/support/ModalWatcher.h"
#include "workflow/MaterialActions.h"

// A started main window in a program folder of its own, with or without the
// shipped backdrop. Error boxes that come up while it starts are recorded and
// closed; Probe runs while each is open.
struct AppFixture : testing::Test {
    void Start(bool WithBackground = true, std::function<void()> Probe = {})
    {
        // Non-fatal checks only: the window must exist for the test body.
        EXPECT_TRUE(folder.isValid());
        if (WithBackground)
            EXPECT_TRUE(QFile::copy(QStringLiteral(SHIPPED_BACKGROUND), folder.filePath("Background.bmp")));
        setProgramDirectory(folder.path());
        watcher = std::make_unique<TModalWatcher>(std::move(Probe));
        form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override
    {
        if (form && form->isVisible())
            form->close();
        form.reset();
        watcher.reset();
    }

    // The entry of the view's Presets menu called Name.
    QAction* Preset(const QString& name)
    {
        for (QAction* a : form->Actions->PresetsMenu->actions())
            if (a->text() == name)
                return a;
        ADD_FAILURE() << "no preset " << name.toStdString();
        return nullptr;
    }

    // Opens the view's menu as a right click does, runs Check while it is
    // open, and closes it. It stays open until the X server has given it the
    // keyboard and is closed once the server has taken it back: a grab's
    // focus arriving after the menu closed would make the closed menu the
    // active window, and the window's next shortcut would be lost.
    void WithMenuOpen(const std::function<void()>& Check)
    {
        QMenu& menu = *form->Actions->ContextMenu;
        menu.popup(QPoint(300, 300));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == menu.windowHandle(); }, 10000))
            << "the menu never got the keyboard";
        Check();
        menu.hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() != menu.windowHandle(); }, 10000))
            << "the closed menu kept the keyboard";
    }

    QTemporaryDir folder;
    std::unique_ptr<TModalWatcher> watcher;
    std::unique_ptr<TForm1> form;
};

// The file an export right after a normal start writes.
inline const char* const StartFile =
    "#This file contains values off all material parameters\r\n[Ambient]\r\n52\r\n52\r\n52\r\n255\r\n"
    "[Diffuse]\r\n205\r\n205\r\n205\r\n255\r\n[Specular]\r\n0\r\n0\r\n0\r\n255\r\n[Shininess]\r\n0\r\n"
    "[Emission]\r\n0\r\n0\r\n0\r\n255\r\n";

// A file's bytes, or "<missing>".
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs Click while a test drives the file dialog it opens: Answer gets the
// dialog and either types a name and accepts or rejects.
inline void WithFileDialog(const std::function<void()>& Click, const std::function<void(QFileDialog&)>& Answer)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!answered && dialog && dialog->isVisible()) {
            answered = true;
            QTimer::singleShot(0, dialog, [&Answer, dialog] { Answer(*dialog); });
        }
    });
    poll.start();
    Click();
    EXPECT_TRUE(answered) << "no file dialog came up";
}

inline void TypeAndAccept(QFileDialog& Dialog, const QString& Name)
{
    auto* edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // The dialog reads its folder on a thread of its own, and once the file
    // it was opened on turns up there it selects it, which writes that name
    // into the field: on a busy machine that can come after the typing (a
    // person would see it and type again). The name is accepted once it has
    // stood in the field for a moment.
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer stood;
    stood.start();
    while (clock.elapsed() < 2000) {
        if (edit->text() != Name) {
            edit->setText(Name);
            stood.restart();
        }
        if (stood.elapsed() >= 100)
            break;
        QTest::qWait(10);
    }
    QMetaObject::invokeMethod(&Dialog, "accept");
}
