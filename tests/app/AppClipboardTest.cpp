#include "tests/app/AppFixture.h"
#include "tests/support/MaterialTexts.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "controls/TPanel.h"
#include "material/ClipboardMaterial.h"
#include "view/GLView.h"
#include "workflow/ClipboardReader.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialUndo.h"

// Pasting while another program owns the clipboard: one that answers, one
// that refuses, one that never answers. The owner is a program of its own
// (ClipboardOwner) on the test's own X server.

namespace {

const QString NoAnswer = QStringLiteral("The program that holds the clipboard did not answer.");
const QString NoMaterial = QStringLiteral("The clipboard holds no material");
const QString TooLarge = QStringLiteral("The clipboard holds more than 64 KiB: no material is that long");

// Another program holding the clipboard until it goes.
class OwnerProcess {
public:
    explicit OwnerProcess(const QStringList& arguments)
    {
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        process.start(QStringLiteral(CLIPBOARD_OWNER), arguments);
        QElapsedTimer clock;
        clock.start();
        while (!process.canReadLine() && process.state() != QProcess::NotRunning && clock.elapsed() < 10000)
            process.waitForReadyRead(100);
        owns = process.readLine() == "owner\n";
        // Qt hears of the new owner a little later.
        if (owns)
            owns = changed.count() > 0 || changed.wait(5000);
    }
    ~OwnerProcess()
    {
        process.terminate();
        process.waitForFinished(5000);
    }

    // Whether it has sent its text count times, within Ms.
    bool waitForAnswers(int count, int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                while (process.canReadLine())
                    answers += process.readLine() == "answered\n";
                return answers >= count;
            },
            ms);
    }

    bool owns = false;

private:
    int answers = 0;
    QProcess process;
};

// Reads at once and with a limit whatever the owner does, and a paste says
// what it found.
TEST(ClipboardReader, ReadsTextOrGivesUpWithinTheLimit)
{
    using Result = ClipboardText::Result;
    const QString large(70000, QLatin1Char('x'));
    const struct {
        const char* what;
        QStringList owner; // none: nobody owns the clipboard
        Result result;
        QString text;
        QString pasteError; // the start of what a paste of it reports
    } cases[] = {
        {"UTF-8 text", {"utf8", QString::fromUtf8("Grün ✓")}, Result::Text, QString::fromUtf8("Grün ✓"), NoMaterial},
        {"a material", {"utf8", BrassFile}, Result::Text, BrassFile, {}},
        {"Latin-1 text only",
         {"latin1", QString::fromUtf8("Grün")},
         Result::Text,
         QString::fromUtf8("Grün"),
         NoMaterial},
        {"every form refused", {"refuse"}, Result::NoText, {}, NoMaterial},
        {"more than a material could be", {"utf8", large}, Result::TooLarge, {}, TooLarge},
        {"50 MB in pieces", {"pieces", "x", "50000000"}, Result::TooLarge, {}, TooLarge},
        {"a material in pieces", {"pieces", BrassFile}, Result::Text, BrassFile, {}},
        {"text in pieces",
         {"pieces", QString::fromUtf8("Grün ✓")},
         Result::Text,
         QString::fromUtf8("Grün ✓"),
         NoMaterial},
        {"70 KiB in pieces", {"pieces", large}, Result::TooLarge, {}, TooLarge},
        {"a transfer in pieces announced as 1 MiB", {"incr"}, Result::TooLarge, {}, TooLarge},
        {"an owner that never answers", {"hang"}, Result::NoAnswer, {}, NoAnswer.chopped(1)},
        {"nobody owns it", {}, Result::NoText, {}, NoMaterial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<OwnerProcess> owner;
        if (!c.owner.isEmpty()) {
            owner = std::make_unique<OwnerProcess>(c.owner);
            ASSERT_TRUE(owner->owns);
        } else {
            // The last owner gone, nobody holds it.
            QTest::qWait(100);
        }
        QElapsedTimer clock;
        clock.start();
        const ClipboardText read = readClipboardText(ClipboardReader::TimeoutMs);
        // Qt's own clipboard would wait 5 s for each of the two forms.
        EXPECT_LT(clock.elapsed(), 4500);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.text, c.text);
        try {
            pastedMaterials(read);
            EXPECT_TRUE(c.pasteError.isEmpty()) << "pasted";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.pasteError) && !c.pasteError.isEmpty()) << e.what();
        }
    }
}

