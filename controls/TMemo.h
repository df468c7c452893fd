#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

// A multi-line text list. Its text is its lines, each followed by a line end,
// so an empty line can be told from no line at all.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* Parent = nullptr);

    // Removes all lines.
    void Clear();
    // Adds Line at the end.
    void Append(const QString& Line);
    QStringList Lines() const;

    // The bytes SaveToFile writes: every line in Latin-1 followed by CR LF,
    // the last one too, and nothing else.
    QByteArray FileBytes() const;

    // Writes FileBytes to FileName through a temporary file in the same folder
    // that replaces FileName only once everything is written; a failed save
    // leaves an existing file as it was and no partial file behind. Where that
    // replacement cannot be made or would not be the same file (a folder that
    // refuses new files, a name too long for the temporary one, more than one
    // hard link, another owner or group) the file itself is written, as a
    // plain write does. An existing file keeps its permission bits; a symbolic
    // link stays and the file it points to is written.
    // Throws std::runtime_error "Cannot create file <FileName>: <cause>" when
    // the file cannot be created, "Stream write error in <FileName>: <cause>"
    // when writing it fails.
    void SaveToFile(const QString& FileName) const;
};
