#include "material/MaterialText.h"

#include "material/MaterialFile.h"
#include "material/MaterialValues.h"

#include <QList>
#include <QRegularExpression>

#include <charconv>
#include <stdexcept>

namespace {

constexpr int ExportLineCount = 23;

// The header's start, common to both of its spellings.
const char* const HeaderStart = "#This file contains values of";
const char* const HeaderSlip = "#This file contains values of all material parameters";

// The copied code's comment; spaces are free around "material" and ":".
const QRegularExpression CommentStart(QStringLiteral("^/\\*\\s*material\\s*:"));

// What is left of a text once the mark and the blank lines in front are
// passed over: its lines, and the number of the first in the whole text.
struct Lines {
    QList<QByteArray> lines;
    int firstNumber = 1;
};

Lines splitLines(const QByteArray& text)
{
    QByteArrayView rest(text);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    Lines result;
    if (rest.isEmpty())
        return result;
    result.lines = rest.toByteArray().split('\n');
    // The line end of the last line leaves an empty piece behind it.
    if (rest.endsWith('\n'))
        result.lines.removeLast();
    while (!result.lines.isEmpty() && result.lines.first().trimmed().isEmpty()) {
        result.lines.removeFirst();
        ++result.firstNumber;
    }
    return result;
}

enum class Kind { None, Export, Code };

Kind kindOf(const Lines& lines)
{
    if (lines.lines.isEmpty())
        return Kind::None;
    const QByteArray first = lines.lines.first().trimmed();
    if (first.startsWith(HeaderStart))
        return Kind::Export;
    if (CommentStart.match(QString::fromUtf8(first)).hasMatch())
        return Kind::Code;
    return Kind::None;
}

[[noreturn]] void fail(const QString& source, int line, const QString& what)
{
    throw std::runtime_error(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(what).toStdString());
}

// A line as the message quotes it: long lines are cut, so the box stays small.
QString quoted(const QByteArray& line)
{
    constexpr qsizetype MaxQuoted = 40;
    const QString text = QString::fromUtf8(line.left(MaxQuoted));
    return QLatin1Char('"') + text + (line.size() > MaxQuoted ? QStringLiteral("...\"") : QStringLiteral("\""));
}

// Digits only, within 0..max.
bool readNumber(QByteArrayView text, int max, int& value)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value <= max;
}

// What each line of the export holds, in order: a section's name, or (null)
// the next number in the file's order of MaterialValues.
struct LineRule {
    const char* section;
    int max; // for a number line
};

QString expectedText(const LineRule& rule)
{
    if (rule.section)
        return QLatin1Char('"') + QLatin1String(rule.section) + QStringLiteral("\" is expected");
    return QStringLiteral("a number from 0 to %1 is expected").arg(rule.max);
}

MaterialNumbers readExport(const Lines& text, const QString& source)
{
    const char* const sections[ExportLineCount] = {
        MaterialFileText::Header,
        MaterialFileText::Ambient,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        MaterialFileText::Diffuse,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        MaterialFileText::Specular,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        MaterialFileText::Shininess,
        nullptr,
        MaterialFileText::Emission,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };

    const QList<QByteArray>& lines = text.lines;
    MaterialNumbers numbers;
    std::size_t read = 0; // numbers read so far
    for (int i = 0; i < ExportLineCount; ++i) {
        const MaterialValue* value = sections[i] ? nullptr : &MaterialValues[MaterialFileOrder[read]];
        const LineRule rule{sections[i], value ? value->maximum : 0};
        const int number = text.firstNumber + i;
        if (i >= lines.size())
            fail(source, number, expectedText(rule) + QStringLiteral(", but the text ends"));
        // trimmed() also takes the CR of a CR LF line end.
        const QByteArray line = lines[i].trimmed();
        if (rule.section) {
            const bool ok = line == rule.section || (i == 0 && line == HeaderSlip);
            if (!ok)
                fail(source, number, expectedText(rule) + QStringLiteral(", not ") + quoted(line));
            continue;
        }
        if (!readNumber(line, rule.max, numberOf(numbers, *value)))
            fail(source, number, expectedText(rule) + QStringLiteral(", not ") + quoted(line));
        ++read;
    }
    if (lines.size() > ExportLineCount)
        fail(source, text.firstNumber + ExportLineCount,
             QStringLiteral("the end is expected, not ") + quoted(lines[ExportLineCount].trimmed()));
    return numbers;
}

MaterialNumbers readCodeComment(const Lines& text, const QString& source)
{
    const QString first = QString::fromUtf8(text.lines.first().trimmed());
    const int number = text.firstNumber;
    if (!first.endsWith(QLatin1String("*/")))
        fail(source, number, QStringLiteral("the comment does not end with \"*/\""));
    const qsizetype start = CommentStart.match(first).capturedEnd();
    const QString body = first.mid(start, first.size() - start - 2);
    const QStringList groups = body.split(QLatin1Char('/'));
    // Ambient, diffuse, specular: four each; shininess: one; emission: four.
    const int sizes[5] = {4, 4, 4, 1, 4};
    if (groups.size() != 5)
        fail(source, number, QStringLiteral("five groups separated by \"/\" are expected in the comment"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    MaterialNumbers numbers;
    std::size_t read = 0; // numbers read so far, in the file's order
    for (int g = 0; g < 5; ++g) {
        const QStringList items = groups[g].split(space, Qt::SkipEmptyParts);
        if (items.size() != sizes[g])
            fail(source, number,
                 QStringLiteral("group %1 of the comment should hold %2 numbers, not %3")
                     .arg(g + 1)
                     .arg(sizes[g])
                     .arg(items.size()));
        for (const QString& item : items) {
            const MaterialValue& value = MaterialValues[MaterialFileOrder[read++]];
            const QByteArray digits = item.toUtf8();
            if (!readNumber(digits, value.maximum, numberOf(numbers, value)))
                fail(
                    source, number,
                    QStringLiteral("a number from 0 to %1 is expected, not %2").arg(value.maximum).arg(quoted(digits)));
        }
    }
    return numbers;
}

} // namespace

MaterialNumbers readMaterialText(const QByteArray& text, const QString& source)
{
    if (text.size() > MaxMaterialTextSize)
        throw std::runtime_error((source + QStringLiteral(" is larger than 64 KiB")).toStdString());
    const Lines lines = splitLines(text);
    if (kindOf(lines) == Kind::Code)
        return readCodeComment(lines, source);
    // Text of no known kind is refused where it first departs from the
    // export, the kind a file most likely meant to be.
    return readExport(lines, source);
}

bool wouldLoad(const QByteArray& text)
{
    try {
        readMaterialText(text, QString());
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool wouldLoad(const QString& text)
{
    // A UTF-16 unit is at least one UTF-8 byte: no need to convert a long text.
    return text.size() <= MaxMaterialTextSize && wouldLoad(text.toUtf8());
}

bool startsLikeMaterial(const QByteArray& text)
{
    return kindOf(splitLines(text.left(MaxMaterialTextSize + 1))) != Kind::None;
}
