// Saves over files that a replacement by rename would refuse or change: the
// file itself is written there, and it keeps its inode, owner, group, mode and
// other names. Ordinary files are still replaced whole.
#include "controls/TMemo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Longer than anything saved here, so a tail left over shows.
const QByteArray OldContent(4096, 'x');
// What the fixture's memo saves, and what the child processes save.
const QByteArray MemoContent = "1\r\n2\r\n";
const QByteArray ChildContent = "line 0\r\nline 1\r\nline 2\r\n";

const uid_t Nobody = 65534;
const gid_t NoGroup = 65534;

bool isRoot()
{
    return geteuid() == 0;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString& path)
{
    struct stat result {};
    EXPECT_EQ(::stat(encoded(path).constData(), &result), 0) << path.toStdString();
    return result;
}

mode_t modeOf(const QString& path)
{
    return statOf(path).st_mode & 07777;
}

bool exists(const QString& path)
{
    struct stat result {};
    return ::lstat(encoded(path).constData(), &result) == 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Writes Bytes to Path and gives it Mode (and, as root, Owner and Group).
void writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644, uid_t owner = 0, gid_t group = 0)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    if (isRoot())
        ASSERT_EQ(::chown(encoded(path).constData(), owner, group), 0) << path.toStdString();
    ASSERT_EQ(::chmod(encoded(path).constData(), mode), 0) << path.toStdString();
}

QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

struct ChildResult {
    int exitCode = -1;
    QByteArray output;
};

ChildResult runChild(const QString& program, const QStringList& arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Another user may not reach the test's X server.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    ChildResult result;
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "child did not finish: " << child.errorString().toStdString();
        return result;
    }
    result.exitCode = child.exitCode();
    result.output = child.readAllStandardOutput();
    return result;
}

class MemoInPlace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        memo.Append("1");
        memo.Append("2");
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    TMemo memo;
};

} // namespace

// An ordinary file is replaced by a new one (a failed save keeps the old one
// whole), which gets the old one's permission bits exactly, set-id bits too.
TEST_F(MemoInPlace, OrdinaryFileIsReplacedWithItsMode)
{
    const mode_t modes[] = {0644, 0600, 0640, 04750, 02755, 0444, 0400};
    const QString name = path("Material.txt");
    for (const mode_t mode : modes) {
        SCOPED_TRACE(std::to_string(mode));
        // A user may not write a read-only file at all (tested as nobody below).
        if (!isRoot() && !(mode & S_IWUSR))
            continue;
        writeFile(name, OldContent, mode);
        const ino_t before = statOf(name).st_ino;
        memo.SaveToFile(name);
        EXPECT_EQ(readFile(name), MemoContent);
        EXPECT_EQ(modeOf(name), mode);
        EXPECT_NE(statOf(name).st_ino, before) << "written in place, not replaced";
        EXPECT_EQ(folderEntries(folder.path()), QStringList{"Material.txt"});
    }
}

TEST_F(MemoInPlace, HardLinkedFileStaysOneFile)
{
    const QString name = path("Material.txt");
    const QString other = path("Other name.txt");
    writeFile(name, OldContent, 0640);
    ASSERT_EQ(::link(encoded(name).constData(), encoded(other).constData()), 0);
    const ino_t before = statOf(name).st_ino;

    memo.SaveToFile(name);
    EXPECT_EQ(readFile(name), MemoContent);
    EXPECT_EQ(readFile(other), MemoContent);
    EXPECT_EQ(statOf(name).st_ino, before);
    EXPECT_EQ(statOf(name).st_nlink, 2u);
    EXPECT_EQ(modeOf(name), 0640u);
}

// The link stays a link to the same place; the file it points to is written,
// or made when it is not there yet.
TEST_F(MemoInPlace, SymbolicLinkStaysALink)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("target"));
    const QString link = path("Link.txt");
    const QString target = path("target/Material.txt");
    const QByteArray pointsTo = "target/Material.txt";
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "dangling link");
        QFile::remove(link);
        QFile::remove(target);
        if (targetExists)
            writeFile(target, OldContent, 0600);
        ASSERT_EQ(::symlink(pointsTo.constData(), encoded(link).constData()), 0);

        memo.SaveToFile(link);
        struct stat linkStat {};
        ASSERT_EQ(::lstat(encoded(link).constData(), &linkStat), 0);
        EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
        char buffer[256] = {};
        EXPECT_EQ(QByteArray(buffer, ::readlink(encoded(link).constData(), buffer, sizeof buffer)), pointsTo);
        EXPECT_EQ(readFile(target), MemoContent);
        if (targetExists)
            EXPECT_EQ(modeOf(target), 0600u);
        EXPECT_EQ(folderEntries(path("target")), QStringList{"Material.txt"});
    }
}

// A name so long that the temporary name beside it cannot be made: the file
// is still made and saved over. Lengths count bytes, not characters.
TEST_F(MemoInPlace, LongNamesAreSavedOver)
{
    const QString names[] = {
        QString(245, 'a') + ".txt",          // 249 bytes
        QString(251, 'a') + ".txt",          // 255 bytes, the longest allowed
        QString(125, QChar(0xe9)) + "a.txt", // 255 bytes in UTF-8, 130 characters
    };
    for (const QString& fileName : names) {
        SCOPED_TRACE(encoded(fileName).size());
        const QString name = path(fileName);
        memo.SaveToFile(name);
        EXPECT_EQ(readFile(name), MemoContent);

        writeFile(name, OldContent, 0640);
        memo.SaveToFile(name);
        EXPECT_EQ(readFile(name), MemoContent);
        EXPECT_EQ(modeOf(name), 0640u);
        EXPECT_EQ(folderEntries(folder.path()), QStringList{fileName});
        QFile::remove(name);
    }
}

