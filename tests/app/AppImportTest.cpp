// Materials of other programs through the real window: loaded, pasted and
// dropped, checked by the file the save button writes afterwards.

#include "tests/app/AppFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

#include "controls/Dispatch.h"
#include "controls/TLabel.h"
#include "formats/GltfExport.h"
#include "view/GLView.h"
#include "workflow/FileLoading.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialChoiceDialog.h"
#include "workflow/MaterialUndo.h"

namespace {

// The 23-line file of "ambient / diffuse / specular / shininess / emission".
QByteArray FileOf(const QString& numbers)
{
    // Group g of the numbers goes under heading g. One comment line, five headings, four colours
    // of four numbers and one shininess make the 23 lines.
    const char* sections[] = {"[Ambient]", "[Diffuse]", "[Specular]", "[Shininess]", "[Emission]"};
    QByteArray file = "#This file contains values off all material parameters\r\n";
    const QStringList groups = numbers.split(QLatin1Char('/'));
    for (int g = 0; g < 5; ++g) {
        file += QByteArray(sections[g]) + "\r\n";
        // Splitting at the slashes leaves blanks at the ends of a group, as in " 199 145 29 255 ";
        // SkipEmptyParts drops the empty pieces they would give. A group that is absent reads as
        // an empty string and leaves its heading without numbers.
        for (const QString& n : groups.value(g).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            file += n.toLatin1() + "\r\n";
    }
    return file;
}

const char* const BlenderMtl = "# Blender MTL File: 'scene.blend'\n# Material Count: 2\n\n"
                               "newmtl Brass\nNs 900.000000\nKa 1.000000 1.000000 1.000000\n"
                               "Kd 0.780392 0.568627 0.113725\nKs 0.992157 0.941176 0.807843\n"
                               "Ke 0.000000 0.000000 0.000000\nNi 1.450000\nd 1.000000\nillum 2\n"
                               "map_Kd brass.png\n\n"
                               "newmtl Glass\nNs 96.078431\nKa 0 0 0\nKd 0.64 0.64 0.64\nKs 0.5 0.5 0.5\n"
                               "Tr 0.75\nillum 4\n";
// Fractions times 255, rounded: 0.780392 gives 199. Ns 900 ends at 128, the top of the shininess
// range.
const char* const BrassNumbers = "255 255 255 255 / 199 145 29 255 / 253 240 206 255 / 128 / 0 0 0 255";
const char* const GlassNumbers = "0 0 0 255 / 163 163 163 64 / 128 128 128 255 / 96 / 0 0 0 255";

// Adds loading, choosing and exporting to the started window. Tests judge a material by the bytes
// the save button writes and by the growth of the undo stack, so they cover the way from the input
// to the file.
struct AppImport : AppFixture {
    MaterialActions& actions() { return *form->Actions; }

    // Saves through the real button and file dialog and returns the bytes written. Each call uses
    // a new file name, so the dialog does not meet an earlier export and an old file cannot be
    // mistaken for a new one. If nothing was written the result is "<missing>", which matches no
    // expected file.
    QByteArray Exported()
    {
        const QString target = folder.filePath(QStringLiteral("export-%1.txt").arg(++exports));
        WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
        return ReadAll(target);
    }

    // A failed write is recorded by the ASSERT in WriteFile, but that leaves only WriteFile: the
    // path is returned all the same and the test goes on.
    QString Written(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

    // Waits for a load under way (the file is read on a worker thread) to
    // have been applied or refused.
    void WaitForLoad()
    {
        // qWaitFor processes events while it waits, which also lets the poll timer of WithChoice
        // tick during a load. After 10 seconds the failure is recorded and the test continues.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !actions().FileLoading->isRunning(); }, 10000))
            << "the load did not end";
    }

    // Comes back once the load has ended, so callers can check the result on the next line. With
    // several materials in the file it has to be called inside WithChoice, or nobody answers the
    // dialog.
    void Load(const QString& path)
    {
        Dispatch([&] { actions().loadFile(path); });
        WaitForLoad();
    }

    // Runs Action while Answer drives the choice dialog it brings up.
    void WithChoice(const std::function<void()>& Action, const std::function<void(MaterialChoiceDialog&)>& Answer)
    {
        // A timer looks every 10 ms for a visible choice dialog among the modal windows, since
        // Action does not return while the dialog waits for its answer.
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<MaterialChoiceDialog*>(QApplication::activeModalWidget());
            if (!answered && dialog && dialog->isVisible()) {
                // Set before the answer is queued, so that a later tick finding the same dialog
                // still open does not answer it twice.
                answered = true;
                // Answer runs in a turn of the event loop of its own, outside the poll's handler.
                // Naming the dialog as context drops the call if the dialog is destroyed first.
                QTimer::singleShot(0, dialog, [&Answer, dialog] { Answer(*dialog); });
            }
        });
        poll.start();
        // Action has to process events itself, as the wait in Load does, or the poll never ticks.
        // The check below follows directly on its return, so the dialog must have come up by then.
        Action();
        EXPECT_TRUE(answered) << "no choice dialog came up";
    }

    // count() includes steps that were undone, so tests compare it before and after an action
    // instead of relying on a fixed number.
    int Steps() { return actions().Undo->stack()->count(); }

    // Numbers the export files; it starts again at 0 with each test, which also has a folder of
    // its own.
    int exports = 0;
};

} // namespace

