// A save keeps the file's ACL and extended attributes: a replacement gets
// them before it takes the old file's place, and a file whose attributes
// the saving user cannot copy is written in place. On an ext4 of the test's
// own (the machine's /tmp may have no ACLs or user attributes), set with
// setfacl and setfattr, saved by root and by nobody. A name that is a loop
// of symbolic links is refused and the links stay.
#include "tests/files/SaveTestSupport.h"
#include "tests/files/ScratchFileSystem.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include <sys/xattr.h>

using namespace SaveTest;

namespace {

// Every attribute of a file by name, as root sees them (trusted ones too).
std::map<std::string, std::string> attributesOf(const QString& path)
{
    std::map<std::string, std::string> result;
    const QByteArray name = encoded(path);
    char list[4096];
    const ssize_t size = ::listxattr(name.constData(), list, sizeof list);
    EXPECT_GE(size, 0) << path.toStdString();
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(list + at)) + 1) {
        char value[4096];
        const ssize_t length = ::getxattr(name.constData(), list + at, value, sizeof value);
        EXPECT_GE(length, 0) << list + at;
        result[list + at] = std::string(value, std::size_t(std::max<ssize_t>(length, 0)));
    }
    return result;
}

const QByteArray OldBytes = materialFile(52);

} // namespace

TEST(SaveAttributes, ReplacementTakesTheAclAndAttributesOrTheFileIsWrittenInPlace)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to make and mount a file system (mkfs.ext4, mount -o loop)";
    QTemporaryDir sourceFolder;
    ::chmod(encoded(sourceFolder.path()).constData(), 0755);
    const QString source = sourceFolder.filePath("material");
    writeFile(source, materialFile(99));
    ScratchFileSystem fs(ScratchFileSystem::Ext4);
    ASSERT_TRUE(fs.isMounted());
    {
        const QString probe = fs.path("probe");
        writeFile(probe, "");
        QProcess setfacl;
        setfacl.start(tool("setfacl"), {"-m", "u:1:rw", probe});
        if (!setfacl.waitForFinished() || setfacl.exitCode() != 0)
            GTEST_SKIP() << "this ext4 has no ACLs";
        QFile::remove(probe);
    }

    struct Case {
        const char* what;
        bool asNobody;
        QStringList setfacl;    // arguments before the file name
        QStringList attributes; // name=value pairs for setfattr
        mode_t mode;
        bool folderDefaultAcl;
        bool replaced; // else written in place
    };
    const Case cases[] = {
        // User 1 may write, the group only read: the mode alone (0660 as a
        // new file would have it) would give the group the write right.
        {"ACL and user attribute, saved by root", false, {"-m", "u:1:rw,g::r"}, {"user.note=kept"}, 0640, false, true},
        {"ACL and user attribute, saved by nobody", true, {"-m", "u:1:rw,g::r"}, {"user.note=kept"}, 0640, false, true},
        {"trusted attribute, which only root reads", false, {}, {"trusted.note=root's"}, 0644, false, true},
        // What the folder's default ACL gives a new file is not taken over.
        {"no ACL in a folder with a default ACL", false, {}, {}, 0644, true, true},
        // Nobody may read the security attribute but not set it.
        {"security attribute nobody may not set", true, {}, {"security.note=label"}, 0644, false, false},
        // Without the read right a user attribute cannot be read.
        {"user attribute of a file nobody may not read", true, {}, {"user.note=kept"}, 0200, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = fs.path(QString::number(++n));
        ASSERT_TRUE(QDir().mkdir(folder));
        const uid_t owner = c.asNobody ? Nobody : 0;
        const gid_t group = c.asNobody ? NoGroup : 0;
        ASSERT_EQ(::chown(encoded(folder).constData(), owner, group), 0);
        ASSERT_EQ(::chmod(encoded(folder).constData(), 0755), 0);
        if (c.folderDefaultAcl)
            ASSERT_TRUE(run("setfacl", {"-d", "-m", "u:1:rwx", folder}));
        const QString file = folder + "/Material.txt";
        writeFile(file, OldBytes, c.mode, owner, group);
        if (c.folderDefaultAcl)
            ASSERT_TRUE(run("setfacl", {"-b", file}));
        if (!c.setfacl.isEmpty())
            ASSERT_TRUE(run("setfacl", QStringList(c.setfacl) << file));
        for (const QString& attribute : c.attributes)
            ASSERT_TRUE(run("setfattr", {"-n", attribute.section('=', 0, 0), "-v", attribute.section('=', 1), file}));
        const struct stat before = statOf(file);
        const auto attributesBefore = attributesOf(file);
        ASSERT_EQ(attributesBefore.count("system.posix_acl_access"), std::size_t(c.setfacl.isEmpty() ? 0 : 1));

        const ChildResult result = runSaveChild(file, source, c.asNobody ? "nobody" : nullptr);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(readFile(file), readFile(source));
        const struct stat after = statOf(file);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(attributesOf(file), attributesBefore);
        EXPECT_EQ(folderEntries(folder), QStringList{"Material.txt"});
    }
}

TEST(SaveAttributes, LoopOfLinksIsRefusedAndLeftAsItIs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString a = folder.filePath("a");
    const QString b = folder.filePath("b");
    ASSERT_TRUE(QFile::link(b, a));
    ASSERT_TRUE(QFile::link(a, b));
    const QString source = folder.filePath("source");
    ::chmod(encoded(folder.path()).constData(), 0755);
    writeFile(source, materialFile(99));
    for (const QString& name : {a, b}) {
        SCOPED_TRACE(name.toStdString());
        const ChildResult result = runSaveChild(name, source);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "Cannot create file " + name.toStdString() + ": Too many levels of symbolic links");
    }
    EXPECT_EQ(QFile::symLinkTarget(a), b);
    EXPECT_EQ(QFile::symLinkTarget(b), a);
    // Links that lead nowhere are listed among the system entries.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString(),
        "a b source");
}
