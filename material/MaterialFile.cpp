/*
 * Lists a material as the lines of its file, each colour as a section name followed by four
 * numbers. The reader checks lines by position, so their order and count must stay in step with
 * it.
 */
#include "material/MaterialFile.h"

#include "material/SliderScale.h"

namespace {

void appendColour(QStringList& lines, const char* section, const float (&colour)[4])
{
    lines << QString::fromLatin1(section);
    for (float component : colour)
        lines << QString::number(SliderScale::exportColourValue(component));
}

} // namespace

QStringList materialFileLines(const TMaterial& material)
{
    QStringList lines;
    // One header, four colours of five lines and two shininess lines: 1 + 20 + 2.
    lines.reserve(23);
    using namespace MaterialFileText;
    lines << QString::fromLatin1(Header);
    appendColour(lines, Ambient, material.Ambient);
    appendColour(lines, Diffuse, material.Diffuse);
    appendColour(lines, Specular, material.Specular);
    lines << QString::fromLatin1(Shininess) << QString::number(material.Shininess);
    appendColour(lines, Emission, material.Emission);
    return lines;
}