// The cases load one after another into the same window. A value the text leaves out must come
// from the defaults and not from the material before: the first case leaves a white specular, and
// the second expects black.
TEST_F(AppImport, FilesOfOtherProgramsLoadAsTheirNumbers)
{
    Start();
    // Colour fractions are scaled by 255 and rounded, so 0.75164 gives 192. In the C and .mtl
    // cases a missing ambient is 51 (0.2) and a missing diffuse 204 (0.8), OpenGL's own defaults.
    // The three.js colours are packed as 0xRRGGBB: 16711680 is 0xff0000, 1118481 is 0x111111 or 17
    // each, and 0x2194ce splits into 33, 148 and 206.
    const struct {
        const char* name;
        QByteArray text;
        const char* numbers;
    } cases[] = {
        {"tutorial.c",
         "/* The red book's sphere */\nGLfloat mat_specular[] = { 1.0, 1.0, 1.0, 1.0 };\n"
         "GLfloat mat_shininess[] = { 50.0 };\n"
         "glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);\nglMaterialfv(GL_FRONT, GL_SHININESS, mat_shininess);\n",
         "51 51 51 255 / 204 204 204 255 / 255 255 255 255 / 50 / 0 0 0 255"},
        {"both-faces.cpp",
         "static const GLfloat gold[] = {0.75164f, 0.60648f, 0.22648f, 1.0f};\n"
         "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, gold);\n"
         "glMaterialfv(GL_BACK, GL_EMISSION, gold); // back faces only: skipped\n"
         "glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 51);\n",
         "192 155 58 255 / 192 155 58 255 / 0 0 0 255 / 51 / 0 0 0 255"},
        {"single.mtl", "newmtl Plain\r\nKd 0.5 0.25 1\r\nKs 1 1 1\r\nNs 10\r\nd 0.5\r\n",
         "51 51 51 255 / 128 64 255 128 / 255 255 255 255 / 10 / 0 0 0 255"},
        {"phong.json",
         R"({"metadata":{"version":4.6,"type":"Material","generator":"Material.toJSON"},"type":"MeshPhongMaterial",)"
         R"("color":16711680,"emissive":0,"specular":1118481,"shininess":30})",
         "255 0 0 255 / 255 0 0 255 / 17 17 17 255 / 30 / 0 0 0 255"},
        {"scene.js", "const m = new THREE.MeshPhongMaterial({ color: 0x2194ce, emissive: 0x000011, shininess: 5 });",
         "33 148 206 255 / 33 148 206 255 / 17 17 17 255 / 5 / 0 0 17 255"},
        {"continued.c", "glMaterialf(GL_FRONT, \\\n            GL_SHININESS, 50.0f);\n",
         "51 51 51 255 / 204 204 204 255 / 0 0 0 255 / 50 / 0 0 0 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = Steps();
        Load(Written(QString::fromLatin1(c.name), c.text));
        EXPECT_EQ(Exported(), FileOf(QString::fromLatin1(c.numbers)));
        // A load is one undo step, however many values it changes, and the export in between adds
        // none.
        EXPECT_EQ(Steps(), steps + 1);
    }
    // Checked once for all the cases: none of them brought up a message, not even the one with a
    // skipped call for back faces.
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppImport, TheLoadDialogOffersOtherProgramsFiles)
{
    Start();
    const QString path = Written("red.mtl", "newmtl red\nKd 1 0 0\n");
    QStringList filters;
    // The filters are copied while the dialog is open, before the accept that ends it.
    WithFileDialog([&] { actions().LoadAction->trigger(); },
                   [&](QFileDialog& d) {
                       filters = d.nameFilters();
                       TypeAndAccept(d, path);
                   });
    // Accepting the dialog only starts the load; the file is still being read on the worker when
    // the click returns.
    WaitForLoad();
    // Fatal, because the lines below index the list up to 2.
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[1].contains(QLatin1String("*.mtl")) && filters[1].contains(QLatin1String("*.json")) &&
                filters[1].contains(QLatin1String("*.c")))
        << filters[1].toStdString();
    EXPECT_EQ(filters[2], QStringLiteral("All files (*)"));
    // Only Kd is in the file. The alpha stays 255 without a d or Tr line, and the shininess is 0
    // without Ns.
    EXPECT_EQ(Exported(), FileOf("51 51 51 255 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 0 255"));
}

