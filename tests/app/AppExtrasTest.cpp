#include "tests/app/AppFixture.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QUndoStack>
#include <QUrl>

#include <cstring>
#include <sys/stat.h>

#include "controls/Dispatch.h"
#include "controls/TLabel.h"
#include "controls/TPanel.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "tests/support/CompiledMaterialCode.h"
#include "tests/support/MaterialTexts.h"
#include "tests/support/QtPrinters.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "workflow/FileLoading.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialExportActions.h"
#include "workflow/MaterialUndo.h"
#include "workflow/ViewImage.h"

namespace {

QByteArray Bytes(const TMaterial& m)
{
    return QByteArray(reinterpret_cast<const char*>(&m), sizeof m);
}

struct AppExtras : AppFixture {
    MaterialActions& actions() { return *form->Actions; }

    // What the export button writes now, through its dialog.
    QByteArray Exported()
    {
        const QString target = folder.filePath(QStringLiteral("export-%1.txt").arg(++exports));
        WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
        return ReadAll(target);
    }

    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // A shortcut needs the window active; with no window manager on the
        // test display, nothing gives it back after a dialog closed.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    // Waits for a load under way (the file is read on a worker thread) to
    // have been applied or refused.
    void WaitForLoad()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !actions().FileLoading->isRunning(); }, 10000))
            << "the load did not end";
    }

    void Load(const QString& path)
    {
        actions().loadFile(path);
        WaitForLoad();
    }

    void ExpectNoTurningKeyDown(const char* when)
    {
        for (std::uint16_t key : {VK_W, VK_S, VK_A, VK_D})
            EXPECT_FALSE(form->KeyDown[key]) << when << ": key " << char(key) << " left down";
    }

    int exports = 0;
};

} // namespace

TEST_F(AppExtras, ContextMenuHasItsEntriesInOrder)
{
    Start();
    ASSERT_NE(GLWindow, nullptr);
    // A right click on the view brings the menu up.
    QTest::mouseClick(GLWindow, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().ContextMenu->isVisible(); }));
    QStringList entries;
    for (QAction* a : actions().ContextMenu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
    EXPECT_EQ(entries, QStringList({"Presets|", "Material values...|Ctrl+E", "-", "Load material parameters...|Ctrl+O",
                                    "Save material parameters to file...|Ctrl+S", "Copy material as|",
                                    "Export material...|Ctrl+Shift+E", "Paste material|Ctrl+V",
                                    "Save view as image...|", "Preview shape|", "Shading|", "Light and scene...|Ctrl+L",
                                    "Backdrop|", "Compare|", "-", "Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z"}));
    // The OpenGL code is the first of the copy formats, with its Ctrl+C; the
    // light's code comes after them.
    QStringList copies;
    for (QAction* a : actions().Exports->copyMenu->actions())
        copies << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
    EXPECT_EQ(copies, QStringList({"OpenGL code|Ctrl+C", "GLSL constants|", "Wavefront MTL|", "three.js code|",
                                   "GLSL lighting function|", "-", "Copy light as OpenGL code|"}));
    EXPECT_EQ(actions().RedoAction->shortcuts().value(1), QKeySequence(Qt::CTRL | Qt::Key_Y));
    actions().ContextMenu->hide();

    QStringList presets;
    for (QAction* a : actions().PresetsMenu->actions())
        presets << (a->isSeparator() ? QStringLiteral("-") : a->text());
    ASSERT_EQ(presets.size(), 26);
    EXPECT_EQ(presets.mid(0, 4), QStringList({"OpenGL defaults", "-", "Emerald", "Jade"}));
    EXPECT_EQ(presets[14], QStringLiteral("Black plastic"));
    EXPECT_EQ(presets.last(), QStringLiteral("Yellow rubber"));

    // Nothing to take back yet.
    EXPECT_FALSE(actions().UndoAction->isEnabled());
    EXPECT_FALSE(actions().RedoAction->isEnabled());
}

