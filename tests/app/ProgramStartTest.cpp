/*
 * Starts the real program as a child process in an altered environment and checks how it ends when
 * no GUI platform can be started: one line on standard error, exit status 1, no crash. Two tests
 * go through RunProgram, which hands back the finished run as a TRun. The last test stays in the
 * test process and drives PlatformStartGuard directly, with Capture collecting the messages that
 * come out.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "app/start/PlatformStart.h"
#include "tests/support/QtPrinters.h"

namespace {

struct TRun {
    QProcess::ExitStatus Status;
    int Code;
    QByteArray Out, Err;
};

// The real program with the display (and anything that would pick another
// platform) taken from its environment and the given variables added.
TRun RunProgram(const QStringList& Variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Added after the removal, so a given DISPLAY takes effect. The split is at the first '='
    // only: "DISPLAY=:65000" gives the name DISPLAY and the value ":65000", and a value may itself
    // hold '='.
    for (const QString& v : Variables)
        environment.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PROGRAM), {});
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(program.waitForFinished(30000));
    return {program.exitStatus(), program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

} // namespace

TEST(ProgramStart, WithoutADisplayOneLineSaysSoAndTheExitStatusIsOne)
{
    struct Case {
        QStringList variables;
        const char* line;
    } cases[] = {
        {{}, "material-settings: cannot connect to the display (DISPLAY is not set)\n"},
        {{QStringLiteral("DISPLAY=:65000")}, "material-settings: cannot connect to the display \":65000\"\n"},
    };
    for (const Case& c : cases) {
        const TRun run = RunProgram(c.variables);
        EXPECT_EQ(run.Status, QProcess::NormalExit) << c.line; // not an abort
        EXPECT_EQ(run.Code, 1) << c.line;
        EXPECT_EQ(run.Err.toStdString(), c.line);
        EXPECT_TRUE(run.Out.isEmpty()) << c.line;
    }
}

TEST(ProgramStart, APlatformThatFailsWithADisplayThereGivesQtsReasonInOneLine)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "needs a display";
    // RunProgram strips DISPLAY, so the test's own is handed back; the unknown platform name is
    // then the reason for the failure.
    const TRun run = RunProgram({QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(display),
                                 QStringLiteral("QT_QPA_PLATFORM=no-such-platform")});
    EXPECT_EQ(run.Status, QProcess::NormalExit);
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Err.startsWith("material-settings: ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("platform plugin")) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
}

namespace {
// At namespace scope because a Qt message handler is a plain function and cannot carry state.
QStringList Passed;
void Capture(QtMsgType, const QMessageLogContext& Context, const QString& Text)
{
    Passed.append(QString::fromLatin1(Context.category) + QStringLiteral(": ") + Text);
}
} // namespace

TEST(ProgramStart, MessagesHeldWhileThePlatformStartsArePassedOnAfterwards)
{
    // Installed before the guard is made, so that Capture is the handler the held messages reach
    // once the guard's scope ends.
    const QtMessageHandler before = qInstallMessageHandler(Capture);
    {
        const PlatformStartGuard guard;
        qWarning("first");
        qCritical("second");
        EXPECT_TRUE(Passed.isEmpty());
    }
    qWarning("after");
    qInstallMessageHandler(before);
    EXPECT_EQ(Passed, (QStringList{QStringLiteral("default: first"), QStringLiteral("default: second"),
                                   QStringLiteral("default: after")}));
}