// The first glMaterialfv call is valid by itself, but the undeclared array in the second refuses
// the whole text: the diffuse red must not show in the export, and no undo step may appear.
TEST_F(AppImport, BadSourceIsRefusedWholeAndNamesWhatIsMissing)
{
    Start();
    const QString path = Written("broken.c", "GLfloat mat_diffuse[] = {1, 0, 0, 1};\n"
                                             "glMaterialfv(GL_FRONT, GL_DIFFUSE, mat_diffuse);\n"
                                             "glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);\n");
    const int steps = Steps();
    Load(path);
    EXPECT_EQ(
        watcher->Texts,
        QStringList({ErrorDisplayText(QStringLiteral("Material file ") + path +
                                      ", line 3: glMaterialfv uses mat_specular, which is not declared in the text")}));
    EXPECT_EQ(Exported(), StartFile);
    EXPECT_EQ(Steps(), steps);
}

// Goes through the dialog by keys alone. The file is then loaded again to cancel the choice, which
// must leave the Glass taken the first time.
TEST_F(AppImport, SeveralMaterialsAskWhichOneByKeyboard)
{
    Start();
    const QString path = Written("scene.mtl", BlenderMtl);
    QStringList items;
    QString listName;
    // Load returns only after the dialog was answered, so items and listName are filled when they
    // are compared.
    WithChoice([&] { Load(path); },
               [&](MaterialChoiceDialog& d) {
                   for (int i = 0; i < d.list->count(); ++i)
                       items << d.list->item(i)->text();
                   // The name a screen reader announces for the list, asked for through Qt's
                   // accessibility interface.
                   listName = QAccessible::queryAccessibleInterface(d.list)->text(QAccessible::Name);
                   // One step down reaches Glass only because the list opens with its first row
                   // current.
                   QTest::keyClick(d.list, Qt::Key_Down);
                   QTest::keyClick(d.list, Qt::Key_Return);
               });
    EXPECT_EQ(items, QStringList({"Brass", "Glass"}));
    EXPECT_EQ(listName, QStringLiteral("Materials"));
    EXPECT_EQ(Exported(), FileOf(GlassNumbers));

    // Escape takes nothing: no step, no change.
    const int steps = Steps();
    WithChoice([&] { Load(path); }, [&](MaterialChoiceDialog& d) { QTest::keyClick(d.list, Qt::Key_Escape); });
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Exported(), FileOf(GlassNumbers));
    // Neither the chosen Glass nor the cancelled load has anything to report; the texture map and
    // high Ns of Brass are not mentioned when Brass is not taken.
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppImport, ClampedValuesAreNamedAfterTheMaterialIsApplied)
{
    QString shininessWhenShown;
    // The probe runs while the message is open and notes what the label shows at that moment. Read
    // after the load, the label would not tell whether the material or the message came first.
    Start(true, [&] { shininessWhenShown = form->Label26->text(); });
    const QString path = Written("scene.mtl", BlenderMtl);
    // Return takes the first, which has Ns 900.
    WithChoice([&] { Load(path); }, [&](MaterialChoiceDialog& d) { QTest::keyClick(d.list, Qt::Key_Return); });
    // Both remarks arrive in one message, the ignored texture before the clamped value, separated
    // by an empty line.
    EXPECT_EQ(watcher->Texts,
              QStringList({QStringLiteral("Texture maps are not read: map_Kd brass.png (line 13).\n\n"
                                          "Values outside the sliders' range were set to the nearest end:\n"
                                          "Ns: 900 \u2192 128")}));
    EXPECT_EQ(watcher->Icons, 0); // information, not an error
    EXPECT_EQ(shininessWhenShown, QStringLiteral("128"));
    EXPECT_EQ(Exported(), FileOf(BrassNumbers));
}