TEST_F(AppExtras, PresetsSetTheNearestSliderPositions)
{
    Start();
    Preset("Brass")->trigger();
    EXPECT_EQ(Exported(), BrassFile);
    // The labels follow as for a user's move, the masters stay.
    EXPECT_EQ(form->Label9->text(), QStringLiteral("84"));
    EXPECT_EQ(form->Label26->text(), QStringLiteral("28"));
    EXPECT_EQ(form->TrackBar18->Position(), 203);
    EXPECT_EQ(form->TrackBar21->Position(), 255);

    Preset("OpenGL defaults")->trigger();
    EXPECT_EQ(Exported(), QByteArray(StartFile).replace("52", "51").replace("205", "204"));
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppExtras, LoadThroughItsDialogRoundTripsTheFile)
{
    Start();
    const QString path = folder.filePath("brass.txt");
    WriteFile(path, BrassFile);
    // The dialog starts where the last save went.
    const QString saved = folder.filePath("saved.txt");
    WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, saved); });

    QString title, start;
    QStringList filters;
    WithFileDialog([&] { Shortcut(Qt::Key_O); },
                   [&](QFileDialog& d) {
                       title = d.windowTitle();
                       filters = d.nameFilters();
                       start = d.selectedFiles().value(0);
                       TypeAndAccept(d, path);
                   });
    EXPECT_EQ(title, QStringLiteral("Load material parameters"));
    EXPECT_EQ(filters.value(0), QStringLiteral("Text file (*.txt)"));
    EXPECT_EQ(filters.value(filters.size() - 1), QStringLiteral("All files (*)"));
    EXPECT_EQ(start, saved);
    WaitForLoad();
    EXPECT_EQ(form->Label17->text(), QStringLiteral("199"));
    ExpectNoTurningKeyDown("after the load dialog");

    // Next time it starts at the file loaded, and after another save there.
    auto startOfNextLoad = [&] {
        QString at;
        WithFileDialog([&] { actions().LoadAction->trigger(); },
                       [&](QFileDialog& d) {
                           at = d.selectedFiles().value(0);
                           d.reject();
                       });
        return at;
    };
    EXPECT_EQ(startOfNextLoad(), path);
    EXPECT_EQ(Exported(), BrassFile);
    EXPECT_EQ(startOfNextLoad(), folder.filePath("export-1.txt"));
    // A save under the name the save dialog already had counts as later too.
    Load(path);
    WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, saved); });
    EXPECT_EQ(startOfNextLoad(), saved);
    // A name typed without an extension gets ".txt" when nothing has the
    // name as typed; a file that has it is loaded under that name.
    auto loadTyped = [&](const QString& name) {
        WithFileDialog([&] { actions().LoadAction->trigger(); },
                       [&](QFileDialog& d) {
                           // Without the extension the dialog would stay open on a
                           // missing "brass"; it is closed then, and the test fails.
                           QTimer::singleShot(2000, &d, [&d] { d.reject(); });
                           TypeAndAccept(d, name);
                       });
        WaitForLoad();
    };
    Preset("Chrome")->trigger();
    loadTyped(folder.filePath("brass"));
    EXPECT_EQ(form->Label17->text(), QStringLiteral("199"));
    WriteFile(folder.filePath("brass"), OtherFile);
    loadTyped(folder.filePath("brass"));
    EXPECT_EQ(Exported(), OtherFile);
    // Typed without its folder, as a user types it in the dialog.
    WriteFile(folder.filePath("other material"), BrassFile);
    loadTyped(QStringLiteral("other material"));
    EXPECT_EQ(Exported(), BrassFile);
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppExtras, GoodFilesLoadAndSaveBackTheSameNumbers)
{
    Start();
    const QByteArray canonical = OtherFile;
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"as exported", canonical},
        {"LF", QByteArray(canonical).replace("\r\n", "\n")},
        {"no final line end", canonical.left(canonical.size() - 2)},
        {"header without the slip", QByteArray(canonical).replace("values off", "values of")},
        {"spaces", QByteArray(canonical).replace("\r\n7\r\n", "\r\n  7\t \r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preset("Brass")->trigger();
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".txt");
        WriteFile(path, c.text);
        Load(path);
        EXPECT_EQ(Exported(), canonical);
    }
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppExtras, BadFilesChangeNothingAndNameTheFirstBadLine)
{
    Start();
    Preset("Jade")->trigger();
    const QByteArray good = OtherFile;
    const QString fifo = folder.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.txt"));
    const struct {
        const char* name;
        QByteArray text; // written to <name>.txt unless empty
        QString path;
        QString error;
    } cases[] = {
        {"out of range",
         QByteArray(good).replace("\r\n7\r\n", "\r\n300\r\n"),
         {},
         "line 10: a number from 0 to 255 is expected, not \"300\""},
        {"missing section",
         QByteArray(good).replace("[Diffuse]\r\n", ""),
         {},
         "line 7: \"[Diffuse]\" is expected, not \"5\""},
        {"letter in a number",
         QByteArray(good).replace("\r\n10\r\n", "\r\n1O\r\n"),
         {},
         "line 14: a number from 0 to 255 is expected, not \"1O\""},
        {"one line too few",
         good.left(good.size() - 4),
         {},
         "line 23: a number from 0 to 255 is expected, but the text ends"},
        {"one line too many", good + "17\r\n", {}, "line 24: the end is expected, not \"17\""},
        {"1 MiB", good + QByteArray(1024 * 1024, '\n'), {}, " cannot be read: it is larger than 64 KiB"},
        {"folder", {}, folder.filePath("folder.txt"), " cannot be read: it is a folder"},
        {"FIFO", {}, fifo, " cannot be read: it is not a regular file"},
    };
    const SliderState sliders = form->sliderState();
    const QByteArray material = Bytes(form->Material);
    const int steps = actions().Undo->stack()->count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = c.path;
        if (path.isEmpty()) {
            path = folder.filePath(QString::fromLatin1(c.name) + ".txt");
            WriteFile(path, c.text);
        }
        watcher->Texts.clear();
        Load(path);
        const QString prefix = QStringLiteral("Material file ") + path + (c.error.startsWith(' ') ? "" : ", ");
        EXPECT_EQ(watcher->Texts, QStringList({ErrorDisplayText(prefix + c.error)}));
        EXPECT_EQ(form->sliderState(), sliders);
        EXPECT_EQ(Bytes(form->Material), material);
        EXPECT_EQ(actions().Undo->stack()->count(), steps);
    }
}