// Root saving a user's file (or a file of another group) leaves it theirs.
TEST_F(MemoInPlace, FileOfAnotherOwnerOrGroupKeepsThem)
{
    if (!isRoot())
        GTEST_SKIP() << "only root may give a file away; a user's case runs in OtherUser";
    struct Case {
        uid_t owner;
        gid_t group;
    };
    const Case cases[] = {{Nobody, 0}, {0, NoGroup}};
    const QString name = path("Material.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
        writeFile(name, OldContent, 0640, c.owner, c.group);
        const ino_t before = statOf(name).st_ino;
        memo.SaveToFile(name);
        const struct stat after = statOf(name);
        EXPECT_EQ(readFile(name), MemoContent);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_ino, before);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
}

// Saves as nobody: into a folder nobody may not create files in, and over
// root's file in a folder nobody may write. Where the plain write fails, the
// message is the plain write's.
TEST_F(MemoInPlace, OtherUser)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to act as another user";
    // Nobody must reach the folders.
    ASSERT_EQ(::chmod(encoded(folder.path()).constData(), 0755), 0);
    QDir dir(folder.path());
    ASSERT_TRUE(dir.mkdir("locked"));
    ASSERT_TRUE(dir.mkdir("open"));
    const QString own = path("locked/Own.txt");
    writeFile(own, OldContent, 0640, Nobody, NoGroup);
    // Nobody may write root's file but not set its mode: a complete write is
    // no error.
    const QString rootsLocked = path("locked/Root's.txt");
    writeFile(rootsLocked, OldContent, 0666, 0, NoGroup);
    const QString roots = path("open/Root.txt");
    writeFile(roots, OldContent, 0666, 0, NoGroup);
    const QString readOnly = path("open/Read only.txt");
    writeFile(readOnly, OldContent, 0444, Nobody, NoGroup);
    const QString linked = path("open/Linked.txt");
    writeFile(linked, OldContent, 0444, Nobody, NoGroup);
    ASSERT_EQ(::link(encoded(linked).constData(), encoded(path("open/Linked 2.txt")).constData()), 0);
    // A user's write clears set-id bits; the user's own file gets them back.
    const QString setId = path("open/Set id.txt");
    writeFile(setId, OldContent, 04750, Nobody, NoGroup);
    ASSERT_EQ(::link(encoded(setId).constData(), encoded(path("open/Set id 2.txt")).constData()), 0);
    ASSERT_EQ(::chmod(encoded(path("locked")).constData(), 0555), 0);
    ASSERT_EQ(::chmod(encoded(path("open")).constData(), 0777), 0);

    struct Case {
        QString name;
        bool saved;
        uid_t owner;
        mode_t mode;
    };
    const Case cases[] = {
        {own, true, Nobody, 0640},
        {rootsLocked, true, 0, 0666},
        {roots, true, 0, 0666},
        {setId, true, Nobody, 04750},
        {path("locked/New.txt"), false, 0, 0},
        {readOnly, false, Nobody, 0444}, // replaced whole, were it writable
        {linked, false, Nobody, 0444},   // written in place, were it writable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const bool existed = exists(c.name);
        const ino_t before = existed ? statOf(c.name).st_ino : 0;
        const ChildResult result = runChild(SAVE_AS_USER, {"nobody", c.name});
        if (c.saved) {
            EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
            EXPECT_EQ(readFile(c.name), ChildContent);
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.output.toStdString(),
                      "Cannot create file " + c.name.toStdString() + ": Permission denied");
            if (existed)
                EXPECT_EQ(readFile(c.name), OldContent);
            else
                EXPECT_FALSE(exists(c.name));
        }
        if (existed) {
            const struct stat after = statOf(c.name);
            EXPECT_EQ(after.st_ino, before);
            EXPECT_EQ(after.st_uid, c.owner);
            EXPECT_EQ(after.st_mode & 07777, c.mode);
        }
    }
    EXPECT_EQ(folderEntries(path("locked")), (QStringList{"Own.txt", "Root's.txt"}));
    EXPECT_EQ(folderEntries(path("open")),
              (QStringList{"Linked 2.txt", "Linked.txt", "Read only.txt", "Root.txt", "Set id 2.txt", "Set id.txt"}));
    ::chmod(encoded(path("locked")).constData(), 0755);
}

// A write that fails in place names the file and the cause, and puts the old
// bytes back (the file-size limit lets the old ones be written again).
TEST_F(MemoInPlace, WriteErrorInPlaceKeepsTheOldBytes)
{
    const QString name = path("Material.txt");
    writeFile(name, "old\r\n");
    ASSERT_EQ(::link(encoded(name).constData(), encoded(path("Other.txt")).constData()), 0);
    // A full disk: the child may write no more than 64 bytes.
    const ChildResult result = runChild(SAVE_UNDER_LIMIT, {name, "64"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output.toStdString(), "Stream write error in " + name.toStdString() + ": File too large");
    EXPECT_EQ(readFile(name), "old\r\n");
    EXPECT_EQ(statOf(name).st_nlink, 2u);
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{"Material.txt", "Other.txt"}));
}
