#include "controls/TSaveDialog.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// What the open dialog showed.
struct Seen {
    QString title;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString directory;
    QString typedName;
    QString defaultSuffix;
    bool confirmsOverwrite = true;
    bool savesFiles = false;
};

// Runs Execute while Action works on the file dialog once it is up. Any
// other modal window that comes up (an overwrite question) is recorded and
// closed, and so is a dialog left open, so a fault fails instead of hanging.
bool executeWith(TSaveDialog& dialog, const std::function<void(QFileDialog&)>& action,
                 QStringList* unexpected = nullptr)
{
    bool reached = false;
    QStringList others;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        if (!reached) {
            if (fileDialog && fileDialog->isVisible()) {
                reached = true;
                // Queued, so that this timer keeps watching while the action
                // runs, also inside a nested box it opens.
                QTimer::singleShot(0, fileDialog, [&action, fileDialog] { action(*fileDialog); });
            }
            return;
        }
        if (modal && !fileDialog) {
            others << QString::fromLatin1(modal->metaObject()->className());
            if (auto* box = qobject_cast<QDialog*>(modal))
                box->reject();
        }
    });
    poll.start();
    QTimer watchdog;
    watchdog.setInterval(20000);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the dialog was still open";
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    watchdog.start();

    const bool result = dialog.Execute();
    EXPECT_TRUE(reached) << "no file dialog came up";
    if (unexpected)
        *unexpected = others;
    return result;
}

QLineEdit* fileNameEdit(QFileDialog& fileDialog)
{
    auto* edit = fileDialog.findChild<QLineEdit*>("fileNameEdit");
    if (!edit)
        ADD_FAILURE() << "no widget dialog: the desktop's own dialog is in use";
    return edit;
}

Seen look(QFileDialog& fileDialog)
{
    Seen seen;
    seen.title = fileDialog.windowTitle();
    seen.nameFilters = fileDialog.nameFilters();
    seen.selectedNameFilter = fileDialog.selectedNameFilter();
    seen.directory = fileDialog.directory().absolutePath();
    if (QLineEdit* edit = fileNameEdit(fileDialog))
        seen.typedName = edit->text();
    seen.defaultSuffix = fileDialog.defaultSuffix();
    seen.confirmsOverwrite = !fileDialog.testOption(QFileDialog::DontConfirmOverwrite);
    seen.savesFiles = fileDialog.acceptMode() == QFileDialog::AcceptSave;
    return seen;
}

// Types Name and presses Save, as a user would.
void typeAndSave(QFileDialog& fileDialog, const QString& name)
{
    QLineEdit* edit = fileNameEdit(fileDialog);
    auto* buttons = fileDialog.findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (!edit || !save) {
        ADD_FAILURE() << "no file name field or Save button";
        fileDialog.reject();
        return;
    }
    edit->setText(name);
    EXPECT_TRUE(save->isEnabled());
    save->click();
}

