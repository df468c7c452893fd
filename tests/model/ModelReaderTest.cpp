// The reader as a child process, through a double that crashes, hangs or
// answers wrongly as its file tells it: each answer is refused with its
// cause, a hung child is ended by the time limit or a cancel, and no child
// is left behind.
#include "model/ModelReader.h"
#include "model/ModelFile.h"

#include "model/ModelAnswer.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Each test gets a fresh fixture and so a folder of its own; files and pids of one test cannot be
// found by another. The double takes its orders from the content of the model file, which is why a
// test can pick any name for it.
class ModelReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The QFile is closed, and so flushed, when it goes out of scope on return; the child started
    // afterwards finds the whole line on disk.
    QString file(const QString& name, const QByteArray& mode)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(mode + "\n");
        return path;
    }

    // Names the file after its mode, which is the name pidOf() builds on: mode "hang" gives the
    // file "hang", and its pid is looked for in "hang.pid". A test that names its file otherwise
    // cannot use pidOf().
    ReaderOutcome run(const QByteArray& mode, std::chrono::milliseconds limit = ReaderTimeLimit,
                      const std::function<bool()>& cancelled = {})
    {
        return runModelReader(MS_MODEL_READER_DOUBLE, file(QString::fromLatin1(mode), mode), cancelled, limit);
    }

    // The pid a hanging double wrote beside its file.
    pid_t pidOf(const QByteArray& mode)
    {
        pid_t pid = 0;
        // If the file is missing or holds no number, pid is 0. Callers must rule that out before
        // they probe it, since kill() takes 0 to mean the caller's own process group, which
        // exists.
        std::ifstream(QFile::encodeName(folder.filePath(QString::fromLatin1(mode) + ".pid")).toStdString()) >> pid;
        return pid;
    }

    QTemporaryDir folder;
};