// The longest pause between ticks of the window's timer since the probe was
// made, up to now: what must not happen is the window standing still, which
// a loaded machine that merely ticks less often does not do.
class TickGaps {
public:
    explicit TickGaps(QTimer* timer)
    {
        clock.start();
        QObject::connect(timer, &QTimer::timeout, &context, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    qint64 longestGap() const { return std::max(longest, clock.elapsed() - last); }

private:
    QObject context;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

struct AppClipboard : AppFixture {
    MaterialActions& actions() { return *form->Actions; }

    QByteArray Exported()
    {
        const QString target = folder.filePath(QStringLiteral("export-%1.txt").arg(++exports));
        WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
        return ReadAll(target);
    }

    void Shortcut(Qt::Key key)
    {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->windowHandle(), key, Qt::ControlModifier);
    }

    void Preset(const QString& name)
    {
        for (QAction* a : actions().PresetsMenu->actions())
            if (a->text() == name)
                return a->trigger();
        ADD_FAILURE() << "no preset " << name.toStdString();
    }

    int exports = 0;
};

} // namespace

// A right click, a preset from the menu and Ctrl+V while the owner never
// answers: the ticks go on throughout, and the paste ends with one box.
TEST_F(AppClipboard, HungOwnerNeverHoldsTheWindow)
{
    Start();
    OwnerProcess owner({"hang"});
    ASSERT_TRUE(owner.owns);
    TickGaps menuGaps(form->Timer1);
    QTest::mouseClick(GLWindow, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().ContextMenu->isVisible(); }, 5000));
    QTest::qWait(300);
    // Nothing known yet: offered, and the paste will tell.
    EXPECT_TRUE(actions().PasteAction->isEnabled());
    Preset(QStringLiteral("Brass"));
    actions().ContextMenu->hide();
    QTest::qWait(300);
    EXPECT_LT(menuGaps.longestGap(), 1000) << "the window stood still with the menu";

    TickGaps pasteGaps(form->Timer1);
    QElapsedTimer clock;
    clock.start();
    Shortcut(Qt::Key_V);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher->Texts.isEmpty(); }, 4500)) << "no box within 4.5 s";
    EXPECT_GE(clock.elapsed(), ClipboardReader::TimeoutMs - 100) << "gave up before the limit";
    QTest::qWait(300);
    EXPECT_EQ(watcher->Texts, QStringList{NoAnswer});
    EXPECT_LT(pasteGaps.longestGap(), 1000) << "the window stood still while pasting";
    EXPECT_EQ(Exported(), BrassFile);
}

// Another program's text: the menu offers Paste only for text that would
// paste, and the paste takes it or says what is wrong. Our own copy then
// pastes at once, as before.
TEST_F(AppClipboard, OtherProgramsTextPastesOrSaysWhy)
{
    Start();
    const struct {
        const char* what;
        QStringList owner;
        bool offered;
        QByteArray file; // what an export writes after the paste
        QString error;   // the start of the box's text, if any
    } cases[] = {
        {"a material file's text", {"utf8", BrassFile}, true, BrassFile, {}},
        {"as Latin-1, with LF line ends",
         {"latin1", QString::fromLatin1(OtherFile).replace("\r\n", "\n")},
         true,
         OtherFile,
         {}},
        {"no material", {"utf8", "not a material"}, false, OtherFile, NoMaterial},
        {"a material with a bad line",
         {"utf8", QString::fromLatin1(BrassFile).replace("\r\n28\r\n", "\r\n200\r\n")},
         false,
         OtherFile,
         QStringLiteral("The material text on the clipboard, line 18")},
        {"no text at all", {"refuse"}, false, OtherFile, NoMaterial},
        {"a material sent in pieces", {"pieces", BrassFile}, true, BrassFile, {}},
        {"70 KiB sent in pieces", {"pieces", QString(70 * 1024, QLatin1Char('x'))}, false, BrassFile, TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnerProcess owner(c.owner);
        ASSERT_TRUE(owner.owns);
        WithMenuOpen([&] {
            // What the read after the change found; the menu follows it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return actions().PasteAction->isEnabled() == c.offered; }, 5000));
            QTest::qWait(100);
            EXPECT_EQ(actions().PasteAction->isEnabled(), c.offered);
        });
        const int steps = actions().Undo->stack()->count();
        Shortcut(Qt::Key_V);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return actions().Undo->stack()->count() == steps + 1; }, 5000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher->Texts.isEmpty(); }, 5000));
            ASSERT_EQ(watcher->Texts.size(), 1);
            EXPECT_TRUE(watcher->Texts[0].startsWith(c.error)) << watcher->Texts[0].toStdString();
            watcher->Texts.clear();
        }
        EXPECT_EQ(Exported(), c.file);
    }

    // Our own copy answers from memory: pasted before Ctrl+V returns.
    Preset(QStringLiteral("Brass"));
    Shortcut(Qt::Key_C);
    Preset(QStringLiteral("Jade"));
    const int steps = actions().Undo->stack()->count();
    Shortcut(Qt::Key_V);
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);
    EXPECT_EQ(Exported(), BrassFile);
    EXPECT_EQ(watcher->Texts, QStringList());
}

// The owner answers late, after a dialog has opened: the paste waits for the
// dialog to close, since the window takes no input under it.
TEST_F(AppClipboard, LatePasteWaitsForTheDialogToClose)
{
    Start();
    OwnerProcess owner({"slow", BrassFile});
    ASSERT_TRUE(owner.owns);
    // Another program taking the clipboard is not asked anything until a
    // menu or a paste wants its text.
    EXPECT_FALSE(owner.waitForAnswers(1, 1000));
    const int steps = actions().Undo->stack()->count();
    Shortcut(Qt::Key_V);
    WithFileDialog([&] { form->Button1->click(); },
                   [&](QFileDialog& d) {
                       // The paste's read: a change alone reads nothing.
                       EXPECT_TRUE(owner.waitForAnswers(1));
                       QTest::qWait(300);
                       EXPECT_EQ(actions().Undo->stack()->count(), steps) << "pasted under the dialog";
                       d.reject();
                   });
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().Undo->stack()->count() == steps + 1; }, 5000));
    EXPECT_EQ(Exported(), BrassFile);
    EXPECT_EQ(watcher->Texts, QStringList());
}
