#include "material/MaterialReader.h"

#include "files/RegularFile.h"
#include "material/MaterialFile.h"
#include "material/SliderScale.h"

#include <QFile>

#include <charconv>
#include <stdexcept>

namespace {

constexpr int LineCount = 23;

// What each line of the file holds, in order.
struct LineRule {
    const char* section; // null for a number line
    int max;             // for a number line
};

const char* const Header = MaterialFileText::Header;
const char* const HeaderSlip = "#This file contains values of all material parameters";

// A line as the message quotes it: long lines are cut, so the box stays small.
QString quoted(const QByteArray& line)
{
    constexpr qsizetype MaxQuoted = 40;
    const QString text = QString::fromUtf8(line.left(MaxQuoted));
    return QLatin1Char('"') + text + (line.size() > MaxQuoted ? QStringLiteral("...\"") : QStringLiteral("\""));
}

[[noreturn]] void fail(const QString& source, int line, const QString& what)
{
    throw std::runtime_error(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(what).toStdString());
}

QString expectedText(const LineRule& rule)
{
    if (rule.section)
        return QLatin1Char('"') + QLatin1String(rule.section) + QStringLiteral("\" is expected");
    return QStringLiteral("a number from 0 to %1 is expected").arg(rule.max);
}

// Digits only, within 0..max.
bool readNumber(const QByteArray& line, int max, int& value)
{
    if (line.isEmpty())
        return false;
    for (char c : line)
        if (c < '0' || c > '9')
            return false;
    const char* end = line.constData() + line.size();
    const auto [ptr, ec] = std::from_chars(line.constData(), end, value);
    return ec == std::errc() && ptr == end && value <= max;
}

[[noreturn]] void cannotRead(const QString& path, const QString& why)
{
    throw std::runtime_error(QStringLiteral("Material file %1 cannot be read: %2").arg(path, why).toStdString());
}

} // namespace

MaterialNumbers parseMaterialText(const QByteArray& text, const QString& source)
{
    QList<QByteArray> lines = text.split('\n');
    // The line end of the last line leaves an empty piece behind it.
    if (text.isEmpty() || text.endsWith('\n'))
        lines.removeLast();

    constexpr int C = SliderScale::ColourMax;
    const LineRule rules[LineCount] = {
        {Header, 0},
        {MaterialFileText::Ambient, 0},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {MaterialFileText::Diffuse, 0},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {MaterialFileText::Specular, 0},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {MaterialFileText::Shininess, 0},
        {nullptr, SliderScale::ShininessMax},
        {MaterialFileText::Emission, 0},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
        {nullptr, C},
    };

    MaterialNumbers numbers;
    int colour = 0;
    for (int i = 0; i < LineCount; ++i) {
        const LineRule& rule = rules[i];
        if (i >= lines.size())
            fail(source, i + 1, expectedText(rule) + QStringLiteral(", but the text ends"));
        // trimmed() also takes the CR of a CR LF line end.
        const QByteArray line = lines[i].trimmed();
        if (rule.section) {
            const bool ok = line == rule.section || (i == 0 && line == HeaderSlip);
            if (!ok)
                fail(source, i + 1, expectedText(rule) + QStringLiteral(", not ") + quoted(line));
            continue;
        }
        int value = 0;
        if (!readNumber(line, rule.max, value))
            fail(source, i + 1, expectedText(rule) + QStringLiteral(", not ") + quoted(line));
        if (rule.max == SliderScale::ShininessMax)
            numbers.shininess = value;
        else
            numbers.colours[colour++] = value;
    }
    if (lines.size() > LineCount)
        fail(source, LineCount + 1, QStringLiteral("the end is expected, not ") + quoted(lines[LineCount].trimmed()));
    return numbers;
}

MaterialNumbers readMaterialFile(const QString& path)
{
    return parseMaterialText(readMaterialFileBytes(path), QStringLiteral("Material file ") + path);
}

QByteArray readMaterialFileBytes(const QString& path)
{
    QFile file;
    struct stat status {};
    QString reason;
    if (!openRegularFile(path, file, status, reason))
        cannotRead(path, reason);
    // One byte more than allowed tells a file that grew after the fstat.
    const QByteArray bytes = status.st_size > MaxMaterialFileSize ? QByteArray() : file.read(MaxMaterialFileSize + 1);
    if (status.st_size > MaxMaterialFileSize || bytes.size() > MaxMaterialFileSize)
        cannotRead(path, QStringLiteral("it is larger than 64 KiB"));
    return bytes;
}
