#include "tests/app/AppFixture.h"

#include <QAction>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUndoStack>
#include <QUuid>

#include <sys/xattr.h>

#include <functional>
#include <string>

#include "controls/Dispatch.h"
#include "controls/KeyCodes.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "formats/GltfExport.h"
#include "formats/MaterialExport.h"
#include "formats/MaterialImport.h"
#include "shaders/LightingShader.h"
#include "tests/support/QtPrinters.h"
#include "workflow/GlslProgramDialog.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialExportActions.h"
#include "workflow/MaterialUndo.h"
#include "workflow/SceneOwner.h"

namespace {

QStringList ExportFilters()
{
    return {"Wavefront material (*.mtl)", "three.js material (*.json)", "C header (*.h)",
            "glTF 2.0 (*.gltf)",          "glTF 2.0 binary (*.glb)",    "GLSL program (*.vert *.frag)"};
}

struct AppExport : AppFixture {
    MaterialActions& actions() { return *form->Actions; }
    MaterialExportActions& exports() { return *form->Actions->Exports; }

    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // With no window manager on the test display, nothing gives the
        // window the keyboard back after a dialog closed.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    // Runs Action while Answer drives the GLSL program dialog it brings up.
    void WithGlslDialog(const std::function<void()>& Action, const std::function<void(GlslProgramDialog&)>& Answer)
    {
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<GlslProgramDialog*>(QApplication::activeModalWidget());
            if (!answered && dialog && dialog->isVisible()) {
                answered = true;
                QTimer::singleShot(0, dialog, [&Answer, dialog] { Answer(*dialog); });
            }
        });
        poll.start();
        Action();
        EXPECT_TRUE(answered) << "no GLSL program dialog came up";
    }

    // Clearing first makes an action that copies nothing return an empty string instead of the
    // text an earlier copy left behind.
    QString Copied(QAction* action)
    {
        QGuiApplication::clipboard()->clear();
        action->trigger();
        return QGuiApplication::clipboard()->text();
    }
};

} // namespace

