#include "controls/TMemo.h"

#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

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

void TMemo::SaveToFile(const QString& FileName) const
{
    const QByteArray Bytes = FileBytes();
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot create file " + FileName).toStdString());
    // The write only fills the buffer. Flushed on its own, because commit()
    // misses an error of the flush it does itself (seen with Qt 6.4: a file
    // cut short by a full disk was renamed over the target all the same).
    // On a throw, QSaveFile's destructor drops the temporary file.
    if (File.write(Bytes) != Bytes.size() || !File.flush() || !File.commit())
        throw std::runtime_error("Stream write error");
}
