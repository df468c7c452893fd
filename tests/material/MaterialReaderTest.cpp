/*
 * Runs the reader of material files on texts in memory and on real files. One good text of 23
 * lines is the base, and each case changes a small piece of it, so that the expected numbers or
 * the expected line of the error follow from that change. The file tests add what the text tests
 * cannot show: limits on size and kind, and a file that is rewritten while it is read.
 */
#include "material/MaterialReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/InPlaceRewriter.h"

#include <stdexcept>
#include <sys/stat.h>
#include <thread>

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

// A writer keeps switching the file between two good texts while it is loaded again and again.
// Each load has to give one of the two or be refused; a mixture fails.
TEST(MaterialFile, RewrittenWhileReadLoadsOneOfItsVersionsOrIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("rewritten");
    const QByteArray first = fileText();
    // The same length, other numbers in every group.
    const QByteArray second =
        replaced(replaced(replaced(first, "\r\n84\r\n", "\r\n48\r\n"), "199", "100"), "254", "111");
    // With equal lengths the size of the file cannot give a change away.
    ASSERT_EQ(second.size(), first.size());
    MaterialNumbers secondNumbers = expectedNumbers();
    // Index 0 is ambient red (84 to 48), 4 is diffuse red (199 to 100) and 15 is emission alpha
    // (254 to 111). A mixture has some old and some new of these and equals neither set.
    secondNumbers.colours[0] = 48;
    secondNumbers.colours[4] = 100;
    secondNumbers.colours[15] = 111;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(first);
    file.close();

    // Rewritten every 25 ms, a fifth of the time half old, half new: a file
    // that keeps changing. Whatever a load gives must have been in the file.
    const std::string changing =
        "Material file " + path.toStdString() + " cannot be read: it changed while it was read";
    int refused = 0;
    {
        // 5 ms half written and 20 ms whole make the 25 ms round. The writer lives in this block
        // and is gone before the final load.
        InPlaceRewriter writer(path, first, second, std::chrono::milliseconds(5), std::chrono::milliseconds(20));
        ASSERT_TRUE(writer.isOpen());
        for (int load = 0; load < 20; ++load) {
            try {
                const MaterialNumbers numbers = readMaterialFile(path);
                EXPECT_TRUE(numbers == expectedNumbers() || numbers == secondNumbers)
                    << "load " << load << " gave a material that was never in the file";
            } catch (const std::runtime_error& e) {
                // Being changed is the one reason for refusal allowed here; a parse error would
                // mean that a half-written text got through to the parser.
                EXPECT_EQ(e.what(), changing);
                ++refused;
            }
            // 7 does not divide 25, so the loads meet the writer at varying points of its round.
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
        // Shows that the file really changed during the loads; with an idle writer the checks
        // above would prove nothing.
        EXPECT_GT(writer.rewrites, 20);
    }
    EXPECT_GT(refused, 0) << "a file that keeps changing is refused";
    // Once the writer has stopped, the file loads again.
    EXPECT_TRUE(readMaterialFile(path) == expectedNumbers() || readMaterialFile(path) == secondNumbers);
}
