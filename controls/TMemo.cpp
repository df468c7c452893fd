#include "controls/TMemo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

TMemo::TMemo(QWidget* Parent)
    : QPlainTextEdit(Parent)
{
    // A line buffer filled from code: an undo history would only grow.
    setUndoRedoEnabled(false);
    setLineWrapMode(NoWrap);
}

void TMemo::Clear()
{
    clear();
}

void TMemo::Append(const QString& Line)
{
    // Through a cursor of its own, so the view's cursor and selection stay.
    QTextCursor Cursor(document());
    Cursor.movePosition(QTextCursor::End);
    Cursor.insertText(Line + QLatin1Char('\n'));
}

QStringList TMemo::Lines() const
{
    QStringList Result = toPlainText().split(QLatin1Char('\n'));
    // The line end of the last line leaves an empty piece behind it.
    if (Result.last().isEmpty())
        Result.removeLast();
    return Result;
}

QByteArray TMemo::FileBytes() const
{
    QByteArray Bytes;
    for (const QString& Line : Lines()) {
        Bytes += Line.toLatin1();
        Bytes += "\r\n";
    }
    return Bytes;
}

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
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwCannotCreate(FileName);
    if (File.write(Bytes) != Bytes.size() || !File.flush())
        throwWriteError();
    // A write by anyone but root clears the set-id bits; the owner may put
    // them back (for anyone else the file stays as the write left it).
    if (Old.st_uid == geteuid())
        ::fchmod(File.handle(), Old.st_mode & 07777);
    File.close();
    if (File.error() != QFileDevice::NoError)
        throwWriteError();
}

// QSaveFile names its temporary file after the target plus ".XXXXXX"; for a
// name of 249 bytes or more that no longer fits the folder, and the
// replacement fails only once everything is written.
bool temporaryNameTooLong(const QString& FileName)
{
    // The file a link points to is the one replaced, so its name counts.
    const QFileInfo Target(QFileInfo(FileName).canonicalFilePath());
    const long Limit = ::pathconf(QFile::encodeName(Target.absolutePath()).constData(), _PC_NAME_MAX);
    return QFile::encodeName(Target.fileName()).size() + 7 > (Limit > 0 ? Limit : NAME_MAX);
}

// Where a new file put in place of this one by a rename cannot be made or
// would not be the same file: its other names would keep the old content.
bool replacementDoesNotFit(const QString& FileName, const struct stat& Target)
{
    return !S_ISREG(Target.st_mode) || Target.st_nlink > 1 || temporaryNameTooLong(FileName);
}

} // namespace

void TMemo::SaveToFile(const QString& FileName) const
{
    const QByteArray Bytes = FileBytes();
    // stat follows a symbolic link, as QSaveFile and QFile do: the link stays
    // and the file it points to is what is written.
    struct stat Old {};
    const bool Exists = ::stat(QFile::encodeName(FileName).constData(), &Old) == 0;
    if (Exists && replacementDoesNotFit(FileName, Old)) {
        writeInPlace(FileName, Bytes, Old);
        return;
    }

    QSaveFile File(FileName);
    // A folder that refuses the temporary file (no write permission on it)
    // still lets a writable file in it be written in place.
    File.setDirectWriteFallback(true);
    if (!File.open(QIODevice::WriteOnly))
        throwCannotCreate(FileName);
    if (Exists) {
        struct stat New {};
        if (::fstat(File.handle(), &New) != 0)
            throwCannotCreate(FileName);
        // The new file would change hands: root saving a user's file would
        // take it over, a user may not rename over someone else's file in a
        // shared folder, and a folder may hand out a group of its own.
        if (New.st_ino != Old.st_ino && (New.st_uid != Old.st_uid || New.st_gid != Old.st_gid)) {
            File.cancelWriting();
            writeInPlace(FileName, Bytes, Old);
            return;
        }
    }
    // The write only fills the buffer. Flushed on its own, because commit()
    // misses an error of the flush it does itself (seen with Qt 6.4: a file
    // cut short by a full disk was renamed over the target all the same).
    // On a throw, QSaveFile's destructor drops the temporary file.
    if (File.write(Bytes) != Bytes.size() || !File.flush())
        throwWriteError();
    // QSaveFile copies the mode through QFileInfo, whose user flags are the
    // caller's access (root would turn a read-only file into 644) and which
    // has no set-id bits. Set after the write, which would clear those bits.
    if (Exists && ::fchmod(File.handle(), Old.st_mode & 07777) != 0)
        throwWriteError();
    if (!File.commit())
        throwWriteError();
}
