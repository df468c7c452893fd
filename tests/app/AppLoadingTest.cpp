// Loading a material file that reads slowly, through the real window. The
// test program runs with SlowReadShim preloaded: read() of a file whose name
// holds "slow-read-<ms>-" takes that long, as on a slow network or FUSE
// mount; a material file takes two reads (its bytes, then the end).

#include "tests/app/AppFixture.h"
#include "tests/support/MaterialTexts.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QThreadPool>
#include <QUndoStack>

#include "controls/TLabel.h"
#include "material/SliderState.h"
#include "view/GLView.h"
#include "workflow/FileLoading.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialUndo.h"

#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <thread>
#include <utility>

namespace {

struct AppLoading : AppFixture {
    MaterialActions& actions() { return *form->Actions; }
    MaterialFileLoading& loading() { return *form->Actions->FileLoading; }

    // A material file whose every read takes Milliseconds (0: reads at once).
    QString WriteFile(const QString& name, const QByteArray& bytes, int milliseconds = 0)
    {
        const QString path =
            folder.filePath(milliseconds ? QStringLiteral("slow-read-%1-%2").arg(milliseconds).arg(name) : name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Written a while ago, so that the read need not wait for the file
        // to settle: only the slow reads count.
        const utimbuf old{1000000000, 1000000000};
        EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &old), 0);
        return path;
    }

    // The progress dialog, once it is on screen.
    QProgressDialog* VisibleProgress()
    {
        QProgressDialog* dialog = loading().progressDialog();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    bool WaitForLoad(int timeout = 15000)
    {
        return QTest::qWaitFor([&] { return !loading().isRunning(); }, timeout);
    }
};

// The longest time the GUI thread went without turning its event loop, as
// a 5 ms timer sees it, and the longest time without a new frame of the
// view: a frozen window shows as one long gap, a loaded machine that only
// ticks less often does not.
class StallWatch {
public:
    StallWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, clock.restart());
            if (glFramesPresented() != frames) {
                frames = glFramesPresented();
                longestWithoutFrame = std::max(longestWithoutFrame, frameClock.restart());
            }
        });
        clock.start();
        frameClock.start();
        timer.start();
    }
    qint64 Longest() const { return std::max(longest, clock.elapsed()); }
    qint64 LongestWithoutFrame() const { return std::max(longestWithoutFrame, frameClock.elapsed()); }

private:
    QTimer timer;
    QElapsedTimer clock;
    QElapsedTimer frameClock;
    unsigned long long frames = glFramesPresented();
    qint64 longest = 0;
    qint64 longestWithoutFrame = 0;
};

} // namespace

// A read of 2 x 1.5 s: the ticks go on drawing and the keys go on turning
// meanwhile, the progress dialog comes after a second, and the file is
// applied at the end as one step.
TEST_F(AppLoading, SlowFileKeepsTheViewTurningAndShowsItsProgress)
{
    Start();
    const QString path = WriteFile("brass.txt", BrassFile, 1500);
    const int steps = actions().Undo->stack()->count();
    QTest::keyPress(form->windowHandle(), Qt::Key_D);
    const float rotation = form->RotationZ;
    const QString label = form->Label17->text();
    const unsigned long long frames = glFramesPresented();
    StallWatch stalls;
    QElapsedTimer clock;
    clock.start();

    actions().loadFile(path);
    EXPECT_TRUE(loading().isRunning()) << "LoadFile waited for the read";
    // Looked for all the while: a dialog that came before the delay would be
    // seen before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleProgress() != nullptr; }, 5000)) << "no progress dialog";
    EXPECT_GE(clock.elapsed(), MaterialFileLoading::ProgressDelay.count()) << "the dialog came before the delay";
    QProgressDialog* dialog = VisibleProgress();
    EXPECT_TRUE(dialog->labelText().contains(QStringLiteral("slow-read-1500-brass.txt")))
        << dialog->labelText().toStdString();
    // It leaves the keyboard with the window: D still turns.
    EXPECT_NE(QApplication::activeWindow(), dialog);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(form->Label17->text(), label) << "applied before the read ended";

    ASSERT_TRUE(WaitForLoad());
    const qint64 took = clock.elapsed();
    const unsigned long long drawn = glFramesPresented() - frames;
    QTest::keyRelease(form->windowHandle(), Qt::Key_D);
    std::printf("slow load: %lld ms, %llu frames presented meanwhile, bodies turned %.0f degrees, longest stall "
                "%lld ms, longest time without a frame %lld ms\n",
                static_cast<long long>(took), drawn, double(form->RotationZ - rotation),
                static_cast<long long>(stalls.Longest()), static_cast<long long>(stalls.LongestWithoutFrame()));
    // A tick every 25 ms; a window that waited for the 3 s read would stand
    // still for all of it.
    EXPECT_LT(stalls.Longest(), 1000) << "the window waited for the read";
    EXPECT_LT(stalls.LongestWithoutFrame(), 1000) << "the view stopped drawing during the read";
    EXPECT_GE(took, 3000);
    EXPECT_GT(form->RotationZ - rotation, 0.0f) << "the held key stopped turning the bodies";
    EXPECT_EQ(form->Label17->text(), QStringLiteral("199"));
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);
    EXPECT_EQ(loading().progressDialog(), nullptr);
    EXPECT_EQ(watcher->Texts, QStringList());
}