TEST_F(AppExtras, DroppingAMaterialFileLoadsIt)
{
    Start();
    const QString path = folder.filePath("dropped.txt");
    WriteFile(path, BrassFile);
    // Any name: the content decides.
    const QString unnamed = folder.filePath("material");
    WriteFile(unnamed, OtherFile);
    const QString picture = folder.filePath("picture.png");
    WriteFile(picture, "\x89PNG\r\n");
    const QString fifo = folder.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    auto drop = [&](const QString& file, QObject* target) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        WaitForLoad();
        return enter.isAccepted();
    };
    // What is no regular file is refused by the reader, not waited for.
    const struct {
        QString path;
        const char* why;
    } refused[] = {
        {folder.path(), "it is a folder"},
        {fifo, "it is not a regular file"},
        {folder.filePath("missing.txt"), "No such file or directory"},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(drop(r.path, form.get()));
        EXPECT_EQ(watcher->Texts,
                  QStringList({ErrorDisplayText("Material file " + r.path + " cannot be read: " + r.why)}));
        watcher->Texts.clear();
    }
    // Several files at once do not come in at all.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(unnamed)});
    QDragEnterEvent enterTwo(QPoint(300, 300), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enterTwo);
    EXPECT_FALSE(enterTwo.isAccepted());
    EXPECT_EQ(Exported(), StartFile);
    EXPECT_TRUE(drop(path, form.get()));
    EXPECT_EQ(Exported(), BrassFile);
    EXPECT_TRUE(drop(unnamed, form.get()));
    EXPECT_EQ(Exported(), OtherFile);
    // A file that holds no material says so and changes nothing.
    EXPECT_TRUE(drop(picture, form.get()));
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(watcher->Texts[0].startsWith("Material file " + picture + ": no material in it"))
        << watcher->Texts[0].toStdString();
    EXPECT_EQ(Exported(), OtherFile);

    // Over the view, whose native window may get the drop itself.
    Preset("Jade")->trigger();
    EXPECT_TRUE(drop(path, GLWindow));
    EXPECT_EQ(Exported(), BrassFile);
}

