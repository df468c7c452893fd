#include "material/MaterialReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/RegularFile.h"
#include "tests/support/InPlaceRewriter.h"

#include <atomic>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The 23 lines of a file, with a chosen line end and header.
QByteArray fileText(const char* end = "\r\n", bool finalEnd = true,
                    const char* header = "#This file contains values off all material parameters")
{
    const char* lines[] = {header,        "[Ambient]", "84",         "57",         "7",   "255", "[Diffuse]", "199",
                           "145",         "29",        "255",        "[Specular]", "253", "240", "206",       "255",
                           "[Shininess]", "28",        "[Emission]", "1",          "2",   "3",   "254"};
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + end;
    // Removes the last line end whole, two bytes for CR LF and one for LF.
    if (!finalEnd)
        text.chop(int(std::strlen(end)));
    return text;
}

// The numbers of fileText(): sixteen colour values in the order ambient, diffuse, specular,
// emission, with the shininess held apart although its section stands before the emission.
MaterialNumbers expectedNumbers()
{
    MaterialNumbers n;
    n.colours = {84, 57, 7, 255, 199, 145, 29, 255, 253, 240, 206, 255, 1, 2, 3, 254};
    n.shininess = 28;
    return n;
}

// Returns the refusal's message or a marker for success. The path is just the name to be used in
// messages; nothing is opened.
std::string errorOf(const QByteArray& text)
{
    try {
        readMaterialText(text, QStringLiteral("Material file /tmp/m.txt"));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<accepted>";
}

// The same for a path, so the checks on the file itself take part too.
std::string fileErrorOf(const QString& path)
{
    try {
        readMaterialFile(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<accepted>";
}

// Changes the first occurrence in a copy, and fails the test if there is none, since the case
// would then run on the unchanged text. Callers put line ends around short numbers: "7\r\n" alone
// would hit the 57 on the line before.
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = text.indexOf(from);
    EXPECT_GE(at, 0);
    return text.replace(at, from.size(), to);
}

} // namespace

TEST(MaterialText, AcceptsWhatTheExportWritesAndItsVariants)
{
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"CR LF", fileText()},
        {"LF", fileText("\n")},
        {"no final line end", fileText("\r\n", false)},
        {"LF, no final line end", fileText("\n", false)},
        {"header without the slip", fileText("\n", true, "#This file contains values of all material parameters")},
        {"surrounding spaces",
         replaced(replaced(fileText(), "\r\n84\r\n", "\r\n  84 \t\r\n"), "[Diffuse]", " [Diffuse]  ")},
        {"mixed line ends", replaced(fileText(), "[Specular]\r\n", "[Specular]\n")},
        {"both limits", replaced(replaced(fileText(), "\r\n28\r\n", "\r\n128\r\n"), "\r\n7\r\n", "\r\n0\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialNumbers expected = expectedNumbers();
        // The one case whose numbers differ: shininess 28 becomes 128, and ambient blue, at index
        // 2, goes from 7 to 0.
        if (std::string(c.name) == "both limits") {
            expected.shininess = 128;
            expected.colours[2] = 0;
        }
        // Runs first so that a refusal shows its message before the next line throws.
        EXPECT_EQ(errorOf(c.text), "<accepted>");
        EXPECT_EQ(readMaterialText(c.text, QStringLiteral("x")), expected);
    }
}

TEST(MaterialText, NamesTheFirstBadLine)
{
    // The error texts in the table continue this prefix and so begin with the line number.
    const char* const prefix = "Material file /tmp/m.txt, line ";
    const QByteArray good = fileText();
    QByteArray shortByOne = good;
    shortByOne.chop(5); // "254\r\n"
    const struct {
        const char* name;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"colour out of range", replaced(good, "\r\n7\r\n", "\r\n300\r\n"),
         "5: a number from 0 to 255 is expected, not \"300\""},
        {"first of two bad lines", replaced(replaced(good, "\r\n57\r\n", "\r\n256\r\n"), "145", "x"),
         "4: a number from 0 to 255 is expected, not \"256\""},
        {"shininess out of range", replaced(good, "\r\n28\r\n", "\r\n129\r\n"),
         "18: a number from 0 to 128 is expected, not \"129\""},
        {"negative", replaced(good, "\r\n28\r\n", "\r\n-1\r\n"), "18: a number from 0 to 128 is expected, not \"-1\""},
        {"huge number", replaced(good, "\r\n84\r\n", "\r\n99999999999999999999\r\n"),
         "3: a number from 0 to 255 is expected, not \"99999999999999999999\""},
        {"letter in a number", replaced(good, "199", "1o9"), "8: a number from 0 to 255 is expected, not \"1o9\""},
        {"sign", replaced(good, "199", "+199"), "8: a number from 0 to 255 is expected, not \"+199\""},
        {"fraction", replaced(good, "199", "199.0"), "8: a number from 0 to 255 is expected, not \"199.0\""},
        {"empty line for a number", replaced(good, "\r\n199\r\n", "\r\n\r\n"),
         "8: a number from 0 to 255 is expected, not \"\""},
        {"missing section", replaced(good, "[Diffuse]\r\n", ""), "7: \"[Diffuse]\" is expected, not \"199\""},
        {"sections swapped", replaced(good, "[Specular]", "[Emission]"),
         "12: \"[Specular]\" is expected, not \"[Emission]\""},
        {"section in lower case", replaced(good, "[Ambient]", "[ambient]"),
         "2: \"[Ambient]\" is expected, not \"[ambient]\""},
        {"other header", replaced(good, "values off", "values for"),
         "1: \"#This file contains values off all material parameters\" is expected, not "
         "\"#This file contains values for all mater...\""},
        {"lone CR line ends", QByteArray(good).replace("\r\n", "\r"),
         "1: \"#This file contains values off all material parameters\" is expected, not "
         "\"#This file contains values off all mater...\""},
        {"one line too few", shortByOne, "23: a number from 0 to 255 is expected, but the text ends"},
        {"one line too many", good + "0\r\n", "24: the end is expected, not \"0\""},
        {"an empty line after the end", good + "\r\n", "24: the end is expected, not \"\""},
        {"empty", QByteArray(),
         "1: \"#This file contains values off all material parameters\" is expected, but the text ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.text), prefix + std::string(c.error));
    }
}

// Each refused path is checked with its full message. The good file comes first, to show that the
// reader works on an ordinary file at all.
TEST(MaterialFile, ReadsOnlySmallRegularFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.txt");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileText());
    // Closing writes out what is buffered, so the reader finds the full text.
    file.close();
    EXPECT_EQ(readMaterialFile(good), expectedNumbers());

    // A good file followed by padding up to 1 MiB: refused for its size.
    const QString big = dir.filePath("big.txt");
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    bigFile.write(fileText() + QByteArray(1024 * 1024 - fileText().size(), ' '));
    bigFile.close();
    // Just at the limit is still read (and fails on its content instead).
    const QString limit = dir.filePath("limit.txt");
    QFile limitFile(limit);
    ASSERT_TRUE(limitFile.open(QIODevice::WriteOnly));
    limitFile.write(fileText() + QByteArray(MaxMaterialFileSize - fileText().size(), 'x'));
    limitFile.close();

    const QString fifo = dir.filePath("fifo.txt");
    // Needs a real FIFO on disk; if it cannot be made, the case below would test a missing file
    // instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));

    const struct {
        QString path;
        std::string error;
    } cases[] = {
        {big, "Material file " + big.toStdString() + " cannot be read: it is larger than 64 KiB"},
        {limit, "Material file " + limit.toStdString() +
                    ", line 24: the end is expected, not \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
        // Opening a FIFO for reading would wait for a writer.
        {fifo, "Material file " + fifo.toStdString() + " cannot be read: it is not a regular file"},
        {dir.filePath("folder.txt"),
         "Material file " + dir.filePath("folder.txt").toStdString() + " cannot be read: it is a folder"},
        {"/dev/zero", "Material file /dev/zero cannot be read: it is not a regular file"},
        {dir.filePath("missing.txt"),
         "Material file " + dir.filePath("missing.txt").toStdString() + " cannot be read: No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileErrorOf(c.path), c.error);
}

namespace {

// The first file of the guard's tests and a second of the same length with
// other numbers in every group; the mix of the second's first half with the
// first's second half was never in the file.
struct TwoVersions {
    QByteArray first = fileText();
    QByteArray second = replaced(replaced(replaced(first, "\r\n84\r\n", "\r\n48\r\n"), "199", "100"), "254", "111");
    MaterialNumbers firstNumbers = expectedNumbers();
    MaterialNumbers secondNumbers = [] {
        MaterialNumbers n = expectedNumbers();
        n.colours[0] = 48;
        n.colours[4] = 100;
        n.colours[15] = 111;
        return n;
    }();
    MaterialNumbers mixNumbers =
        readMaterialText(second.left(second.size() / 2) + first.mid(first.size() / 2), QStringLiteral("mix"));
};

// A writer that pauses for less than this in the middle of a rewrite is
// never read half-written: a second's settle time and the watch after it.
constexpr std::chrono::milliseconds GuardedPause{1300};

// Writes Bytes to Path, its times long ago where Old, else now.
void writeAged(const QString& path, const QByteArray& bytes, bool old)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (old) {
        const utimbuf past{1000000000, 1000000000};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &past), 0);
    }
}

// What a load gave: the numbers, or the error.
struct Load {
    std::optional<MaterialNumbers> numbers;
    std::string error;
    int stopAsked = 0; // how often the guard asked whether to stop: once when it did not wait
};

Load loadOf(const QString& path, const std::function<bool()>& stop = {})
{
    Load load;
    try {
        load.numbers = readMaterialFile(path, [&] {
            ++load.stopAsked;
            return stop && stop();
        });
    } catch (const std::runtime_error& e) {
        load.error = e.what();
    }
    return load;
}

} // namespace

// Rewritten every 25 ms, a fifth of the time half old, half new: a file that
// never settles is refused once the guard's limit has passed. Whatever a load
// gives must have been in the file, unless the writer stalled in the middle
// of a rewrite for longer than the guard watches (a loaded machine may).
TEST(MaterialFile, RewrittenWhileReadLoadsOneOfItsVersionsOrIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("rewritten");
    const TwoVersions v;
    ASSERT_EQ(v.second.size(), v.first.size());
    ASSERT_NO_FATAL_FAILURE(writeAged(path, v.first, true));

    const std::string changing =
        "Material file " + path.toStdString() + " cannot be read: it kept changing while it was read";
    {
        InPlaceRewriter writer(path, v.first, v.second, std::chrono::milliseconds(5), std::chrono::milliseconds(20));
        ASSERT_TRUE(writer.isOpen());
        while (writer.rewrites == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = std::chrono::steady_clock::now();
        const Load load = loadOf(path);
        if (load.numbers) {
            EXPECT_TRUE(*load.numbers == v.firstNumbers || *load.numbers == v.secondNumbers ||
                        writer.longestMix() >= GuardedPause)
                << "a material that was never in the file";
            EXPECT_GE(writer.longestStill(), std::chrono::seconds(1)) << "a file that never settled was read";
        } else {
            EXPECT_EQ(load.error, changing);
            EXPECT_GE(std::chrono::steady_clock::now() - start, ChangeLimit);
        }
        EXPECT_GT(writer.rewrites, 20);
    }
    // Once the writer has stopped, the file loads again.
    const Load after = loadOf(path);
    ASSERT_TRUE(after.numbers) << after.error;
    EXPECT_TRUE(*after.numbers == v.firstNumbers || *after.numbers == v.secondNumbers);
}

// A writer that pauses between the two halves of one rewrite in place: a
// load started in the pause waits until the file has settled, and so gets
// the whole second version where the pause is shorter than the settle time
// and the watch after it. A longer pause looks like a finished write: what
// the guard then still promises is that it read nothing changed within the
// settle time.
TEST(MaterialFile, SlowWriterIsWaitedForAndNotReadHalfWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TwoVersions v;
    ASSERT_FALSE(v.mixNumbers == v.secondNumbers || v.mixNumbers == v.firstNumbers);
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    int n = 0;
    for (const milliseconds pause : {milliseconds(100), milliseconds(1000), milliseconds(3000)}) {
        SCOPED_TRACE(std::to_string(pause.count()) + " ms between the halves");
        const QString path = dir.filePath(QString::number(++n));
        ASSERT_NO_FATAL_FAILURE(writeAged(path, v.first, true));
        std::atomic<bool> firstHalfWritten{false};
        Clock::time_point firstHalf, secondHalf;
        std::thread writer([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            const qsizetype half = v.second.size() / 2;
            (void)::pwrite(fd, v.second.constData(), size_t(half), 0);
            firstHalf = Clock::now();
            firstHalfWritten = true;
            std::this_thread::sleep_for(pause);
            secondHalf = Clock::now();
            (void)::pwrite(fd, v.second.constData() + half, size_t(v.second.size() - half), half);
            ::close(fd);
        });
        while (!firstHalfWritten)
            std::this_thread::sleep_for(milliseconds(1));
        const Load load = loadOf(path);
        const Clock::time_point done = Clock::now();
        writer.join();
        ASSERT_TRUE(load.numbers) << load.error;
        EXPECT_GT(load.stopAsked, 1) << "the load did not wait for a file changed a moment ago";
        if (secondHalf - firstHalf < GuardedPause) {
            EXPECT_EQ(*load.numbers, v.secondNumbers) << "a material that was never whole in the file";
        } else {
            EXPECT_TRUE(*load.numbers == v.secondNumbers || *load.numbers == v.mixNumbers);
            EXPECT_GE(std::min(done, secondHalf) - firstHalf, std::chrono::seconds(1))
                << "read before the file had settled";
        }
    }
}

// A file last changed more than a second ago is read at once: the guard asks
// whether to stop once, before its only run. A wait is cut short by Stop.
TEST(MaterialFile, SettledFileLoadsWithoutWaitingAndAWaitCanBeCancelled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TwoVersions v;
    const QString old = dir.filePath("old");
    ASSERT_NO_FATAL_FAILURE(writeAged(old, v.first, true));
    const QString recent = dir.filePath("recent");
    ASSERT_NO_FATAL_FAILURE(writeAged(recent, v.second, false));
    std::this_thread::sleep_for(FileSettleTime + std::chrono::milliseconds(100));
    for (const QString& path : {old, recent}) {
        SCOPED_TRACE(path.toStdString());
        const Load load = loadOf(path);
        ASSERT_TRUE(load.numbers) << load.error;
        EXPECT_EQ(load.stopAsked, 1);
    }
    EXPECT_EQ(*loadOf(recent).numbers, v.secondNumbers);

    // Just written: the load waits, asking all the while, and stops when told.
    const QString fresh = dir.filePath("fresh");
    ASSERT_NO_FATAL_FAILURE(writeAged(fresh, v.first, false));
    int asked = 0;
    const Load cancelled = loadOf(fresh, [&] { return ++asked == 3; });
    EXPECT_EQ(cancelled.error, "Material file " + fresh.toStdString() + " cannot be read: the read was cancelled");
    EXPECT_EQ(cancelled.stopAsked, 3);
}
