#pragma once

// A small file system of the test's own (ext4 on a loop device, or tmpfs),
// made and mounted as root for the length of a test, and the tools that
// make it.

#include "tests/files/SaveTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>

namespace SaveTest {

// mkfs.ext4 lives in /usr/sbin, which not every PATH holds.
inline QString tool(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) : found;
}

inline bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool(program), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAll().toStdString() << process.errorString().toStdString();
        return false;
    }
    return true;
}

// A file system of the test's own, mounted until the end of the test.
class ScratchFileSystem {
public:
    enum Kind { Ext4, Tmpfs };

    // Ext4: 4 MiB of 1 KiB blocks with mkfs's default of 5 % kept for root,
    // Inodes inodes where given. Tmpfs: 512 KiB.
    explicit ScratchFileSystem(Kind kind, int inodes = 0)
    {
        if (!place.isValid())
            return;
        // Nobody must reach the mount.
        ::chmod(encoded(place.path()).constData(), 0755);
        point = place.filePath("mnt");
        QDir().mkdir(point);
        if (kind == Ext4) {
            const QString image = place.filePath("disk.img");
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(4 << 20))
                return;
            file.close();
            QStringList options = {"-q", "-F", "-b", "1024"};
            if (inodes)
                options << "-N" << QString::number(inodes);
            if (!run("mkfs.ext4", options << image) || !run("mount", {"-o", "loop", image, point}))
                return;
        } else if (!run("mount", {"-t", "tmpfs", "-o", "size=512k,mode=0755", "tmpfs", point})) {
            return;
        }
        mounted = true;
    }
    ~ScratchFileSystem()
    {
        if (mounted && !run("umount", {point}))
            run("umount", {"-l", point});
    }
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    bool isMounted() const { return mounted; }
    QString path(const QString& name) const { return point + "/" + name; }

    // Fills every block, as root, which may also take the blocks kept for
    // root: no user has a block left. A sync between rounds lets the file
    // system settle what it had set aside for data not yet written.
    bool fillToTheLastBlock()
    {
        const QByteArray block(1024, 'f');
        for (int round = 0; round < 8; ++round) {
            const int fd = ::open(encoded(path(".filler" + QString::number(fillers++))).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                break;
            int written = 0;
            while (::write(fd, block.constData(), std::size_t(block.size())) > 0)
                ++written;
            ::fsync(fd);
            ::close(fd);
            if (written == 0)
                break;
        }
        return !blockLeft();
    }

    // Gives the filled blocks back.
    void releaseFillers()
    {
        while (fillers > 0)
            ::unlink(encoded(path(".filler" + QString::number(--fillers))).constData());
        ::sync();
    }

    // Takes every free inode with empty files.
    bool useEveryInode()
    {
        QDir().mkdir(path(".inodes"));
        for (int i = 0; i < 100000; ++i) {
            const int fd = ::open(encoded(path(".inodes/" + QString::number(i))).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
        return false;
    }

private:
    bool blockLeft()
    {
        const QByteArray probe = encoded(path(".probe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const char byte = 0;
        const bool wrote = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
        ::close(fd);
        ::unlink(probe.constData());
        return wrote;
    }

    QTemporaryDir place;
    QString point;
    bool mounted = false;
    int fillers = 0;
};

} // namespace SaveTest
