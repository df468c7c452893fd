#include "files/FileSaving.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void throwCannotCreate(const QString& FileName)
{
    throw std::runtime_error(("Cannot create file " + FileName).toStdString());
}

[[noreturn]] void throwWriteError()
{
    throw std::runtime_error("Stream write error");
}

// A plain write: the file itself is truncated and written, so it keeps its
// inode, owner, group, mode and every other name it has.
void writeInPlace(const QString& FileName, const QByteArray& Bytes, const struct stat& Old)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwCannotCreate(FileName);
    if (file.write(Bytes) != Bytes.size() || !file.flush())
        throwWriteError();
    // A write by anyone but root clears the set-id bits; the owner may put
    // them back (for anyone else the file stays as the write left it).
    if (Old.st_uid == geteuid())
        ::fchmod(file.handle(), Old.st_mode & 07777);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throwWriteError();
}

// QSaveFile names its temporary file after the target plus ".XXXXXX"; for a
// name of 249 bytes or more that no longer fits the folder, and the
// replacement fails only once everything is written.
bool temporaryNameTooLong(const QString& FileName)
{
    // The file a link points to is the one replaced, so its name counts.
    const QFileInfo target(QFileInfo(FileName).canonicalFilePath());
    const long limit = ::pathconf(QFile::encodeName(target.absolutePath()).constData(), _PC_NAME_MAX);
    return QFile::encodeName(target.fileName()).size() + 7 > (limit > 0 ? limit : NAME_MAX);
}

// Where a new file put in place of this one by a rename cannot be made or
// would not be the same file: its other names would keep the old content.
bool replacementDoesNotFit(const QString& FileName, const struct stat& Target)
{
    return !S_ISREG(Target.st_mode) || Target.st_nlink > 1 || temporaryNameTooLong(FileName);
}

} // namespace

void SaveBytesToFile(const QString& FileName, const QByteArray& Bytes)
{
    // stat follows a symbolic link, as QSaveFile and QFile do: the link stays
    // and the file it points to is what is written.
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(FileName).constData(), &old) == 0;
    if (exists && replacementDoesNotFit(FileName, old)) {
        writeInPlace(FileName, Bytes, old);
        return;
    }

    QSaveFile file(FileName);
    // A folder that refuses the temporary file (no write permission on it)
    // still lets a writable file in it be written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotCreate(FileName);
    if (exists) {
        struct stat created {};
        if (::fstat(file.handle(), &created) != 0)
            throwCannotCreate(FileName);
        // The new file would change hands: root saving a user's file would
        // take it over, a user may not rename over someone else's file in a
        // shared folder, and a folder may hand out a group of its own.
        if (created.st_ino != old.st_ino && (created.st_uid != old.st_uid || created.st_gid != old.st_gid)) {
            file.cancelWriting();
            writeInPlace(FileName, Bytes, old);
            return;
        }
    }
    // The write only fills the buffer. Flushed on its own, because commit()
    // misses an error of the flush it does itself (seen with Qt 6.4: a file
    // cut short by a full disk was renamed over the target all the same).
    // On a throw, QSaveFile's destructor drops the temporary file.
    if (file.write(Bytes) != Bytes.size() || !file.flush())
        throwWriteError();
    // QSaveFile copies the mode through QFileInfo, whose user flags are the
    // caller's access (root would turn a read-only file into 644) and which
    // has no set-id bits. Set after the write, which would clear those bits.
    if (exists && ::fchmod(file.handle(), old.st_mode & 07777) != 0)
        throwWriteError();
    if (!file.commit())
        throwWriteError();
}