// Cancel in the progress dialog: the read is dropped, and nothing of it is
// applied, not even when it ends later.
TEST_F(AppLoading, CancelAppliesNothing)
{
    Start();
    const QString path = WriteFile("brass.txt", BrassFile, 1500);
    const SliderState sliders = form->sliderState();
    const int steps = actions().Undo->stack()->count();
    actions().loadFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleProgress() != nullptr; }, 3000));
    QAbstractButton* cancel = VisibleProgress()->findChild<QAbstractButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(loading().isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleProgress() == nullptr; }, 5000));

    QTest::qWait(3000); // the read itself ends meanwhile
    EXPECT_EQ(form->sliderState(), sliders);
    EXPECT_EQ(actions().Undo->stack()->count(), steps);
    EXPECT_EQ(watcher->Texts, QStringList());
}

// A second load while one runs: the first is dropped, the second applied.
TEST_F(AppLoading, SecondLoadCancelsTheFirst)
{
    Start();
    const QString slow = WriteFile("brass.txt", BrassFile, 1500);
    const QString quick = WriteFile("other.txt", OtherFile);
    const int steps = actions().Undo->stack()->count();
    actions().loadFile(slow);
    QTest::qWait(300);
    actions().loadFile(quick);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(form->Label17->text(), QStringLiteral("5"));
    const SliderState other = form->sliderState();

    QTest::qWait(3500); // past the end of the first read
    EXPECT_EQ(form->sliderState(), other);
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);
    EXPECT_EQ(loading().progressDialog(), nullptr);
    EXPECT_EQ(watcher->Texts, QStringList());

    // A slow one after a slow one: the later file wins.
    actions().loadFile(slow);
    QTest::qWait(200);
    actions().loadFile(WriteFile("other-again.txt", OtherFile, 1000));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(form->Label17->text(), QStringLiteral("5"));
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1) << "the same material again adds no step";
}

// Closing the window while a read hangs: the close does not wait for it,
// nothing waits for it at exit, and when it ends at last its result goes
// nowhere, also not into a window opened since.
TEST_F(AppLoading, CloseDoesNotWaitForAReadUnderWay)
{
    Start();
    const QString path = WriteFile("brass.txt", BrassFile, 2000);
    actions().loadFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleProgress() != nullptr; }, 5000));
    QElapsedTimer clock;
    clock.start();
    form->close();
    form.reset();
    // The read has at least 2 s to go (two reads of 2 s, the dialog after 1 s).
    EXPECT_LT(clock.elapsed(), 1500) << "the close waited for the read";
    // Qt's global pool is waited for when the application ends; the read is
    // not in it.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);

    QFile::remove(folder.filePath("Background.bmp"));
    Start();
    const SliderState sliders = form->sliderState();
    QTest::qWait(3500); // past the end of the read
    EXPECT_EQ(form->sliderState(), sliders);
    EXPECT_EQ(watcher->Texts, QStringList());
}

