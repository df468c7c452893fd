/*
 * Holds the hand-written table of classic materials against the tab-separated file named by a
 * macro, then checks how fractions turn into integers. Colours are scaled by 255 and shininess by
 * 128, each rounded to the nearest. The tests share no state, so they run in any order.
 */
#include "material/ClassicMaterials.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

// The hand-written table holds exactly the shipped one: names, order and
// every number as the file spells it.
TEST(ClassicMaterials, TableMatchesTheShippedFile)
{
    QFile file(QStringLiteral(MS_CLASSIC_MATERIALS_TSV));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<QStringList> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            rows.push_back(line.split(QLatin1Char('\t')));
    }
    const auto table = classicMaterials();
    // The sizes must agree before the loop, because the row index is used for the table as well.
    ASSERT_EQ(rows.size(), table.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        // One name and ten numbers; the check keeps row[c + 1] within the row for c up to 9.
        ASSERT_EQ(row.size(), 11);
        const ClassicMaterial& m = table[i];
        QString name = row[0];
        // Just the first letter is raised, so the rest of the name has to match the file's case.
        name[0] = name[0].toUpper();
        EXPECT_EQ(QString::fromLatin1(m.name), name);
        const double values[10] = {m.ambient[0], m.ambient[1],  m.ambient[2],  m.diffuse[0],  m.diffuse[1],
                                   m.diffuse[2], m.specular[0], m.specular[1], m.specular[2], m.shininessFraction};
        // Compared without a tolerance: the same decimal digits give the same double on both
        // sides.
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(values[c], row[c + 1].toDouble()) << name.toStdString() << " column " << c + 1;
    }
}

TEST(ClassicMaterials, NearestIntegersOfTheValues)
{
    const auto table = classicMaterials();
    const auto brass = std::find_if(table.begin(), table.end(),
                                    [](const ClassicMaterial& m) { return std::string(m.name) == "Brass"; });
    ASSERT_NE(brass, table.end());
    MaterialNumbers expected;
    expected.colours = {84, 57, 7, 255, 199, 145, 29, 255, 253, 240, 206, 255, 0, 0, 0, 255};
    expected.shininess = 28; // 0.21794872 * 128 = 27.9: rounded, not cut
    EXPECT_EQ(presetNumbers(*brass), expected);

    // 0.5 * 255 = 127.5 goes up.
    const ClassicMaterial half = {"half", {0.5, 0.0, 1.0}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, 0.5};
    EXPECT_EQ(presetNumbers(half).colours[0], 128);
    EXPECT_EQ(presetNumbers(half).shininess, 64);

    MaterialNumbers defaults;
    // 0.2 * 255 = 51 and 0.8 * 255 = 204; each fourth number is the alpha.
    defaults.colours = {51, 51, 51, 255, 204, 204, 204, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    defaults.shininess = 0;
    EXPECT_EQ(openGLDefaultNumbers(), defaults);
}