// What the load could not take, or took another way, is said after it, in
// the message that lists the clamped values; and a text refused says what it
// found instead of the values.
TEST_F(AppImport, TheMessageAfterTheLoadSaysWhatWasIgnoredOrClamped)
{
    Start();
    // In big.c the integers are scaled so that 2147483647 is full intensity, hence the red of 255
    // after clamping. In glass.mtl Tr 1 gives alpha 0. In edited.mtl Ka 0.20392157 is still the 52
    // of the comment line, so the ambient keeps the stored alpha of 200, while the changed Kd
    // overrides the stored diffuse.
    const struct {
        const char* name;
        QByteArray text;
        const char* numbers; // nullptr: refused
        QString message;
    } cases[] = {
        {"big.c", "GLint s[] = {99999999999, 0, 0, 2147483647};\nglMaterialiv(GL_FRONT, GL_SPECULAR, s);\n",
         "51 51 51 255 / 204 204 204 255 / 255 0 0 255 / 0 / 0 0 0 255",
         "Values outside the sliders' range were set to the nearest end:\nGL_SPECULAR red: 99999999999 \u2192 "
         "2147483647"},
        {"glass.mtl", "newmtl glass\nKd 0.5 0.5 0.5\nTr 1\n",
         "51 51 51 255 / 128 128 128 0 / 0 0 0 255 / 0 / 0 0 0 255",
         "Tr 1 on line 3 makes the body invisible: Tr is the transparency, so the diffuse alpha is 0 (some programs "
         "write Tr 1 for opaque; d 1 says opaque for every program)."},
        {"edited.mtl",
         "# material: 52 52 52 200 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\nnewmtl material\n"
         "Ka 0.20392157 0.20392157 0.20392157\nKd 1 0 0\nKs 0.0 0.0 0.0\nKe 0.0 0.0 0.0\nNs 0\nd 1.0\n",
         "52 52 52 200 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 0 255",
         "The exact numbers stored in the file (its first comment line) were not used for the diffuse: the file's "
         "own values there differ from them, so it was changed after it was written, and its own values were "
         "loaded."},
        {"later.js", "const m = new THREE.MeshLambertMaterial({ color: 0xff0000 });\nm.color.setHex(0x00ff00);\n",
         "255 0 0 255 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 0 255", "Later assignments are not read: m.color (line 2)."},
        {"teapots.c",
         "void renderTeapot(GLfloat ambr)\n{\n   GLfloat mat[4];\n   mat[0] = ambr;\n"
         "   glMaterialfv(GL_FRONT, GL_AMBIENT, mat);\n}\n",
         nullptr, "line 5: glMaterialfv: mat is set at run time, not in the text"},
        {"macro.c", "#define AMBIENT GL_AMBIENT\nGLfloat c[] = {1, 1, 1, 1};\nglMaterialfv(GL_FRONT, AMBIENT, c);\n",
         nullptr, "line 3: glMaterialfv: AMBIENT comes from a macro (line 1), which is not expanded"},
    };
    // The file expected next. A refused text leaves it alone, so teapots.c and macro.c must both
    // still export the red of later.js.
    QByteArray last = StartFile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The watcher gathers texts for the whole test; without clearing, a case would also see
        // the messages of those before it.
        watcher->Texts.clear();
        const QString path = Written(QString::fromLatin1(c.name), c.text);
        Load(path);
        if (c.numbers) {
            EXPECT_EQ(watcher->Texts, QStringList({c.message}));
            last = FileOf(QString::fromLatin1(c.numbers));
        } else {
            // A refusal is worded as an error with the file's path in front, whereas the remarks
            // after a successful load stand alone.
            EXPECT_EQ(watcher->Texts, QStringList({ErrorDisplayText("Material file " + path + ", " + c.message)}));
        }
        EXPECT_EQ(Exported(), last);
    }
}

