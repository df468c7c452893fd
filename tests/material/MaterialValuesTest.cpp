#include "material/MaterialValues.h"

#include "material/MaterialNumbers.h"
#include "material/SliderScale.h"
#include "material/SliderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

// The table is read by the window, the values dialog and the readers alike;
// these check it against the code that does not read it: SliderState's
// indices, the order MaterialNumbers keeps and writes, the sliders' scales.

TEST(MaterialValues, EachRowIsWhereSliderStateAndMaterialNumbersKeepIt)
{
    for (const MaterialValue& row : MaterialValues) {
        SCOPED_TRACE(row.name);
        if (row.isShininess) {
            EXPECT_EQ(row.index, SliderState::ShininessIndex);
            EXPECT_EQ(std::string(row.name), "Shininess");
            EXPECT_EQ(std::string(row.groupName), "Shininess");
            continue;
        }
        EXPECT_EQ(row.index, SliderState::colourIndex(row.group, row.component));
        EXPECT_EQ(std::string(row.groupName), colourGroupName(row.group));
        EXPECT_EQ(std::string(row.name), std::string(row.groupName) + " " + ComponentNames[std::size_t(row.component)]);
    }
    // Every group and component once: no row is a copy of another.
    std::set<std::string> names;
    for (const MaterialValue& row : MaterialValues)
        names.insert(row.name);
    EXPECT_EQ(names.size(), MaterialValues.size());
    EXPECT_EQ(std::string(MaterialValues.front().name), "Ambient red");
    EXPECT_EQ(std::string(MaterialValues[15].name), "Emission alpha");

    // A material whose every value differs: MaterialNumbers holds each at
    // the row's index, as the export computes it from the colours.
    TMaterial material;
    for (const MaterialValue& row : MaterialValues)
        if (!row.isShininess)
            groupColour(material, row.group)[std::size_t(row.component)] = float(row.index + 1) / 255.0f;
    material.Shininess = 99;
    const MaterialNumbers numbers = materialNumbers(material);
    for (const MaterialValue& row : MaterialValues) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(numberOf(numbers, row), row.isShininess ? 99 : int(row.index + 1));
    }
}

TEST(MaterialValues, FileOrderIsTheOrderTheExportWritesIn)
{
    std::array<std::size_t, 17> sorted = MaterialFileOrder;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i], i) << "not a permutation of the rows";

    MaterialNumbers numbers;
    for (const MaterialValue& row : MaterialValues)
        numberOf(numbers, row) = int(row.index) + 10;
    std::istringstream text(materialNumbersText(numbers));
    std::string word;
    std::size_t k = 0;
    while (text >> word) {
        if (word == "/")
            continue;
        ASSERT_LT(k, MaterialFileOrder.size());
        EXPECT_EQ(std::stoi(word), int(MaterialFileOrder[k]) + 10) << "number " << k << " of the text";
        ++k;
    }
    EXPECT_EQ(k, MaterialFileOrder.size());
}

TEST(MaterialValues, ARowsRangeIsItsSlidersScale)
{
    // A slider at the top (position 0) shows its row's maximum and gives the
    // material its largest value; at the bottom (the maximum) its minimum.
    for (const MaterialValue& row : MaterialValues) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.minimum, 0);
        SliderState top;
        SliderState bottom;
        bottom.positions[row.index] = row.maximum;
        const TMaterial high = stateMaterial(top);
        const TMaterial low = stateMaterial(bottom);
        if (row.isShininess) {
            EXPECT_EQ(SliderScale::shininessLabelText(0), QString::number(row.maximum));
            EXPECT_EQ(high.Shininess, row.maximum);
            EXPECT_EQ(low.Shininess, row.minimum);
        } else {
            EXPECT_EQ(SliderScale::colourLabelText(0), QString::number(row.maximum));
            EXPECT_EQ(groupColour(high, row.group)[std::size_t(row.component)], 1.0f);
            EXPECT_EQ(groupColour(low, row.group)[std::size_t(row.component)], 0.0f);
        }
        // The numbers' slider positions run over the same range.
        MaterialNumbers numbers;
        numberOf(numbers, row) = row.maximum;
        EXPECT_EQ(sliderPositions(numbers)[row.index], 0);
        numberOf(numbers, row) = row.minimum;
        EXPECT_EQ(sliderPositions(numbers)[row.index], row.maximum);
        // A position past the range is clamped to it.
        SliderState beyond;
        beyond.positions.fill(1000);
        EXPECT_EQ(clampedState(beyond).positions[row.index], row.maximum);
    }
}