// Another program rewrites the file once, in place and in two halves, while
// a slowed read of it is under way (1 s a read: the bytes are read at 1 s,
// between the halves at 0.5 s and 1.5 s), then leaves it alone. What is
// applied is one of its two versions or the refusal, never the mix the read
// saw: the comparison after the read tells the change, and the file is read
// again once it has settled.
TEST_F(AppLoading, FileRewrittenOnceDuringASlowReadNeverAppliesAMix)
{
    Start();
    QByteArray first = BrassFile;
    QByteArray second = first;
    second.replace("\r\n84\r\n", "\r\n48\r\n").replace("\r\n28\r\n", "\r\n82\r\n");
    ASSERT_EQ(second.size(), first.size());
    const qsizetype half = second.indexOf("[Specular]");
    ASSERT_GT(half, 0); // the ambient change in the first half, the shininess in the second
    SliderState firstState, secondState;
    for (const auto& [bytes, state] : {std::pair{&first, &firstState}, std::pair{&second, &secondState}}) {
        actions().loadFile(WriteFile("version.txt", *bytes));
        ASSERT_TRUE(WaitForLoad());
        *state = form->sliderState();
    }
    ASSERT_FALSE(firstState == secondState);
    actions().loadFile(WriteFile("start.txt", OtherFile));
    ASSERT_TRUE(WaitForLoad());

    const QString path = WriteFile("brass.txt", first, 1000);
    actions().loadFile(path);
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        (void)::pwrite(fd, second.constData(), size_t(half), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        (void)::pwrite(fd, second.constData() + half, size_t(second.size() - half), half);
        ::close(fd);
    });
    const bool ended = WaitForLoad(30000);
    writer.join();
    ASSERT_TRUE(ended);
    if (watcher->Texts.isEmpty()) {
        EXPECT_TRUE(form->sliderState() == firstState || form->sliderState() == secondState)
            << "a material that was never whole in the file";
    } else {
        EXPECT_EQ(watcher->Texts, QStringList{QStringLiteral("Material file %1 cannot be read: it kept changing "
                                                             "while it was read")
                                                  .arg(path)});
    }
}

// The load dialog over a folder that holds a slow file: the list shows it
// from its name alone, so the window does not wait for its first bytes.
TEST_F(AppLoading, DialogOverASlowFileKeepsTheViewTurning)
{
    Start();
    actions().loadFile(WriteFile("other.txt", OtherFile)); // the dialog then starts in the folder
    ASSERT_TRUE(WaitForLoad());
    WriteFile("material", BrassFile, 1500); // no extension: only its content would tell its type
    StallWatch stalls;
    const unsigned long long frames = glFramesPresented();
    WithFileDialog([&] { actions().LoadAction->trigger(); },
                   [&](QFileDialog& d) {
                       // Typing a name lists the folder for the completion too.
                       auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                       ASSERT_NE(edit, nullptr);
                       edit->setText(folder.filePath("ma"));
                       QTest::qWait(2000);
                       d.reject();
                   });
    std::printf("dialog over a slow file: %llu frames presented, longest stall %lld ms\n", glFramesPresented() - frames,
                static_cast<long long>(stalls.Longest()));
    EXPECT_LT(stalls.Longest(), 1000) << "the window waited for the slow file";
    EXPECT_EQ(watcher->Texts, QStringList());
}

// The real program, closed while it reads a file that hangs (30 s a read):
// it ends at once, with exit code 0, instead of waiting for the read.
TEST(AppLoadingProcess, CloseDuringAHangingReadEndsTheProgramAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("slow-read-30000-brass.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(BrassFile);
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CLOSE_DURING_LOAD_SHIM " " SLOW_READ_SHIM));
    environment.insert(QStringLiteral("MS_DROP_FILE"), file);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program waited for the read";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("progress shown")) << "no read under way at the close";
    std::printf("closed during a hanging read: the program ended %lld ms after its start\n",
                static_cast<long long>(clock.elapsed()));
    EXPECT_LT(clock.elapsed(), 15000);
}