TEST_F(AppExtras, CopiedCodeCompilesAndCarriesTheExactMaterial)
{
    Start();
    Preset("Turquoise")->trigger();
    form->TrackBar16->SetPosition(100); // an alpha off the usual 1
    QGuiApplication::clipboard()->clear();
    Shortcut(Qt::Key_C);
    const QString code = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(code.startsWith("/* material: 26 48 44 255 / 101 189 176 255 / 76 79 78 255 / 13 / 0 0 0 155 */\n"))
        << code.toStdString();
    EXPECT_EQ(CompiledMaterialCode::Calls(code.toStdString()), CompiledMaterialCode::Expected(form->Material));
}

TEST_F(AppExtras, PasteTakesCopiedCodeOrFileTextAsOneStep)
{
    Start();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // The change may be reported a little later when another program owned
    // the clipboard before.
    clipboard.setText(QStringLiteral("not a material"));
    // The menu shows the entry disabled while the clipboard holds no material.
    WithMenuOpen([&] { EXPECT_FALSE(actions().PasteAction->isEnabled()); });
    // Ctrl+V says what is wrong and changes nothing. Until the X server has
    // told the program it owns the clipboard, the text is read as another
    // program's, which comes a moment later.
    Shortcut(Qt::Key_V);
    // The read gives up after ClipboardReader::TimeoutMs at the latest; what
    // is waited for is the box, however slowly a loaded machine shows it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher->Texts.isEmpty(); }, 10000)) << "Ctrl+V showed no box";
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(watcher->Texts[0].startsWith(QStringLiteral("The clipboard holds no material")))
        << watcher->Texts[0].toStdString();
    watcher->Texts.clear();
    EXPECT_EQ(Exported(), StartFile);

    // Code copied here, pasted after the material changed.
    Preset("Brass")->trigger();
    Shortcut(Qt::Key_C);
    Preset("Chrome")->trigger();
    WithMenuOpen([&] { EXPECT_TRUE(actions().PasteAction->isEnabled()); });
    const int steps = actions().Undo->stack()->count();
    Shortcut(Qt::Key_V);
    EXPECT_EQ(Exported(), BrassFile);
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);

    // A file's text, with LF line ends as an editor copies it.
    clipboard.setText(QString::fromLatin1(OtherFile).replace("\r\n", "\n"));
    actions().PasteAction->trigger();
    EXPECT_EQ(Exported(), OtherFile);

    // Text that starts like a material but breaks a rule: all or nothing.
    clipboard.setText(QString::fromLatin1(BrassFile).replace("\r\n28\r\n", "\r\n200\r\n"));
    Shortcut(Qt::Key_V);
    EXPECT_EQ(watcher->Texts, QStringList({"The material text on the clipboard, line 18: a number from 0 to 128 is "
                                           "expected, not \"200\""}));
    EXPECT_EQ(Exported(), OtherFile);
}