// A process that is gone, or a zombie its new parent has yet to reap.
bool ended(pid_t pid)
{
    // The signal that ends a process and its disappearance are not one step, so the check polls
    // for up to 10 s before it reports a survivor.
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
        // Signal 0 delivers nothing and only tells whether the process can be addressed.
        if (::kill(pid, 0) != 0)
            return true;
        // A zombie still answers kill() with success, so its state has to be read: the third
        // field, after the pid and the program name. Should the process vanish between the two
        // checks, state stays empty and the next round's kill() settles it.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string ignored, state;
        stat >> ignored >> ignored >> state;
        if (state == "Z")
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST_F(ModelReaderTest, AWellFormedAnswerIsTheMesh)
{
    const ReaderOutcome outcome = run("good");
    // Fatal, because the lines below dereference the mesh.
    ASSERT_TRUE(outcome.mesh) << outcome.cause.toStdString();
    EXPECT_EQ(outcome.mesh->triangles, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(outcome.mesh->positions[1], (Mesh::Point{1, 0, 0}));
    EXPECT_TRUE(outcome.cause.isEmpty());
}

TEST_F(ModelReaderTest, EveryBadAnswerIsRefusedWithItsCause)
{
    // Several modes share a cause because they reach the same rule from different sides: a NaN and
    // an infinite position, a NaN and an overlong normal. NaN needs its own case since it compares
    // false with everything, so a check for "too far from 1" would let it pass. The triangle count
    // is one above the limit, 4000001 against 4000000.
    const struct {
        const char* mode;
        QString cause;
    } cases[] = {
        {"crash", "the reader stopped (signal 11)"},
        {"exit", "the reader ended with status 3"},
        {"refuse", "the parser gave up  [31m"},
        {"bad-magic", "the reader's answer is malformed (it does not start as an answer)"},
        {"truncated", "the reader's answer is malformed (it ends early)"},
        {"extra", "the reader's answer is malformed (it goes on past its end)"},
        {"flood", "the reader's answer is malformed (it goes on past its end)"},
        {"bad-index", "the reader's answer is malformed (an index points past the positions)"},
        {"nan-position", NotFiniteText},
        {"infinite-position", NotFiniteText},
        {"nan-normal", "the reader's answer is malformed (a normal is not of unit length)"},
        {"long-normal", "the reader's answer is malformed (a normal is not of unit length)"},
        {"too-many", "it has 4000001 triangles, more than 4000000"},
        {"no-triangles", NoTrianglesText},
        {"too-many-positions", "the reader's answer is malformed (the position count does not fit the triangle count)"},
        {"long-message", "the reader's answer is malformed (its message is too long)"},
        {"unknown-kind", "the reader's answer is malformed (an unknown kind of answer)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ReaderOutcome outcome = run(c.mode);
        // Not fatal, so one wrong cause does not hide the results of the modes after it.
        EXPECT_FALSE(outcome.mesh);
        EXPECT_EQ(outcome.cause, c.cause);
    }
}

TEST_F(ModelReaderTest, TheWindowsMessageNamesTheFileAndTheSignal)
{
    setModelReaderProgram(QFile::decodeName(MS_MODEL_READER_DOUBLE));
    const ModelReadResult result = readModelFile(file("Spider.stl", "crash"), {});
    // The program path outlives the call, so it is reset before the expectations and later tests
    // do not inherit the double.
    setModelReaderProgram({});
    EXPECT_FALSE(result.mesh);
    EXPECT_EQ(result.error, "Cannot read model Spider.stl: the reader stopped (signal 11)");
}

TEST_F(ModelReaderTest, AHungReaderIsEndedAtTheTimeLimit)
{
    // With "hang-after-answer" the limit must win over an answer already given: an answer counts
    // only once the reader has ended.
    for (const char* mode : {"hang", "hang-after-answer", "hang-in-child"}) {
        SCOPED_TRACE(mode);
        const auto start = Clock::now();
        const ReaderOutcome outcome = run(mode, 1s);
        // The lower bound shows that the limit really ran out and the double did not simply fail
        // early.
        EXPECT_GE(Clock::now() - start, 1s);
        // Far below the 20 s of the default, also on a busy machine.
        EXPECT_LT(Clock::now() - start, 10s);
        EXPECT_FALSE(outcome.mesh);
        EXPECT_EQ(outcome.cause, "the reader took longer than 1 s");
        if (std::string(mode) != "hang-after-answer") {
            const pid_t pid = pidOf(mode);
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(ended(pid)) << "pid " << pid;
        }
    }
}

TEST_F(ModelReaderTest, ACancelEndsTheReaderAtOnce)
{
    const auto start = Clock::now();
    // The limit of 60 s is far above the 10 s allowed below, so only the cancel can explain a
    // quick return. The 300 ms before it leave the double time to write its pid.
    const ReaderOutcome outcome = run("hang", 60s, [&] { return Clock::now() - start > 300ms; });
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_FALSE(outcome.mesh);
    EXPECT_EQ(outcome.cause, CancelledText);
    const pid_t pid = pidOf("hang");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ended(pid));
}

TEST_F(ModelReaderTest, TheReadersAddressSpaceIsLimited)
{
#ifdef MS_SANITIZED_BUILD
    // Address sanitizers reserve far more address space than a useful limit would allow.
    GTEST_SKIP() << "a sanitizer build sets no address space limit";
#endif
    // The refused allocation has to come back as a cause in words, not as a reader stopped by a
    // signal.
    const ReaderOutcome outcome = run("allocate");
    EXPECT_EQ(outcome.cause, "allocation refused");
}

TEST_F(ModelReaderTest, AMissingReaderIsNamed)
{
    const QString program = folder.filePath("no-such-reader");
    // The model file exists and asks for a good answer, which leaves the missing program as the
    // only reason to fail.
    const ReaderOutcome outcome = runModelReader(program, file("x.obj", "good"), {});
    EXPECT_FALSE(outcome.mesh);
    EXPECT_EQ(outcome.cause, QStringLiteral("the reader %1 cannot be started: No such file or directory").arg(program));
}

} // namespace
