// Saves on real file systems that the test makes, mounts and fills: a small
// ext4 on a loop device and a small tmpfs. Where a file is written in place
// (hard links, a long name, another owner, a folder that refuses new files),
// a full disk must leave the old bytes as they were and say why; a save that
// needs no new block still succeeds. With every inode taken, a save over a
// file that is written in place needs none.
#include "tests/files/SaveTestSupport.h"
#include "tests/files/ScratchFileSystem.h"

#include <QTemporaryDir>

#include <cerrno>
#include <vector>

#include <fcntl.h>

using namespace SaveTest;

namespace {

// The bytes a save writes, in files the child reads.
class Sources {
public:
    Sources()
    {
        ::chmod(encoded(folder.path()).constData(), 0755);
        writeFile(material(), materialFile(99));
        // Larger than the old file's blocks, as a picture of the view is.
        writeFile(large(), QByteArray(9000, 'n'));
    }
    QString material() const { return folder.filePath("material"); }
    QString large() const { return folder.filePath("large"); }

private:
    QTemporaryDir folder;
};

// One file to save over, in a folder of its own.
struct Target {
    const char* what;
    QString file;
    QString otherName; // a hard link, where there is one
};

const QByteArray OldBytes = materialFile(52);

// The four places where a file is written in place, and an ordinary file,
// for a saving user (root or nobody).
std::vector<Target> makeTargets(const ScratchFileSystem& fs, bool asNobody)
{
    const uid_t me = asNobody ? Nobody : 0;
    const gid_t myGroup = asNobody ? NoGroup : 0;
    const auto folder = [&](const QString& name, mode_t mode, uid_t owner, gid_t group) {
        const QString path = fs.path(name);
        EXPECT_TRUE(QDir().mkdir(path));
        EXPECT_EQ(::chown(encoded(path).constData(), owner, group), 0);
        EXPECT_EQ(::chmod(encoded(path).constData(), mode), 0);
        return path + "/";
    };
    std::vector<Target> targets;

    const QString ordinary = folder("ordinary", 0755, me, myGroup) + "Material.txt";
    writeFile(ordinary, OldBytes, 0644, me, myGroup);
    targets.push_back({"ordinary file", ordinary, {}});

    const QString linked = folder("link", 0755, me, myGroup) + "Material.txt";
    writeFile(linked, OldBytes, 0644, me, myGroup);
    EXPECT_EQ(::link(encoded(linked).constData(), encoded(fs.path("link/Other name.txt")).constData()), 0);
    targets.push_back({"hard link", linked, fs.path("link/Other name.txt")});

    const QString longName = folder("long", 0755, me, myGroup) + QString(245, 'a') + ".txt";
    writeFile(longName, OldBytes, 0644, me, myGroup);
    targets.push_back({"name of 249 bytes", longName, {}});

    // A folder anyone may write in: only the owner tells that the file must
    // stay where it is.
    const QString others = folder("owner", 0777, 0, 0) + "Material.txt";
    if (asNobody)
        writeFile(others, OldBytes, 0666, 0, 0);
    else
        writeFile(others, OldBytes, 0644, Nobody, NoGroup);
    targets.push_back({"another owner", others, {}});

    // Nobody may not write in root's folder; for root, the folder is made
    // immutable.
    const QString locked = folder("locked", 0755, 0, 0) + "Material.txt";
    writeFile(locked, OldBytes, 0644, me, myGroup);
    if (asNobody)
        EXPECT_EQ(::chmod(encoded(fs.path("locked")).constData(), 0555), 0);
    else
        EXPECT_TRUE(run("chattr", {"+i", fs.path("locked")}));
    targets.push_back({"folder that refuses new files", locked, {}});
    return targets;
}

// New content for the same file, its owner and mode as they are.
void rewrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
}

struct Snapshot {
    std::string bytes;
    std::string otherBytes;
    ino_t inode = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    QStringList entries;
};

Snapshot snapshotOf(const Target& target)
{
    const struct stat status = statOf(target.file);
    return {readFile(target.file),
            target.otherName.isEmpty() ? std::string() : readFile(target.otherName),
            status.st_ino,
            status.st_uid,
            mode_t(status.st_mode & 07777),
            folderEntries(QFileInfo(target.file).path())};
}

} // namespace

