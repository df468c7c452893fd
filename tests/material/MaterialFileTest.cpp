#include "material/MaterialFile.h"
#include "material/SliderScale.h"

#include <gtest/gtest.h>

namespace {

QStringList expectedLines(const QStringList& ambient, const QStringList& diffuse, const QStringList& specular,
                          const QString& shininess, const QStringList& emission)
{
    return QStringList{"#This file contains values off all material parameters", "[Ambient]"} + ambient +
           QStringList{"[Diffuse]"} + diffuse + QStringList{"[Specular]"} + specular +
           QStringList{"[Shininess]", shininess, "[Emission]"} + emission;
}

void setColour(float (&colour)[4], float value)
{
    for (int i = 0; i < 3; ++i)
        colour[i] = value;
}

} // namespace

// The material show time leaves, as the example file has it.
TEST(ExportFile, AfterNormalStart)
{
    TMaterial material;
    setColour(material.Ambient, 52.0f / 255.0f);
    setColour(material.Diffuse, 205.0f / 255.0f);

    // The bytes with their line ends are checked where they are written: the
    // text list's save and the export through the real window.
    EXPECT_EQ(materialFileLines(material), expectedLines({"52", "52", "52", "255"}, {"205", "205", "205", "255"},
                                                         {"0", "0", "0", "255"}, "0", {"0", "0", "0", "255"}));
}

TEST(ExportFile, RawDefaultsAndEnds)
{
    EXPECT_EQ(materialFileLines(TMaterial{}), expectedLines({"51", "51", "51", "255"}, {"204", "204", "204", "255"},
                                                            {"0", "0", "0", "255"}, "0", {"0", "0", "0", "255"}));

    // Every colour slider at one position and the shininess slider at another.
    const auto allSlidersAt = [](int colourPosition, int shininessPosition) {
        TMaterial m;
        for (float* colour : {m.Ambient, m.Diffuse, m.Specular, m.Emission})
            for (int i = 0; i < 4; ++i)
                colour[i] = SliderScale::componentFromPosition(colourPosition);
        m.Shininess = SliderScale::shininessFromPosition(shininessPosition);
        return m;
    };

    // Every slider at the top: full colours, shininess 128.
    const QStringList full{"255", "255", "255", "255"};
    EXPECT_EQ(materialFileLines(allSlidersAt(0, 0)), expectedLines(full, full, full, "128", full));

    // And at the bottom.
    const QStringList none{"0", "0", "0", "0"};
    EXPECT_EQ(materialFileLines(allSlidersAt(255, 128)), expectedLines(none, none, none, "0", none));
}

// Each colour lands on its own lines, in red, green, blue, alpha order.
TEST(ExportFile, ComponentsKeepTheirLines)
{
    TMaterial material;
    const float values[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    float* colours[] = {material.Ambient, material.Diffuse, material.Specular, material.Emission};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            colours[c][i] = values[c][i] / 255.0f;
    material.Shininess = 77;
    EXPECT_EQ(materialFileLines(material), expectedLines({"1", "2", "3", "4"}, {"5", "6", "7", "8"},
                                                         {"9", "10", "11", "12"}, "77", {"13", "14", "15", "16"}));
}