TEST_F(AppExport, CopyAsEntriesPutEachFormatOnTheClipboard)
{
    Start();
    Preset("Brass")->trigger();
    // Sliders run upside down: position 100 gives 255 - 100 = 155, the diffuse alpha expected in
    // the OpenGL comment below, about 0.61 as a fraction.
    form->TrackBar8->SetPosition(100); // translucent: opacity below 1
    // A reference, so the expected texts are built from the form's material as it is at each
    // comparison.
    const TMaterial& m = form->Material;
    EXPECT_EQ(Copied(exports().copyGlslAction).toStdString(), materialGlslConstants(m));
    EXPECT_EQ(Copied(exports().copyThreeJsAction).toStdString(), materialThreeJsCode(m));
    EXPECT_TRUE(Copied(exports().copyThreeJsAction).contains("transparent: true"));
    // A slider moved off the preset: the material has no preset's name.
    EXPECT_EQ(Copied(exports().copyMtlAction).toStdString(), materialMtl(m, "material"));
    EXPECT_TRUE(Copied(actions().CopyAction).startsWith("/* material: 84 57 7 255 / 199 145 29 155 /"));
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppExport, MtlAndHeaderAreNamedAfterThePresetWhileTheSlidersGiveIt)
{
    Start();
    auto newmtl = [&] {
        const QString mtl = Copied(exports().copyMtlAction);
        return mtl.section(QLatin1Char('\n'), 2, 2); // after the numbers and what MTL cannot hold
    };
    EXPECT_EQ(newmtl(), "newmtl material"); // the start is no preset
    Preset("Black plastic")->trigger();
    EXPECT_EQ(newmtl(), "newmtl Black_plastic");
    const int specular = form->TrackBar9->Position();
    form->TrackBar9->SetPosition(specular - 1);
    EXPECT_EQ(newmtl(), "newmtl material");
    form->TrackBar9->SetPosition(specular);
    EXPECT_EQ(newmtl(), "newmtl Black_plastic");
    Preset("OpenGL defaults")->trigger();
    EXPECT_EQ(newmtl(), "newmtl OpenGL_defaults");
    // Undone back to the start, which the last preset does not give.
    while (actions().UndoAction->isEnabled())
        actions().UndoAction->trigger();
    EXPECT_EQ(newmtl(), "newmtl material");
    actions().RedoAction->trigger(); // Black plastic again
    EXPECT_EQ(newmtl(), "newmtl material");

    // The C header's names too, so that two presets' headers go in one file.
    Preset("Black plastic")->trigger();
    const QString target = folder.filePath(QStringLiteral("plastic.h"));
    WithFileDialog([&] { exports().exportAction->trigger(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
    const QByteArray header = ReadAll(target);
    EXPECT_EQ(header.toStdString(), materialCHeader(form->Material, "Black plastic"));
    EXPECT_TRUE(header.contains("static inline void applyBlackPlastic(void)")) << header.toStdString();
}

TEST_F(AppExport, ExportWritesEachTypeByFilterAndByTypedExtension)
{
    Start();
    Preset("Ruby")->trigger();
    form->TrackBar16->SetPosition(7); // an emission alpha no format but the header carries
    const TMaterial& m = form->Material;
    enum Type { Mtl, Json, Header, Gltf, Glb };
    const struct {
        int filter; // from 1, as the dialog lists them
        const char* typed;
        const char* written;
        Type type;
    } cases[] = {
        {1, "plain", "plain.mtl", Mtl},        {2, "plain", "plain.json", Json},  {3, "plain", "plain.h", Header},
        {1, "typed.json", "typed.json", Json}, {2, "typed.H", "typed.H", Header}, {3, "typed.mtl", "typed.mtl", Mtl},
        {2, "other.txt", "other.txt", Json}, // not a type offered: the filter's
        {4, "plain", "plain.gltf", Gltf},      {5, "plain", "plain.glb", Glb},    {1, "typed.GLB", "typed.GLB", Glb},
        {5, "typed.gltf", "typed.gltf", Gltf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + " by filter " + std::to_string(c.filter));
        const QString target = folder.filePath(QString::fromLatin1(c.typed));
        QString selected;
        WithFileDialog([&] { exports().exportAction->trigger(); },
                       [&](QFileDialog& d) {
                           d.selectNameFilter(d.nameFilters().value(c.filter - 1));
                           selected = d.selectedNameFilter();
                           TypeAndAccept(d, target);
                       });
        EXPECT_EQ(selected, ExportFilters()[c.filter - 1]);
        const QByteArray bytes = ReadAll(folder.filePath(QString::fromLatin1(c.written)));
        switch (c.type) {
        case Mtl:
            EXPECT_EQ(bytes.toStdString(), materialMtl(m, "material"));
            break;
        case Header:
            EXPECT_EQ(bytes.toStdString(), materialCHeader(m));
            break;
        case Gltf: // a slider moved off the preset: "Material"
            EXPECT_EQ(bytes.toStdString(), materialGltf(m, ""));
            break;
        case Glb:
            EXPECT_EQ(bytes, materialGlb(m, ""));
            break;
        case Json: {
            const QString uuid = QJsonDocument::fromJson(bytes).object().value("uuid").toString();
            EXPECT_FALSE(QUuid::fromString(uuid).isNull()) << bytes.toStdString();
            EXPECT_EQ(bytes.toStdString(), materialThreeJsJson(m, uuid.toStdString()));
            break;
        }
        }
    }
    // While the sliders give a preset, the glTF material is named after it.
    Preset("Black plastic")->trigger();
    WithFileDialog([&] { exports().exportAction->trigger(); },
                   [&](QFileDialog& d) { TypeAndAccept(d, folder.filePath("preset.glb")); });
    EXPECT_EQ(ReadAll(folder.filePath("preset.glb")), materialGlb(m, "Black plastic"));
    EXPECT_TRUE(ReadAll(folder.filePath("preset.glb")).contains("\"name\": \"Black plastic\""));
    // Nothing else was written: no name with a second extension.
    QStringList expected{"preset.glb"};
    for (const auto& c : cases)
        expected << QString::fromLatin1(c.written);
    expected.removeDuplicates();
    expected << "Background.bmp";
    expected.sort();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(watcher->Texts, QStringList());
}

// The three parts build on each other: the filter chosen in the second stays selected for the
// third.
TEST_F(AppExport, DialogOffersTheLastNameAndTypeAndTheNameFollowsTheFilter)
{
    Start();
    QString title, start, filter;
    QStringList filters;
    WithFileDialog([&] { Shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); },
                   [&](QFileDialog& d) {
                       // Copied out here and compared after the dialog has closed.
                       title = d.windowTitle();
                       filters = d.nameFilters();
                       start = d.selectedFiles().value(0);
                       filter = d.selectedNameFilter();
                       d.reject();
                   });
    EXPECT_EQ(title, QStringLiteral("Export material"));
    EXPECT_EQ(filters, ExportFilters());
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a usable documents folder the dialog is expected to start in the home folder.
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        documents = QDir::homePath();
    EXPECT_EQ(start, QDir(documents).absoluteFilePath("Material.mtl"));
    EXPECT_EQ(filter, filters.value(0));

    // The offered name, with the three.js filter chosen: the name's extension
    // follows the filter, and so does the type.
    exports().exportDialog->SetFileName(folder.filePath("Offered.mtl"));
    WithFileDialog([&] { exports().exportAction->trigger(); },
                   [&](QFileDialog& d) {
                       d.selectNameFilter(filters.value(1));
                       // accept() is protected in QFileDialog, so it is invoked by name. Nothing
                       // is typed: the offered name itself is accepted.
                       QMetaObject::invokeMethod(&d, "accept");
                   });
    EXPECT_TRUE(ReadAll(folder.filePath("Offered.json")).startsWith("{\n  \"metadata\""));
    EXPECT_FALSE(QFile::exists(folder.filePath("Offered.mtl")));

    // Next time: the same name and filter again, the extension added included.
    WithFileDialog([&] { exports().exportAction->trigger(); },
                   [&](QFileDialog& d) { TypeAndAccept(d, folder.filePath("again")); });
    WithFileDialog([&] { exports().exportAction->trigger(); },
                   [&](QFileDialog& d) {
                       start = d.selectedFiles().value(0);
                       filter = d.selectedNameFilter();
                       d.reject();
                   });
    // "again" was typed without an extension while the three.js filter was still selected, hence
    // ".json".
    EXPECT_EQ(start, folder.filePath("again.json"));
    EXPECT_EQ(filter, filters.value(1));
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(AppExport, ExportReleasesHeldKeysAndReportsAFailedSave)
{
    Start();
    TForm1& f = *form;
    // W held while the dialog opens and is cancelled: W comes up with it, and
    // nothing is written.
    QTest::keyPress(f.windowHandle(), Qt::Key_W);
    // Makes sure the key had registered; otherwise the check after the dialog would pass without
    // proving anything.
    ASSERT_TRUE(f.KeyDown[VK_W]);
    exports().exportDialog->SetFileName(folder.filePath("cancelled.mtl"));
    WithFileDialog([&] { Shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); },
                   [&](QFileDialog& d) { d.reject(); });
    // The test sends no key release, so the program itself must have cleared W.
    EXPECT_FALSE(f.KeyDown[VK_W]);
    EXPECT_FALSE(QFile::exists(folder.filePath("cancelled.mtl")));

    // A place that cannot take the file: one error box, saved as the save
    // button's file is.
    const QString bad = folder.filePath("no-such-folder/material.h");
    WithFileDialog([&] { exports().exportAction->trigger(); }, [&](QFileDialog& d) { TypeAndAccept(d, bad); });
    // Comparing the whole list also catches a second box, or one left over from the cancelled
    // export.
    EXPECT_EQ(watcher->Texts,
              QStringList({ErrorDisplayText("Cannot create file " + bad + ": No such file or directory")}));
}

namespace {

// A file's ACL and user attribute, as the saves must keep them.
std::string AttributeOf(const QString& path, const char* name)
{
    char value[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? std::string("<none>") : std::string(value, std::size_t(size));
}

bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// Every kind of save over a file with an access ACL (user 1 may write, the
// group only read) and a user attribute: the saved file keeps both, as
// setfacl and setfattr left them.
TEST_F(AppExport, EverySaveKeepsTheFilesAclAndAttributes)
{
    Start();
    const QString probe = folder.filePath("probe");
    QFile(probe).open(QIODevice::WriteOnly);
    if (!RunTool("setfacl", {"-m", "u:1:rw", probe}) || !RunTool("setfattr", {"-n", "user.note", "-v", "kept", probe}))
        GTEST_SKIP() << "the test folder's file system has no ACLs or user attributes";
    QFile::remove(probe);
    const struct {
        const char* what;
        QString name;
        std::function<void()> save;
    } saves[] = {
        {"material", "Material.txt", [&] { form->Button1->click(); }},
        {"export", "material.mtl", [&] { exports().exportAction->trigger(); }},
        {"image", "view.png", [&] { actions().SaveImageAction->trigger(); }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        const QString target = folder.filePath(save.name);
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        ASSERT_TRUE(RunTool("setfacl", {"-m", "u:1:rw,g::r", target}));
        ASSERT_TRUE(RunTool("setfattr", {"-n", "user.note", "-v", "kept", target}));
        const std::string acl = AttributeOf(target, "system.posix_acl_access");
        ASSERT_NE(acl, "<none>");
        WithFileDialog(save.save, [&](QFileDialog& d) { TypeAndAccept(d, target); });
        EXPECT_NE(ReadAll(target), QByteArray("old")) << "not saved";
        EXPECT_EQ(AttributeOf(target, "system.posix_acl_access"), acl);
        EXPECT_EQ(AttributeOf(target, "user.note"), "kept");
    }
    EXPECT_EQ(watcher->Texts, QStringList());
}

// name.vert, name.frag or the type chosen: the dialog asks dialect and
// lighting (the first of each chosen, Return takes them) and both stages are
// written side by side; each reads back to the same sliders.
TEST_F(AppExport, GlslProgramIsWrittenAsTwoStagesAfterTheDialog)
{
    Start();
    Preset("Pearl")->trigger();
    form->TrackBar8->SetPosition(60); // a translucent diffuse
    const TMaterial m = form->Material;
    const MaterialNumbers numbers = materialNumbers(m);
    const struct {
        const char* typed;
        bool byFilter;
        int dialect; // the radio buttons pressed, -1 for those chosen at first
        int rate;
        const char* base;
    } cases[] = {
        {"first.vert", false, -1, -1, "first"},
        {"second.FRAG", false, 2, 1, "second"},
        {"third", true, 3, 0, "third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString title;
        bool firstChosen = false;
        WithGlslDialog(
            [&] {
                WithFileDialog([&] { exports().exportAction->trigger(); },
                               [&](QFileDialog& d) {
                                   if (c.byFilter)
                                       d.selectNameFilter(ExportFilters()[5]);
                                   TypeAndAccept(d, folder.filePath(QString::fromLatin1(c.typed)));
                               });
            },
            [&](GlslProgramDialog& d) {
                title = d.windowTitle();
                firstChosen = d.dialectButtons[0]->isChecked() && d.rateButtons[0]->isChecked();
                if (c.dialect >= 0)
                    d.dialectButtons[c.dialect]->click();
                if (c.rate >= 0)
                    d.rateButtons[c.rate]->click();
                QTest::keyClick(&d, Qt::Key_Return);
            });
        EXPECT_EQ(title, "GLSL program") << watcher->Texts.join("\n").toStdString();
        EXPECT_TRUE(firstChosen);
        const GlslProgram expected =
            lightingProgram(m, LightSettings{}, GlslDialect(std::max(c.dialect, 0)), LightingRate(std::max(c.rate, 0)));
        const QString base = folder.filePath(QString::fromLatin1(c.base));
        const QByteArray vertex = ReadAll(base + ".vert");
        const QByteArray fragment = ReadAll(base + ".frag");
        EXPECT_EQ(vertex.toStdString(), expected.vertex);
        EXPECT_EQ(fragment.toStdString(), expected.fragment);
        for (const QByteArray& stage : {vertex, fragment}) {
            const auto read = importMaterials(stage, QStringLiteral("stage"));
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read.front().numbers, numbers);
        }
    }
    // Escape in the dialog writes nothing.
    WithGlslDialog(
        [&] {
            WithFileDialog([&] { exports().exportAction->trigger(); },
                           [&](QFileDialog& d) { TypeAndAccept(d, folder.filePath("cancelled.vert")); });
        },
        [&](GlslProgramDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(QFile::exists(folder.filePath("cancelled.vert")));
    EXPECT_FALSE(QFile::exists(folder.filePath("cancelled.frag")));
    EXPECT_EQ(watcher->Texts, QStringList());
}

// The copied lighting function pastes back to the same sliders; so does
// every exported stage, loaded as a file.
TEST_F(AppExport, CopiedLightingFunctionPastesBack)
{
    Start();
    Preset("Jade")->trigger();
    form->TrackBar16->SetPosition(40);
    const TMaterial m = form->Material;
    const QString copied = Copied(exports().copyLightingAction);
    EXPECT_EQ(copied.toStdString(), lightingFunction(m, LightSettings{}));
    Preset("Brass")->trigger();
    ASSERT_NE(materialNumbers(form->Material), materialNumbers(m));
    QGuiApplication::clipboard()->setText(copied);
    form->Actions->PasteAction->trigger();
    EXPECT_EQ(materialNumbers(form->Material), materialNumbers(m));

    // The scene's light, a lamp on the bodies written in eye space.
    Scene next = form->CurrentScene->scene();
    next.light.position = {0.0f, 3.0f, 1.0f, 1.0f};
    next.light.movesWithBodies = true;
    form->CurrentScene->change(next, QStringLiteral("light"));
    EXPECT_EQ(Copied(exports().copyLightingAction).toStdString(),
              lightingFunction(form->Material, lightInEyeSpace(next.light, startCamera())));
    EXPECT_EQ(watcher->Texts, QStringList());
}