TEST(FullDisk, InPlaceSavesKeepTheOldBytesAndSayWhy)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to make and mount file systems (mkfs.ext4, mount -o loop, tmpfs)";
    const Sources sources;
    const struct {
        const char* what;
        ScratchFileSystem::Kind kind;
    } systems[] = {{"ext4", ScratchFileSystem::Ext4}, {"tmpfs", ScratchFileSystem::Tmpfs}};
    for (const auto& system : systems) {
        for (const bool asNobody : {false, true}) {
            SCOPED_TRACE(std::string(system.what) + (asNobody ? " as nobody" : " as root"));
            ScratchFileSystem fs(system.kind);
            ASSERT_TRUE(fs.isMounted());
            const std::vector<Target> targets = makeTargets(fs, asNobody);
            for (const Target& target : targets) {
                // A material over a material needs no block that the file
                // does not have; only the file written in place can do
                // without one. The large save needs new blocks everywhere.
                const bool inPlace = target.what != std::string("ordinary file");
                const struct {
                    QString source;
                    bool saved;
                } saves[] = {{sources.material(), inPlace}, {sources.large(), false}};
                for (const auto& save : saves) {
                    SCOPED_TRACE(std::string(target.what) + ", " + QFileInfo(save.source).fileName().toStdString());
                    fs.releaseFillers();
                    ASSERT_NO_FATAL_FAILURE(rewrite(target.file, OldBytes));
                    const Snapshot before = snapshotOf(target);
                    ASSERT_TRUE(fs.fillToTheLastBlock()) << "a block is left";
                    const ChildResult result = runSaveChild(target.file, save.source, asNobody ? "nobody" : nullptr);
                    const Snapshot after = snapshotOf(target);
                    if (save.saved) {
                        EXPECT_EQ(result.exitCode, 0) << result.output;
                        EXPECT_EQ(after.bytes, readFile(save.source));
                        if (!target.otherName.isEmpty())
                            EXPECT_EQ(after.otherBytes, after.bytes);
                    } else {
                        EXPECT_EQ(result.exitCode, 1);
                        EXPECT_EQ(result.output,
                                  "Stream write error in " + target.file.toStdString() + ": No space left on device");
                        EXPECT_EQ(after.bytes, before.bytes);
                        EXPECT_EQ(after.otherBytes, before.otherBytes);
                    }
                    EXPECT_EQ(after.inode, before.inode);
                    EXPECT_EQ(after.owner, before.owner);
                    EXPECT_EQ(after.mode, before.mode);
                    EXPECT_EQ(after.entries, before.entries) << "a file left behind or lost";
                }
            }
            run("chattr", {"-i", fs.path("locked")});
        }
    }
}

// No inode is left for a temporary file: a file written in place is saved
// all the same (also an ordinary one, which would otherwise be replaced),
// and only a new file cannot be made.
TEST(FullInodeTable, SavesInPlaceNeedNoNewFile)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to make and mount a file system (mkfs.ext4, mount -o loop)";
    const Sources sources;
    ScratchFileSystem fs(ScratchFileSystem::Ext4, 16);
    ASSERT_TRUE(fs.isMounted());
    ASSERT_TRUE(QDir().mkdir(fs.path("shared")));
    ASSERT_EQ(::chmod(encoded(fs.path("shared")).constData(), 0777), 0);
    const QString nobodys = fs.path("shared/Nobody's.txt");
    writeFile(nobodys, OldBytes, 0644, Nobody, NoGroup);
    const QString roots = fs.path("shared/Root's.txt");
    writeFile(roots, OldBytes, 0666, 0, 0);
    const QString own = fs.path("shared/Own.txt");
    writeFile(own, OldBytes, 0644, 0, 0);
    ASSERT_TRUE(fs.useEveryInode()) << "an inode is left";

    const struct {
        const char* what;
        QString file;
        const char* user;
    } cases[] = {
        {"root over nobody's file", nobodys, nullptr},
        {"nobody over root's file", roots, "nobody"},
        {"root over its own file", own, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const struct stat before = statOf(c.file);
        const ChildResult result = runSaveChild(c.file, sources.material(), c.user);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(readFile(c.file), readFile(sources.material()));
        const struct stat after = statOf(c.file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
    const QString added = fs.path("shared/New.txt");
    const ChildResult result = runSaveChild(added, sources.material());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Cannot create file " + added.toStdString() + ": No space left on device");
    EXPECT_EQ(folderEntries(fs.path("shared")), (QStringList{"Nobody's.txt", "Own.txt", "Root's.txt"}));
}