// A three.js scene's materials are offered, the dialog saying how each kind
// was converted and what was left out; two of one name show their lines.
TEST_F(AppImport, SeveralThreeJsMaterialsAreOffered)
{
    Start();
    const QString path = Written("scene.json", R"({
  "metadata": {"version": 4.6, "type": "Object", "generator": "Object3D.toJSON"},
  "materials": [
    {"uuid": "m1", "type": "MeshPhongMaterial", "name": "tile", "color": 16711680},
    {"uuid": "m2", "type": "MeshStandardMaterial", "name": "floor"},
    {"uuid": "m3", "type": "MeshBasicMaterial", "name": "tile", "color": 255}
  ],
  "object": {"uuid": "o1", "type": "Scene"}
})");
    QStringList items;
    QString about;
    WithChoice([&] { Load(path); },
               [&](MaterialChoiceDialog& d) {
                   for (int i = 0; i < d.list->count(); ++i)
                       items << d.list->item(i)->text();
                   // A label that is hidden counts as empty, so text set but not shown fails the
                   // comparison.
                   about = d.aboutLabel->isVisible() ? d.aboutLabel->text() : QString();
                   // Row 1 is the MeshBasicMaterial: the standard material between the two is not
                   // offered and takes up no row.
                   d.list->setCurrentRow(1);
                   QTest::keyClick(d.list, Qt::Key_Return);
               });
    EXPECT_EQ(items, QStringList({"tile (MeshPhongMaterial, line 4)", "tile (MeshBasicMaterial, line 6)"}));
    const QString leftOut = QStringLiteral("Left out, having no counterpart in OpenGL's fixed-function lighting: "
                                           "MeshStandardMaterial \"floor\" (line 5).");
    EXPECT_EQ(about, QStringLiteral("MeshPhongMaterial: the ambient takes the colour, as three.js lights it.\n"
                                    "MeshBasicMaterial: it is unlit, so its colour is the emission and the ambient, "
                                    "diffuse and specular are black.\n") +
                         leftOut);
    // Colour 255 is 0x0000ff, pure blue. The material is unlit, so the blue goes to the emission
    // and the other colours are black.
    EXPECT_EQ(Exported(), FileOf("0 0 0 255 / 0 0 0 255 / 0 0 0 255 / 0 / 0 0 255 255"));
    // The message after the load repeats only what was left out; how each kind was converted is
    // said in the dialog alone.
    EXPECT_EQ(watcher->Texts, QStringList({leftOut}));
}