namespace {

// Moves a slider the way a user does: a key step, a page step, a drag.
void KeyStep(TTrackBar* slider, Qt::Key key)
{
    slider->setFocus();
    QTest::keyClick(slider->window()->windowHandle(), key);
    QCoreApplication::processEvents();
}

void Drag(TTrackBar* slider, int toPosition)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Vertical;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->Position();
    option.sliderValue = slider->Position();
    option.upsideDown = true;
    const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    ASSERT_TRUE(thumb.isValid());
    QPoint at = thumb.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    // Several moves: one undo step all the same.
    for (int i = 0; i < 4 && slider->Position() != toPosition; ++i) {
        at.ry() += (toPosition - slider->Position()) / 2;
        QTest::mouseMove(slider, at);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(AppExtras, UndoTakesBackEachUserStepAndRedoPutsItAgain)
{
    Start();
    TForm1& f = *form;
    const QString path = folder.filePath("other.txt");
    WriteFile(path, OtherFile);

    std::vector<SliderState> states{f.sliderState()};
    std::vector<QByteArray> materials{Bytes(f.Material)};
    auto record = [&] {
        states.push_back(f.sliderState());
        materials.push_back(Bytes(f.Material));
    };
    Preset("Gold")->trigger();
    record();
    Load(path);
    record();
    KeyStep(f.TrackBar2, Qt::Key_Down); // one key step
    record();
    KeyStep(f.TrackBar9, Qt::Key_PageUp); // one page step
    record();
    KeyStep(f.TrackBar19, Qt::Key_PageDown); // a master: three sliders, one step
    record();
    Drag(f.TrackBar17, 40); // a whole drag
    EXPECT_NE(f.TrackBar17->Position(), states.back().positions[SliderState::ShininessIndex]);
    record();
    KeyStep(f.TrackBar1, Qt::Key_Up); // a key step after a drag
    record();
    ASSERT_EQ(actions().Undo->stack()->count(), int(states.size()) - 1);

    for (int i = int(states.size()) - 2; i >= 0; --i) {
        Shortcut(Qt::Key_Z);
        EXPECT_EQ(f.sliderState(), states[i]) << "after undoing step " << i + 1;
        EXPECT_EQ(Bytes(f.Material), materials[i]) << "after undoing step " << i + 1;
    }
    EXPECT_FALSE(actions().UndoAction->isEnabled());
    EXPECT_EQ(Exported(), StartFile);
    EXPECT_EQ(f.Label9->text(), QStringLiteral("52"));

    for (std::size_t i = 1; i < states.size(); ++i) {
        Shortcut(i % 2 ? Qt::Key_Y : Qt::Key_Z, i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(f.sliderState(), states[i]) << "after redoing step " << i;
    }
    EXPECT_FALSE(actions().RedoAction->isEnabled());

    // A new step after an undo drops what could be redone.
    Shortcut(Qt::Key_Z);
    Preset("Pearl")->trigger();
    EXPECT_FALSE(actions().RedoAction->isEnabled());
    Shortcut(Qt::Key_Z);
    EXPECT_EQ(f.sliderState(), states[states.size() - 2]);
}

TEST_F(AppExtras, UndoKeepsAtLeastAHundredSteps)
{
    Start();
    for (int i = 0; i < 150; ++i)
        KeyStep(form->TrackBar5, i % 50 < 25 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(actions().Undo->stack()->count(), 150);
    for (int i = 0; i < 150; ++i)
        actions().UndoAction->trigger();
    EXPECT_EQ(Exported(), StartFile);
}

TEST_F(AppExtras, DraggingTheViewTurnsTheBodies)
{
    Start();
    ASSERT_NE(GLWindow, nullptr);
    TForm1& f = *form;
    const QPoint start(300, 300);
    auto drag = [&](QPoint by, QPoint releaseAt) {
        QTest::mousePress(GLWindow, Qt::LeftButton, {}, start);
        QTest::mouseMove(GLWindow, start + by / 2);
        QTest::mouseMove(GLWindow, start + by);
        QTest::mouseRelease(GLWindow, Qt::LeftButton, {}, releaseAt);
    };
    drag(QPoint(100, 0), start + QPoint(100, 0));
    EXPECT_EQ(f.RotationZ, 50.0f);
    EXPECT_EQ(f.RotationX, 0.0f);
    drag(QPoint(0, -100), start + QPoint(0, -100));
    EXPECT_EQ(f.RotationX, 50.0f);
    EXPECT_EQ(f.RotationZ, 50.0f);
    drag(QPoint(-60, 40), start + QPoint(-60, 40)); // left as A, down as S
    EXPECT_EQ(f.RotationZ, 20.0f);
    EXPECT_EQ(f.RotationX, 30.0f);

    // Across the wrap, as the keys wrap.
    f.RotationZ = 350.0f;
    f.RotationX = -350.0f;
    drag(QPoint(40, 40), start + QPoint(40, 40));
    EXPECT_EQ(f.RotationZ, 10.0f);
    EXPECT_EQ(f.RotationX, -10.0f);
    // One motion of more than a turn still ends within a turn.
    f.RotationZ = 0.0f;
    QTest::mousePress(GLWindow, Qt::LeftButton, {}, start);
    QTest::mouseMove(GLWindow, start + QPoint(1500, 0));
    QTest::mouseRelease(GLWindow, Qt::LeftButton, {}, start + QPoint(1500, 0));
    EXPECT_EQ(f.RotationZ, 30.0f); // 750 degrees

    // Released outside the view: the drag is over, later motion turns nothing.
    f.RotationZ = 0.0f;
    f.RotationX = 0.0f;
    drag(QPoint(-500, 0), start + QPoint(-500, 0));
    EXPECT_EQ(f.RotationZ, -250.0f);
    QTest::mouseMove(GLWindow, start);
    EXPECT_EQ(f.RotationZ, -250.0f);

    // Keys go on turning alongside. The ticks are stopped so that only the
    // one update below turns by the key.
    f.Timer1->stop();
    QTest::keyPress(f.windowHandle(), Qt::Key_D);
    QTest::mousePress(GLWindow, Qt::LeftButton, {}, start);
    QTest::mouseMove(GLWindow, start + QPoint(2, 0));
    f.UpdateRotation();
    QTest::mouseRelease(GLWindow, Qt::LeftButton, {}, start + QPoint(2, 0));
    QTest::keyRelease(f.windowHandle(), Qt::Key_D);
    EXPECT_EQ(f.RotationZ, -248.0f);
}

TEST_F(AppExtras, ShortcutsLeaveTheTurningKeysAlone)
{
    Start();
    TForm1& f = *form;
    Preset("Ruby")->trigger();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } shortcuts[] = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
    };
    for (const auto& s : shortcuts) {
        SCOPED_TRACE(s.name);
        const int undoIndex = actions().Undo->stack()->index();
        Shortcut(s.key, s.modifiers);
        if (s.key == Qt::Key_Z && s.modifiers == Qt::ControlModifier)
            EXPECT_EQ(actions().Undo->stack()->index(), undoIndex - 1);
        ExpectNoTurningKeyDown(s.name);
        // The key handlers still see W come and go.
        QTest::keyPress(f.windowHandle(), Qt::Key_W);
        EXPECT_TRUE(f.KeyDown[VK_W]);
        QTest::keyRelease(f.windowHandle(), Qt::Key_W);
        EXPECT_FALSE(f.KeyDown[VK_W]);
    }
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("/* material: 44 3 3 255"));

    // W held while a dialog opens and is closed: W comes up with it.
    QTest::keyPress(f.windowHandle(), Qt::Key_W);
    WithFileDialog([&] { Shortcut(Qt::Key_O); },
                   [&](QFileDialog& d) {
                       // Inside the dialog the window's shortcuts do nothing.
                       const int index = actions().Undo->stack()->index();
                       QTest::keyClick(d.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
                       EXPECT_EQ(actions().Undo->stack()->index(), index);
                       d.reject();
                   });
    ExpectNoTurningKeyDown("after Ctrl+O");
    EXPECT_EQ(watcher->Texts, QStringList());

    // D held while a paste fails: the error box takes the keyboard, and D
    // comes up with it too.
    QGuiApplication::clipboard()->setText(QStringLiteral("not a material"));
    QTest::keyPress(f.windowHandle(), Qt::Key_D);
    Shortcut(Qt::Key_V);
    EXPECT_EQ(watcher->Texts.size(), 1);
    ExpectNoTurningKeyDown("after a failed paste");
}

TEST_F(AppExtras, SavedImageIsTheViewsFrame)
{
    Start();
    Preset("Gold")->trigger();
    form->RotationX = 30.0f;
    form->RotationZ = 20.0f;
    const QString target = folder.filePath("view");
    QString title, start;
    QStringList filters;
    WithFileDialog([&] { actions().SaveImageAction->trigger(); },
                   [&](QFileDialog& d) {
                       title = d.windowTitle();
                       filters = d.nameFilters();
                       start = d.selectedFiles().value(0);
                       TypeAndAccept(d, target);
                   });
    EXPECT_EQ(title, QStringLiteral("Save view as image"));
    EXPECT_EQ(filters, QStringList({"PNG image (*.png)"}));
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QFileInfo(pictures).isDir())
        pictures = QDir::homePath();
    EXPECT_EQ(start, QDir(pictures).absoluteFilePath("Material.png"));

    QImage saved(target + ".png");
    ASSERT_FALSE(saved.isNull()) << "no PNG with the extension added";
    const qreal ratio = GLWindow->devicePixelRatio();
    EXPECT_EQ(saved.size(), (QSizeF(form->Panel3D->size()) * ratio).toSize());

    // The same frame drawn again and read back by the test.
    ASSERT_TRUE(GLRenderContext->makeCurrent(GLWindow));
    renderFrame(form->Material, form->RotationX, form->RotationZ, form->BackgroundTexture, form->Drop);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(std::size_t(viewport[2]) * viewport[3] * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(saved.width(), viewport[2]);
    ASSERT_EQ(saved.height(), viewport[3]);
    const QImage rgb = saved.convertToFormat(QImage::Format_RGB888);
    int differing = 0;
    for (int y = 0; y < viewport[3]; ++y)
        for (int x = 0; x < viewport[2]; ++x) {
            const unsigned char* p = &pixels[(std::size_t(viewport[3] - 1 - y) * viewport[2] + x) * 4];
            const uchar* q = rgb.constScanLine(y) + x * 3;
            differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    EXPECT_EQ(differing, 0);

    // A place that cannot take the file: one error box.
    const QString bad = folder.filePath("no-such-folder/view.png");
    WithFileDialog([&] { actions().SaveImageAction->trigger(); }, [&](QFileDialog& d) { TypeAndAccept(d, bad); });
    EXPECT_EQ(watcher->Texts,
              QStringList({ErrorDisplayText("Cannot create file " + bad + ": No such file or directory")}));
}

TEST_F(AppExtras, SlidersLabelsAndViewHaveAccessibleNames)
{
    Start();
    TForm1& f = *form;
    auto name = [](QObject* o) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
        return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    const struct {
        QObject* object;
        const char* name;
    } cases[] = {
        {f.TrackBar1, "Ambient red"},       {f.TrackBar2, "Ambient green"},     {f.TrackBar8, "Diffuse alpha"},
        {f.TrackBar11, "Specular blue"},    {f.TrackBar16, "Emission alpha"},   {f.TrackBar17, "Shininess"},
        {f.TrackBar18, "Ambient master"},   {f.TrackBar21, "Emission master"},  {f.Label9, "Ambient red value"},
        {f.Label11, "Ambient green value"}, {f.Label14, "Diffuse alpha value"}, {f.Label22, "Emission alpha value"},
        {f.Label26, "Shininess value"},     {f.Panel3D, "Material preview"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(c.object), QString::fromLatin1(c.name));
    QSet<QString> names;
    for (TTrackBar* s : f.stateSliders())
        names.insert(name(s));
    EXPECT_EQ(names.size(), 21);
    // Focus as before: the sliders are not reached by Tab.
    EXPECT_EQ(f.TrackBar1->focusPolicy(), Qt::ClickFocus);
}

TEST_F(AppExtras, AValueSetByAScreenReaderIsOneUndoStepAsAUsersMove)
{
    Start();
    TForm1& f = *form;
    const int steps = actions().Undo->stack()->count();
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(f.TrackBar1);
    ASSERT_TRUE(slider && slider->valueInterface());
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 52);
    slider->valueInterface()->setCurrentValue(100);
    EXPECT_EQ(f.TrackBar1->Position(), 155);
    EXPECT_EQ(f.Label9->Caption(), QStringLiteral("100"));
    EXPECT_EQ(f.Material.Ambient[0], 100.0f / 255.0f);
    // The label offers the number it shows.
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(f.Label9);
    ASSERT_TRUE(label && label->textInterface());
    EXPECT_EQ(label->textInterface()->text(0, label->textInterface()->characterCount()), QStringLiteral("100"));
    EXPECT_EQ(label->text(QAccessible::Value), QStringLiteral("100"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().Undo->stack()->count() == steps + 1; }));
    actions().UndoAction->trigger();
    EXPECT_EQ(f.TrackBar1->Position(), 203);
    EXPECT_EQ(f.Label9->Caption(), QStringLiteral("52"));
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 52);
}