// Points the documents folder at a folder of the test's own through the
// desktop's user-dirs file.
class SaveDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        documents = root.filePath("Documents");
        ASSERT_TRUE(QDir().mkpath(documents));
        pointDocumentsAt(documents);
        dialog.SetTitle("Save material parameters");
        dialog.SetFilter("Text file (*.txt)|*.txt");
        dialog.SetDefaultExt("txt");
        dialog.SetFileName(TSaveDialog::DocumentsFilePath("Material.txt"));
    }

    void TearDown() override
    {
        if (savedConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }

    void pointDocumentsAt(const QString& folder)
    {
        const QString config = root.filePath("config");
        ASSERT_TRUE(QDir().mkpath(config));
        QFile dirs(config + "/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(folder) + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }

    QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir root;
    QString documents;
    QWidget window;
    TSaveDialog dialog{&window};
};

} // namespace

TEST(SaveDialogFilter, EntriesAsTheDialogShowsThem)
{
    QWidget window;
    TSaveDialog dialog(&window);
    struct Case {
        const char* filter;
        QStringList shown;
    };
    const Case cases[] = {
        {"Text file (*.txt)|*.txt", {"Text file (*.txt)"}},
        {"Text file|*.txt", {"Text file (*.txt)"}},
        {"Logs|*.log;*.txt|All|*", {"Logs (*.log *.txt)", "All (*)"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        dialog.SetFilter(c.filter);
        EXPECT_EQ(dialog.NameFilters(), c.shown);
    }
}

TEST_F(SaveDialog, InitialNameIsInTheDocumentsFolder)
{
    EXPECT_EQ(dialog.FileName(), documents + "/Material.txt");

    // No documents folder on disk: the home folder stands in.
    pointDocumentsAt(root.filePath("Gone"));
    EXPECT_EQ(TSaveDialog::DocumentsFilePath("Material.txt"), QDir::homePath() + "/Material.txt");
}

TEST_F(SaveDialog, OpensWithItsSettingsAndCancelKeepsTheName)
{
    Seen seen;
    const bool confirmed = executeWith(dialog, [&](QFileDialog& fileDialog) {
        seen = look(fileDialog);
        fileDialog.reject();
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(seen.title, "Save material parameters");
    EXPECT_EQ(seen.nameFilters, QStringList{"Text file (*.txt)"});
    EXPECT_EQ(seen.selectedNameFilter, "Text file (*.txt)");
    EXPECT_EQ(seen.directory, documents);
    EXPECT_EQ(seen.typedName, "Material.txt");
    EXPECT_EQ(seen.defaultSuffix, "txt");
    EXPECT_FALSE(seen.confirmsOverwrite);
    EXPECT_TRUE(seen.savesFiles);
    EXPECT_EQ(dialog.FileName(), documents + "/Material.txt");
}

// The chosen name is kept and offered by the next Execute.
TEST_F(SaveDialog, ConfirmStoresTheNameWithTheDefaultExtension)
{
    ASSERT_TRUE(QDir().mkpath(root.filePath("Other")));
    struct Case {
        QString typed;
        QString chosen;
        QString offeredFolder;
        QString offeredName;
    };
    const Case cases[] = {
        {"Result", documents + "/Result.txt", documents, "Result.txt"},
        {"Result.dat", documents + "/Result.dat", documents, "Result.dat"},
        {root.filePath("Other/Copy"), root.filePath("Other/Copy.txt"), root.filePath("Other"), "Copy.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialog.SetFileName(documents + "/Material.txt");
        EXPECT_TRUE(executeWith(dialog, [&](QFileDialog& fileDialog) { typeAndSave(fileDialog, c.typed); }));
        EXPECT_EQ(dialog.FileName(), c.chosen);

        Seen next;
        EXPECT_FALSE(executeWith(dialog, [&](QFileDialog& fileDialog) {
            next = look(fileDialog);
            fileDialog.reject();
        }));
        EXPECT_EQ(next.directory, c.offeredFolder);
        EXPECT_EQ(next.typedName, c.offeredName);
        EXPECT_EQ(dialog.FileName(), c.chosen);
    }
}

// What the dialog shows after its Save was pressed is not what was chosen:
// its field can still change on the way out.
TEST_F(SaveDialog, TheNameIsTheOneConfirmed)
{
    EXPECT_TRUE(executeWith(dialog, [&](QFileDialog& fileDialog) {
        QLineEdit* edit = fileNameEdit(fileDialog);
        ASSERT_NE(edit, nullptr);
        // Changed as the dialog closes, before Execute reads it.
        QObject::connect(
            &fileDialog, &QDialog::accepted, edit, [edit] { edit->setText("Later.txt"); }, Qt::SingleShotConnection);
        typeAndSave(fileDialog, "Chosen");
    }));
    EXPECT_EQ(dialog.FileName(), documents + "/Chosen.txt");
}

// The dialog selects the file it was opened on once its folder is read; on a
// busy machine that row can stand selected beside a name typed since. What
// the field says is what is saved.
TEST_F(SaveDialog, ARowTheDialogSelectedItselfDoesNotWinOverTheTypedName)
{
    const QString old = documents + "/Old.txt";
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\r\n");
    }
    dialog.SetFileName(old);
    EXPECT_TRUE(executeWith(dialog, [&](QFileDialog& fileDialog) {
        auto* list = fileDialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        // The folder read and the old file's row selected, as the dialog does.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->selectionModel()->hasSelection(); }, 5000));
        QLineEdit* edit = fileNameEdit(fileDialog);
        ASSERT_NE(edit, nullptr);
        // The typing came first: the field holds the new name, the row stays.
        const QSignalBlocker quiet(edit);
        edit->setText(QStringLiteral("New.txt"));
        QMetaObject::invokeMethod(&fileDialog, "accept");
    }));
    EXPECT_EQ(dialog.FileName(), documents + "/New.txt");
}

TEST_F(SaveDialog, ExistingFileIsChosenWithoutAQuestion)
{
    const QString existing = documents + "/Existing.txt";
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\r\n");
    }
    QStringList unexpected;
    EXPECT_TRUE(executeWith(
        dialog, [&](QFileDialog& fileDialog) { typeAndSave(fileDialog, "Existing"); }, &unexpected));
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    EXPECT_EQ(dialog.FileName(), existing);
}

// Start-up makes no file dialog; the first Execute makes the one that every
// later Execute shows again.
TEST_F(SaveDialog, FileDialogIsMadeOnFirstUseAndKept)
{
    EXPECT_TRUE(window.findChildren<QFileDialog*>().isEmpty());
    // Guarded, so a dialog made anew at the same address does not pass.
    QPointer<QFileDialog> shown[2];
    for (QPointer<QFileDialog>& fileDialog : shown) {
        EXPECT_FALSE(executeWith(dialog, [&](QFileDialog& open) {
            fileDialog = &open;
            open.reject();
        }));
    }
    EXPECT_NE(shown[0], nullptr);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(window.findChildren<QFileDialog*>().size(), 1);
}

// The start of an existing file's name, typed, opens the completion list;
// it goes with the dialog instead of staying over the window, where it would
// take the next click.
TEST_F(SaveDialog, CompletionListClosesWithTheDialog)
{
    const QString existing = documents + "/Existing.txt";
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QCompleter* completer = nullptr;
    bool listShown = false;
    EXPECT_TRUE(executeWith(dialog, [&](QFileDialog& fileDialog) {
        QLineEdit* edit = fileNameEdit(fileDialog);
        completer = edit ? edit->completer() : nullptr;
        if (!completer) {
            ADD_FAILURE() << "no completer on the file name field";
            fileDialog.reject();
            return;
        }
        edit->clear();
        QTest::keyClicks(edit, "Exist");
        // The folder is read in the background; the list comes with it.
        listShown = QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 10000);
        typeAndSave(fileDialog, "Existing");
    }));
    EXPECT_TRUE(listShown);
    ASSERT_NE(completer, nullptr);
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(dialog.FileName(), existing);
}

// Closed, the dialog follows no folder (its list does not change while files
// come and go there); opened again, it shows the folder as it is then, and
// follows it again while open.
TEST_F(SaveDialog, FoldersAreFollowedOnlyWhileTheDialogIsOpen)
{
    QFileSystemModel* files = nullptr;
    auto rows = [&] { return files->rowCount(files->index(documents)); };
    auto create = [&](const QString& name) {
        QFile file(documents + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    int whileOpen = -1;
    EXPECT_FALSE(executeWith(dialog, [&](QFileDialog& open) {
        files = open.findChild<QFileSystemModel*>();
        if (files) {
            // Read in the background; one file comes while it is open.
            QTest::qWaitFor(
                [&] {
                    return files->rowCount(files->index(documents)) == 0 &&
                           !files->canFetchMore(files->index(documents));
                },
                2000);
            create("WhileOpen.txt");
            QTest::qWaitFor([&] { return rows() == 1; }, 10000);
            whileOpen = rows();
        }
        open.reject();
    }));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(whileOpen, 1);

    create("WhileClosed.txt");
    // Long enough for a watcher to have told the list (it takes well under
    // a second on an idle machine); the list must stay as it was.
    QTest::qWait(1500);
    EXPECT_EQ(rows(), 1);

    int reopened = -1, followed = -1;
    EXPECT_FALSE(executeWith(dialog, [&](QFileDialog& open) {
        QTest::qWaitFor([&] { return rows() == 2; }, 10000);
        reopened = rows();
        create("Reopened.txt");
        QTest::qWaitFor([&] { return rows() == 3; }, 10000);
        followed = rows();
        open.reject();
    }));
    EXPECT_EQ(reopened, 2);
    EXPECT_EQ(followed, 3);
}