TEST_F(AppImport, PasteTakesOtherProgramsTextsAsOneStep)
{
    Start();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // 0x00ff00 fills ambient and diffuse with green. In the C text 0.2, 0.4 and 0.6 become 51, 102
    // and 153, and the colours it does not set take OpenGL's defaults.
    const struct {
        const char* name;
        QString text;
        const char* numbers;
    } cases[] = {
        {"three.js code", "new THREE.MeshLambertMaterial({ color: 0x00ff00 })",
         "0 255 0 255 / 0 255 0 255 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"C", "GLfloat e[] = {0.2f, 0.4f, 0.6f, 1.0f};\nglMaterialfv(GL_FRONT, GL_EMISSION, e);",
         "51 51 51 255 / 204 204 204 255 / 0 0 0 255 / 0 / 51 102 153 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.setText(c.text);
        // The entry's state is checked with the menu open; the paste itself is triggered once the
        // menu has closed, so the file dialog of the export gets the keyboard.
        WithMenuOpen([&] { EXPECT_TRUE(actions().PasteAction->isEnabled()); });
        const int steps = Steps();
        actions().PasteAction->trigger();
        EXPECT_EQ(Exported(), FileOf(QString::fromLatin1(c.numbers)));
        EXPECT_EQ(Steps(), steps + 1);
    }
    // Several materials ask here too.
    clipboard.setText(QString::fromLatin1(BlenderMtl));
    // The clipboard holds the same text as the scene.mtl of the other tests, so row 1 is Glass
    // here too.
    WithChoice([&] { actions().PasteAction->trigger(); },
               [&](MaterialChoiceDialog& d) {
                   d.list->setCurrentRow(1);
                   QTest::keyClick(d.list, Qt::Key_Return);
               });
    EXPECT_EQ(Exported(), FileOf(GlassNumbers));
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppImport, AnyDroppedRegularFileIsReadForWhatItHolds)
{
    Start();
    // Sends the drag and the drop straight to target, without a mouse or the window system, and
    // waits for the load. The result is whether the drag was accepted on entering; the drop is
    // sent in either case.
    auto drop = [&](const QString& file, QObject* target) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so data and the event can live on the stack.
        QCoreApplication::sendEvent(target, &dropped);
        WaitForLoad();
        return enter.isAccepted();
    };
    // Not a file: the reader refuses it, on its worker.
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.mtl"));
    // The drag is accepted although the path is a folder with a material's ending; the refusal
    // comes later, as a message.
    EXPECT_TRUE(drop(folder.filePath("folder.mtl"), form.get()));
    EXPECT_EQ(watcher->Texts, QStringList({ErrorDisplayText("Material file " + folder.filePath("folder.mtl") +
                                                            " cannot be read: it is a folder")}));
    watcher->Texts.clear();
    // Dropped on the 3D view if there is one, where the other drops of this test go to the main
    // window: both have to take files.
    EXPECT_TRUE(
        drop(Written("red.mtl", "newmtl red\nKd 1 0 0\n"), GLWindow ? static_cast<QObject*>(GLWindow) : form.get()));
    EXPECT_EQ(Exported(), FileOf("51 51 51 255 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 0 255"));

    // A file of no format is taken, read, and refused with a message.
    const QString notes = Written("notes", "buy milk\n");
    EXPECT_TRUE(drop(notes, form.get()));
    // Fatal, because the next line reads the first entry. It also shows that the red.mtl drop
    // before it brought up no message.
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(watcher->Texts[0].startsWith(QStringLiteral("Material file ") + notes + ": no material in it"))
        << watcher->Texts[0].toStdString();
    // The refused notes leave the red material of the drop before them.
    EXPECT_EQ(Exported(), FileOf("51 51 51 255 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 0 255"));
}

