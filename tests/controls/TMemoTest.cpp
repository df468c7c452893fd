#include "controls/TMemo.h"
#include "material/MaterialFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The file the export writes right after a normal start, all 183 bytes.
const QByteArray ExampleFile = "#This file contains values off all material parameters\r\n"
                               "[Ambient]\r\n52\r\n52\r\n52\r\n255\r\n"
                               "[Diffuse]\r\n205\r\n205\r\n205\r\n255\r\n"
                               "[Specular]\r\n0\r\n0\r\n0\r\n255\r\n"
                               "[Shininess]\r\n0\r\n"
                               "[Emission]\r\n0\r\n0\r\n0\r\n255\r\n";

QStringList exampleLines()
{
    TMaterial material;
    for (int i = 0; i < 3; ++i) {
        material.Ambient[i] = 52.0f / 255.0f;
        material.Diffuse[i] = 205.0f / 255.0f;
    }
    return materialFileLines(material);
}

void fill(TMemo& memo, const QStringList& lines)
{
    for (const QString& line : lines)
        memo.Append(line);
}

std::string saveError(const TMemo& memo, const QString& fileName)
{
    try {
        memo.SaveToFile(fileName);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "<no error>";
}

class MemoSave : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    TMemo memo;
};

} // namespace

TEST(MemoLines, LinesAndFileBytes)
{
    TMemo memo;
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_EQ(memo.FileBytes(), QByteArray());

    // An empty line is a line: it still gets its line end.
    memo.Append(QString());
    EXPECT_EQ(memo.Lines(), QStringList{QString()});
    EXPECT_EQ(memo.FileBytes(), "\r\n");

    memo.Append("a b");
    memo.Append(QString::fromUtf8("\xc3\xa9")); // é, one byte in Latin-1
    EXPECT_EQ(memo.Lines(), (QStringList{"", "a b", QString::fromUtf8("\xc3\xa9")}));
    EXPECT_EQ(memo.FileBytes(), QByteArray("\r\na b\r\n\xe9\r\n"));

    memo.Clear();
    EXPECT_TRUE(memo.Lines().isEmpty());
    memo.Append("x");
    EXPECT_EQ(memo.FileBytes(), "x\r\n");
}

TEST_F(MemoSave, WritesExactlyTheLinesBytes)
{
    fill(memo, exampleLines());
    const QString name = path("Material.txt");
    memo.SaveToFile(name);
    EXPECT_EQ(readFile(name), ExampleFile);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Material.txt"});

    // Emptied and filled again, the second file is the same.
    memo.Clear();
    fill(memo, exampleLines());
    const QString second = path("Again.txt");
    memo.SaveToFile(second);
    EXPECT_EQ(readFile(second), readFile(name));
}

TEST_F(MemoSave, ReplacesALongerFileCompletely)
{
    const QString name = path("Material.txt");
    writeFile(name, QByteArray(4096, 'x'));
    fill(memo, {"1", "2"});
    memo.SaveToFile(name);
    EXPECT_EQ(readFile(name), "1\r\n2\r\n");
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Material.txt"});
}

TEST_F(MemoSave, CannotCreateFile)
{
    writeFile(path("plain"), "keep\r\n");
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
    // The message names the file and the cause.
    const struct {
        QString name;
        std::string cause;
    } cases[] = {
        {path("missing/Material.txt"), "No such file or directory"},
        {path("plain/Material.txt"), "Not a directory"}, // parent is a file: fails for root too
        {path("folder"), "Is a directory"},
        {path("fifo"), "No such device or address"}, // no reader: the save neither waits nor feeds it
    };
    fill(memo, {"1"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(saveError(memo, c.name), "Cannot create file " + c.name.toStdString() + ": " + c.cause);
    }
    EXPECT_EQ(readFile(path("plain")), "keep\r\n");
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{"folder", "plain"})); // a FIFO is not listed
    EXPECT_TRUE(folderEntries(path("folder")).isEmpty());
}

TEST_F(MemoSave, CannotCreateFileInReadOnlyFolder)
{
    // A file already there is written in place (TMemoInPlaceTest); a new one
    // cannot be made. Root writes regardless of permission bits, so root
    // saves as nobody, in a folder of nobody's.
    writeFile(path("Material.txt"), "old\r\n");
    const QString name = path("New.txt");
    const bool asNobody = geteuid() == 0;
    if (asNobody) {
        const uid_t nobody = 65534;
        ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), nobody, nobody), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    std::string error;
    if (asNobody) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen"); // nobody may not reach the test's X server
        child.setProcessEnvironment(environment);
        child.start(SAVE_AS_USER, {"nobody", name});
        ASSERT_TRUE(child.waitForFinished(30000)) << child.errorString().toStdString();
        EXPECT_EQ(child.exitCode(), 1);
        error = child.readAllStandardOutput().toStdString();
    } else {
        fill(memo, {"1"});
        error = saveError(memo, name);
    }
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(error, "Cannot create file " + name.toStdString() + ": Permission denied");
    EXPECT_EQ(readFile(path("Material.txt")), "old\r\n");
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Material.txt"});
}

// A full disk, played by a file-size limit in a child process: the write
// fails, the file that was there stays as it was, and no temporary file is
// left behind. The same child with room to write replaces the file, so the
// limit is what makes the difference.
TEST_F(MemoSave, WriteErrorKeepsTheExistingFile)
{
    const QString name = path("Material.txt");
    struct Case {
        const char* limit;
        int exitCode;
        std::string output;
    };
    const Case cases[] = {
        {"64", 1, "Stream write error in " + name.toStdString() + ": File too large"},
        {"1048576", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        writeFile(name, "old\r\n");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(SAVE_UNDER_LIMIT, {name, c.limit});
        ASSERT_TRUE(child.waitForFinished(30000)) << child.errorString().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), c.exitCode);
        EXPECT_EQ(child.readAllStandardOutput().toStdString(), c.output);
        const QByteArray content = readFile(name);
        if (c.exitCode == 0) {
            EXPECT_TRUE(content.startsWith("line 0\r\nline 1\r\n"));
            EXPECT_GT(content.size(), 64);
        } else {
            EXPECT_EQ(content, "old\r\n");
        }
        EXPECT_EQ(folderEntries(folder.path()), QStringList{"Material.txt"});
    }
}
