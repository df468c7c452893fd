#include "material/MaterialCode.h"

#include "material/SliderScale.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

const char* const CommentEnd = "*/";

std::string arrayLine(const char* name, const float (&colour)[4])
{
    std::string line = "static const GLfloat ";
    line += name;
    line += "[4] = {";
    for (int i = 0; i < 4; ++i)
        line += floatLiteral(colour[i]) + (i < 3 ? ", " : "");
    return line + "};\n";
}

[[noreturn]] void badComment(const QString& what)
{
    throw std::runtime_error(
        (QStringLiteral("The material code on the clipboard has a bad first line: ") + what).toStdString());
}

} // namespace

std::string floatLiteral(float value)
{
    char buffer[64];
    // Shortest round trip: reads back as exactly this float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    const auto exponent = text.find('e');
    const std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos)
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    return text + "f";
}

std::string materialCodeComment(const MaterialNumbers& numbers)
{
    return std::string(MaterialCodeCommentStart) + " " + materialNumbersText(numbers) + " " + CommentEnd;
}

std::string materialArrayLine(const char* name, const float (&colour)[4])
{
    return arrayLine(name, colour);
}

std::string materialCode(const TMaterial& material)
{
    std::string code = materialCodeComment(materialNumbers(material)) + "\n";
    code += arrayLine("ambient", material.Ambient);
    code += arrayLine("diffuse", material.Diffuse);
    code += arrayLine("specular", material.Specular);
    code += arrayLine("emission", material.Emission);
    code += "glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);\n";
    code += "glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);\n";
    code += "glMaterialfv(GL_FRONT, GL_SPECULAR, specular);\n";
    code += "glMateriali(GL_FRONT, GL_SHININESS, " + std::to_string(material.Shininess) + ");\n";
    code += "glMaterialfv(GL_FRONT, GL_EMISSION, emission);\n";
    return code;
}

std::optional<MaterialNumbers> parseMaterialCodeComment(const QString& text)
{
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String(MaterialCodeCommentStart)))
        return std::nullopt;
    if (!first.endsWith(QLatin1String(CommentEnd)))
        badComment(QStringLiteral("it does not end with \"*/\""));
    const QString body =
        first.mid(qsizetype(std::char_traits<char>::length(MaterialCodeCommentStart)),
                  first.size() - qsizetype(std::char_traits<char>::length(MaterialCodeCommentStart)) - 2);
    const QStringList groups = body.split(QLatin1Char('/'));
    // Ambient, diffuse, specular: four each; shininess: one; emission: four.
    const int sizes[5] = {4, 4, 4, 1, 4};
    if (groups.size() != 5)
        badComment(QStringLiteral("five groups separated by \"/\" are expected"));
    MaterialNumbers numbers;
    int colour = 0;
    for (int g = 0; g < 5; ++g) {
        const QStringList items = groups[g].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (items.size() != sizes[g])
            badComment(
                QStringLiteral("group %1 should hold %2 numbers, not %3").arg(g + 1).arg(sizes[g]).arg(items.size()));
        const int max = g == 3 ? SliderScale::ShininessMax : SliderScale::ColourMax;
        for (const QString& item : items) {
            bool ok = false;
            const int value = item.toInt(&ok);
            const bool digits =
                !item.isEmpty() && std::all_of(item.begin(), item.end(), [](QChar c) { return c.isDigit(); });
            if (!ok || !digits || value > max)
                badComment(QStringLiteral("a number from 0 to %1 is expected, not \"%2\"").arg(max).arg(item.left(40)));
            if (g == 3)
                numbers.shininess = value;
            else
                numbers.colours[colour++] = value;
        }
    }
    return numbers;
}
