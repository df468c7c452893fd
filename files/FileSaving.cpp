#include "files/FileSaving.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString systemText(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

[[noreturn]] void throwCannotCreate(const QString& FileName, const QString& Cause)
{
    throw std::runtime_error(QStringLiteral("Cannot create file %1: %2").arg(FileName, Cause).toStdString());
}

[[noreturn]] void throwWriteError(const QString& FileName, const QString& Cause)
{
    throw std::runtime_error(QStringLiteral("Stream write error in %1: %2").arg(FileName, Cause).toStdString());
}

class Descriptor {
public:
    explicit Descriptor(int Fd) : fd(Fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd; }
    // Closed here so that an error of the close is seen.
    int close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

// Writes all of Bytes from offset 0; a short write goes on where it stopped.
// Gives 0 or the error.
int writeFromStart(int Fd, const QByteArray& Bytes)
{
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::pwrite(Fd, Bytes.constData() + done, std::size_t(Bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

int readWhole(int Fd, QByteArray& Bytes)
{
    Bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(Fd, buffer, sizeof buffer, off_t(Bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        Bytes.append(buffer, n);
    }
}

// A write by anyone without CAP_FSETID clears the set-id bits. The owner
// puts them back; for anyone else the mode is not theirs to set, and a
// complete write is no error.
void keepMode(int Fd, const struct stat& Old)
{
    struct stat now {};
    if (::fstat(Fd, &now) == 0 && (now.st_mode & 07777) != (Old.st_mode & 07777) && now.st_uid == ::geteuid())
        ::fchmod(Fd, Old.st_mode & 07777);
}

// A FIFO or a device: written as a stream, with nothing to cut or put back.
void writeStream(const QString& FileName, Descriptor& File, const QByteArray& Bytes)
{
    const int fd = File.get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(fd, Bytes.constData() + done, std::size_t(Bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throwWriteError(FileName, systemText(n < 0 ? errno : EIO));
        done += n;
    }
    if (File.close() != 0)
        throwWriteError(FileName, systemText(errno));
}

// The file itself is written, so it keeps its inode, owner, group, mode and
// every other name it has. It is never emptied first: the new bytes go over
// the old ones, the file is cut to their length and synced. The old bytes
// are kept and put back where the write, the cut or the sync fails, so a
// full disk leaves the file as it was; a kill on the way leaves the old
// bytes, the new ones, or the new ones followed by the rest of the old.
void writeInPlace(const QString& FileName, const QByteArray& Bytes, const struct stat& Found)
{
    const QByteArray path = QFile::encodeName(FileName);
    // Not blocking on the open: a FIFO without a reader fails instead of
    // waiting for one (and is not opened for reading, which would make this
    // process its reader).
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = S_ISREG(Found.st_mode) ? ::open(path.constData(), O_RDWR | flags) : -1;
    // A file one may write but not read is written without a copy to put back.
    const bool readable = fd >= 0;
    if (!readable && (!S_ISREG(Found.st_mode) || errno == EACCES))
        fd = ::open(path.constData(), O_WRONLY | flags);
    if (fd < 0)
        throwCannotCreate(FileName, systemText(errno));
    Descriptor file(fd);
    struct stat old {};
    if (::fstat(fd, &old) != 0)
        throwCannotCreate(FileName, systemText(errno));
    if (!S_ISREG(old.st_mode)) {
        writeStream(FileName, file, Bytes);
        return;
    }
    QByteArray oldBytes;
    if (readable) {
        if (const int error = readWhole(fd, oldBytes))
            throwCannotCreate(FileName, systemText(error));
    }

    const auto putBack = [&] {
        if (!readable || writeFromStart(fd, oldBytes) != 0 || ::ftruncate(fd, off_t(oldBytes.size())) != 0)
            return false;
        keepMode(fd, old);
        return ::fdatasync(fd) == 0;
    };
    const auto fail = [&](int Error) {
        QString cause = systemText(Error);
        if (!putBack())
            cause += QStringLiteral("; the file could not be put back as it was");
        throwWriteError(FileName, cause);
    };
    if (const int error = writeFromStart(fd, Bytes))
        fail(error);
    if (::ftruncate(fd, off_t(Bytes.size())) != 0)
        fail(errno);
    keepMode(fd, old);
    if (::fdatasync(fd) != 0)
        fail(errno);
    if (file.close() != 0)
        throwWriteError(FileName, systemText(errno));
}

// QSaveFile names its temporary file after the target plus ".XXXXXX"; for a
// name of 249 bytes or more that no longer fits the folder, and the
// replacement fails only once everything is written.
bool temporaryNameTooLong(const QFileInfo& Target)
{
    const long limit = ::pathconf(QFile::encodeName(Target.absolutePath()).constData(), _PC_NAME_MAX);
    return QFile::encodeName(Target.fileName()).size() + 7 > (limit > 0 ? limit : NAME_MAX);
}

// The owner and group a new file in the folder would get: the caller's, and
// the folder's group where the folder has the set-group-id bit. Told without
// making a file, so that a full inode table stops no save that can be made
// in place. (A mount that gives every file its folder's group is caught once
// the temporary file is open.)
bool newFileWouldChangeHands(const QFileInfo& Target, const struct stat& Old)
{
    struct stat folder {};
    if (::stat(QFile::encodeName(Target.absolutePath()).constData(), &folder) != 0)
        return false; // the temporary file cannot be made either; then in place
    const gid_t group = (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
    return Old.st_uid != ::geteuid() || Old.st_gid != group;
}

// Where a new file put in place of this one by a rename cannot be made or
// would not be the same file: its other names would keep the old content,
// root saving a user's file would take it over, a user may not rename over
// someone else's file in a shared folder.
bool replacementDoesNotFit(const QString& FileName, const struct stat& Target)
{
    if (!S_ISREG(Target.st_mode) || Target.st_nlink > 1)
        return true;
    // The file a link points to is the one replaced, so its name and folder count.
    const QFileInfo target(QFileInfo(FileName).canonicalFilePath());
    return temporaryNameTooLong(target) || newFileWouldChangeHands(target, Target);
}

// The names of a file's extended attributes (those the caller may list:
// user, system, security; trusted only for root), or false on an error.
// Through the path, which follows a symbolic link as the save does.
bool attributeNames(const QByteArray& Path, int Fd, std::vector<QByteArray>& Names)
{
    Names.clear();
    for (;;) {
        const ssize_t size = Fd >= 0 ? ::flistxattr(Fd, nullptr, 0) : ::listxattr(Path.constData(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP; // a file system without attributes has none to keep
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t got = Fd >= 0 ? ::flistxattr(Fd, list.data(), list.size())
                                    : ::listxattr(Path.constData(), list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew in between
        if (got < 0)
            return false;
        for (const QByteArray& name : list.left(got).split('\0'))
            if (!name.isEmpty())
                Names.push_back(name);
        return true;
    }
}

bool attributeValue(const QByteArray& Path, const QByteArray& Name, QByteArray& Value)
{
    for (;;) {
        const ssize_t size = ::getxattr(Path.constData(), Name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        Value.resize(size);
        const ssize_t got = ::getxattr(Path.constData(), Name.constData(), Value.data(), Value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        Value.resize(got);
        return true;
    }
}

// Gives the new file (Fd) exactly the extended attributes of the file at
// Path: its access ACL (system.posix_acl_access) and every other attribute
// the caller can read. What the folder's default ACL or the system gave the
// new file on its own and the old file lacks is taken off again. False where
// one cannot be read or set (no right, a security label that is not the
// caller's to set): the replacement would then not be the same file.
bool copyAttributes(const QByteArray& Path, int Fd)
{
    std::vector<QByteArray> names;
    if (!attributeNames(Path, -1, names))
        return false;
    std::vector<QByteArray> present;
    if (!attributeNames(Path, Fd, present))
        return false;
    for (const QByteArray& name : present)
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(Fd, name.constData()) != 0 &&
            errno != ENODATA)
            return false;
    QByteArray value;
    QByteArray now;
    for (const QByteArray& name : names) {
        if (!attributeValue(Path, name, value))
            return false;
        // Already equal (a label the system gives every new file): not set
        // again, which may need a right the caller does not have.
        const ssize_t size = ::fgetxattr(Fd, name.constData(), nullptr, 0);
        if (size == value.size()) {
            now.resize(size);
            if (::fgetxattr(Fd, name.constData(), now.data(), now.size()) == size && now == value)
                continue;
        }
        if (::fsetxattr(Fd, name.constData(), value.constData(), std::size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

void saveBytesToFile(const QString& FileName, const QByteArray& Bytes)
{
    // stat follows a symbolic link, as QSaveFile and QFile do: the link stays
    // and the file it points to is what is written.
    struct stat old {};
    const QByteArray path = QFile::encodeName(FileName);
    const bool exists = ::stat(path.constData(), &old) == 0;
    // A loop of links names no file: neither the links nor a new file in
    // place of one would be what was asked for.
    if (!exists && errno == ELOOP)
        throwCannotCreate(FileName, systemText(ELOOP));
    if (exists && replacementDoesNotFit(FileName, old)) {
        writeInPlace(FileName, Bytes, old);
        return;
    }

    // Without QSaveFile's direct-write fallback, which empties the file
    // before it writes.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        // A folder that refuses the temporary file (no write permission, no
        // free inode) still lets the file in it be written in place.
        if (exists) {
            writeInPlace(FileName, Bytes, old);
            return;
        }
        throwCannotCreate(FileName, file.errorString());
    }
    if (exists) {
        struct stat made {};
        if (::fstat(file.handle(), &made) != 0)
            throwCannotCreate(FileName, systemText(errno));
        if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
            file.cancelWriting();
            writeInPlace(FileName, Bytes, old);
            return;
        }
    }
    // The ACL and the other attributes go with the file; where they cannot,
    // the file keeps them by being written in place.
    if (exists && !copyAttributes(path, file.handle())) {
        file.cancelWriting();
        writeInPlace(FileName, Bytes, old);
        return;
    }
    // Written past QSaveFile's buffer: commit() misses an error of the flush
    // it does itself (seen with Qt 6.4: a file cut short by a full disk was
    // renamed over the target all the same), and the flush's own error text
    // is lost on a short write. On a throw, QSaveFile's destructor drops the
    // temporary file.
    if (const int error = writeFromStart(file.handle(), Bytes))
        throwWriteError(FileName, systemText(error));
    // QSaveFile copies the mode through QFileInfo, whose user flags are the
    // caller's access (root would turn a read-only file into 644) and which
    // has no set-id bits. Set after the write, which would clear those bits;
    // the temporary file is the caller's own, so this may not fail.
    if (exists && ::fchmod(file.handle(), old.st_mode & 07777) != 0)
        throwWriteError(FileName, systemText(errno));
    // commit() syncs too but goes on when the sync fails: bytes the disk did
    // not take must not replace the old file.
    if (::fdatasync(file.handle()) != 0)
        throwWriteError(FileName, systemText(errno));
    if (!file.commit())
        throwWriteError(FileName, file.errorString());
}
