#include "controls/TMemo.h"

#include <QTextCursor>
#include <QTextDocument>

#include "files/FileSaving.h"

TMemo::TMemo(QWidget* Parent) : QPlainTextEdit(Parent)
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
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(Line + QLatin1Char('\n'));
}

QStringList TMemo::Lines() const
{
    QStringList result = toPlainText().split(QLatin1Char('\n'));
    // The line end of the last line leaves an empty piece behind it.
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

QByteArray TMemo::FileBytes() const
{
    QByteArray bytes;
    for (const QString& line : Lines()) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

void TMemo::SaveToFile(const QString& FileName) const
{
    saveBytesToFile(FileName, FileBytes());
}