// glTF through the window: a .glb this program wrote gives its numbers, a
// .gltf another program changed gives the change and says why, a dropped
// one loads, a pasted .gltf text with two materials asks which one.
TEST_F(AppImport, GltfLoadsDropsAndPastesWithItsNotes)
{
    Start();
    MaterialNumbers numbers;
    // Sixteen different values, so that swapped channels or colours show in the export. The order
    // is ambient, diffuse, specular, emission; the shininess is kept apart here but stands before
    // the emission in the file.
    numbers.colours = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    numbers.shininess = 99;
    const TMaterial m = materialOfNumbers(numbers);
    const QString own = QString::fromStdString(materialNumbersText(numbers));
    // Beyond 64 KiB, as glTF assets with their meshes and images are.
    Load(Written("large.gltf", QByteArray::fromStdString(materialGltf(m, "Mine")) + QByteArray(70000, ' ')));
    // JSON allows white space after its last brace, so the 70000 blanks take the file past 65536
    // bytes without changing the material.
    EXPECT_EQ(Exported(), FileOf(own));
    EXPECT_EQ(watcher->Texts, QStringList());
    Load(Written("own.glb", materialGlb(m, "Mine")));
    EXPECT_EQ(Exported(), FileOf(own));
    EXPECT_EQ(watcher->Texts, QStringList());

    QByteArray edited = QByteArray::fromStdString(materialGltf(m, "Mine"));
    // Puts a new roughness in front and hands the old number to a member called unused, so the
    // JSON stays valid whatever that number was. The stored exact numbers are untouched and now
    // disagree with the roughness.
    edited.replace("\"roughnessFactor\": ", "\"roughnessFactor\": 0.5, \"unused\": ");
    Load(Written("edited.gltf", edited));
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(watcher->Texts[0].startsWith(
        "The exact numbers stored in the file (the extras of \"Mine\") were not used for the shininess:"))
        << watcher->Texts[0].toStdString();
    EXPECT_EQ(watcher->Icons, 0); // information, not an error
    // Roughness 0.5 is shininess 6; the rest still reads as the stored
    // numbers give it, which are taken there, the alphas included.
    EXPECT_EQ(Exported(), FileOf("10 20 30 40 / 50 60 70 80 / 90 100 110 120 / 6 / 130 140 150 160"));
    watcher->Texts.clear();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Written("dropped.gltf", QByteArray::fromStdString(materialGltf(m, ""))))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &dropped);
    WaitForLoad();
    // Compared as std::string, which the test framework prints as readable text when the two
    // differ.
    EXPECT_EQ(Exported().toStdString(), FileOf(own).toStdString());

    // Textured leaves out its base colour factor and its roughness, so the expected numbers rest
    // on glTF's defaults for both.
    QGuiApplication::clipboard()->setText(
        R"({"asset": {"version": "2.0"}, "materials": [{"name": "Red", "pbrMetallicRoughness": )"
        R"({"baseColorFactor": [0.8, 0.1, 0.1, 1], "metallicFactor": 0, "roughnessFactor": 0.5}}, )"
        R"({"name": "Textured", "pbrMetallicRoughness": {"metallicFactor": 0, "baseColorTexture": {"index": 0}}}]})");
    QStringList items;
    WithChoice([&] { actions().PasteAction->trigger(); },
               [&](MaterialChoiceDialog& d) {
                   for (int i = 0; i < d.list->count(); ++i)
                       items << d.list->item(i)->text();
                   QTest::keyClick(d.list, Qt::Key_Down);
                   QTest::keyClick(d.list, Qt::Key_Return);
               });
    EXPECT_EQ(items, QStringList({"Red", "Textured"}));
    // The texts were last cleared before the drop, so this also shows that the dropped file raised
    // no message.
    EXPECT_EQ(watcher->Texts, QStringList({"Textures are not read, only the factors: baseColorTexture of "
                                           "\"Textured\" ignored."}));
    // The default base colour is white, hence 255 throughout, and the default roughness of 1 comes
    // out as shininess 0.
    EXPECT_EQ(Exported(), FileOf("255 255 255 255 / 255 255 255 255 / 0 0 0 255 / 0 / 0 0 0 255"));
}
