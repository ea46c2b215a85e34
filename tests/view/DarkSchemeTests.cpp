/*
 * Checks the Dark colour scheme against fixed tables: the exact set of ids it holds, the values of
 * the fixed rows, transparent answers for ids it lacks, and that palette rows of the raw map
 * resolve in the palette. expectedDarkIds gives the id set the first test compares against
 * LookAndFeel::getDarkScheme's entries. DarkSchemeTables gives the raw colour map and the palette
 * that the later tests read without going through the scheme.
 */
#include "tests/view/DarkFixedRows.h"
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/Palette.h"
#include "view/presentation/schemes/DarkSchemeTables.h"

#include <gtest/gtest.h>

#include <set>

using pz::View::Presentation::LookAndFeel;
using pz::View::Presentation::Palette;
using pz::View::Presentation::Schemes::DarkSchemeTables;

namespace
{
std::set<int> expectedDarkIds()
{
    // Built from single ids and inclusive ranges. Gaps such as 2004, 2008, 4054 and 5015 stay out,
    // and the absent-id test probes them.
    std::set<int> ids{1, 2, 3, 4, 6, 8};

    for (int id : {2000, 2001, 2002, 2003, 2005, 2006, 2007, 2009, 2010, 2011, 2012})
        ids.insert(id);
    for (int id = 2030; id <= 2051; ++id)
        ids.insert(id);

    // Inclusive ranges covering 39 + 57 + 129 + 486 + 277 + 94 = 1082 ids.
    const std::pair<int, int> extended[]{{4015, 4053}, {4055, 4111}, {4114, 4242},
                                         {4244, 4729}, {4738, 5014}, {5016, 5109}};
    for (const auto& [first, last] : extended)
        for (int id = first; id <= last; ++id)
            ids.insert(id);

    for (int id : {0x1000200, 0x1000201, 0x1000202, 0x1000203, 0x1000a00, 0x1000b00, 0x1000c00, 0x1000e00,
                   0x1002800, 0x1002820, 0x1003800, 0x1003810, 0x30000300})
        ids.insert(id);

    return ids;
}
} // namespace

TEST(DarkScheme, HoldsExactlyItsColourIds)
{
    std::set<int> actual;
    // A set comparison ignores entry order and any repeated id.
    for (const auto& entry : LookAndFeel::getDarkScheme().getEntries())
        actual.insert(entry.first);

    EXPECT_EQ(actual, expectedDarkIds());
    // 1134 equals the size of the expected id set: 6 + 11 + 22 + 13 single ids plus the 1082 range
    // ids.
    EXPECT_EQ(DarkSchemeTables::colourMap().size(), 1134u);
}

TEST(DarkScheme, FixedRowsHaveTheirValues)
{
    const auto& scheme = LookAndFeel::getDarkScheme();

    for (const auto& row : darkFixedRows)
    {
        const juce::Colour base(row.argb);
        // Derived with the framework's own Colour operations, so its float-to-byte rounding
        // matches whatever the scheme produced.
        const auto expected = row.kind == 1   ? base.withAlpha(row.amount)
                              : row.kind == 2 ? base.withBrightness(row.amount)
                                              : base;
        EXPECT_EQ(scheme.getUIColour(row.colourId).getARGB(), expected.getARGB())
            << "colour id " << row.colourId;
    }
}

TEST(DarkScheme, AnswersKnownValuesAndTransparentForAbsentIds)
{
    const auto& scheme = LookAndFeel::getDarkScheme();

    EXPECT_EQ(scheme.getUIColour(4089).getARGB(), 0x40000000u);
    // 0.77 * 255 = 196.35, which rounds to 196 = 0xc4. This agrees with the alpha derived from the
    // fixed row for 4186.
    EXPECT_EQ(scheme.getUIColour(4186).getARGB(), 0xc45e6263u);
    EXPECT_EQ(scheme.getUIColour(2050).getARGB(), 0xff35e081u);
    EXPECT_EQ(scheme.getUIColour(0x30000300).getARGB(), 0xffd9d9d9u);

    // An id the scheme lacks answers 0 rather than failing.
    for (int absent : {0, 5, 7, 2004, 2008, 10000, 4054, 5015})
        EXPECT_EQ(scheme.getUIColour(absent).getARGB(), 0u) << absent;
}

TEST(DarkScheme, PlainExtendedColoursComeFromThePalette)
{
    const Palette palette(DarkSchemeTables::palette());
    std::set<juce::uint32> paletteColours;
    for (const auto& [id, argb] : palette.getEntries())
        paletteColours.insert(argb);

    std::map<int, int> uses;
    for (const auto& row : DarkSchemeTables::colourMap())
        if (row.kind == pz::View::Presentation::SchemeEntry::Kind::palette)
        {
            // GetColor throws std::out_of_range for an unknown id, so this checks that every
            // palette reference in the map resolves.
            EXPECT_NO_THROW(palette.GetColor(static_cast<Palette::Id>(row.paletteId))) << row.colourId;
            ++uses[row.paletteId];
        }

    // The near-white, grey and transparent places carry most of the map.
    EXPECT_GT(uses[10001], uses[10013]);
    EXPECT_GT(uses[10038], 80);
}

TEST(DarkScheme, PaletteHasSeventyFiveEntriesAndThrowsForOthers)
{
    const Palette palette(DarkSchemeTables::palette());

    // 10013 holds the same ARGB as the literal rows 2000, 2007 and 2010. 10000 lies outside the
    // palette and throws.
    EXPECT_EQ(palette.size(), 75u);
    EXPECT_EQ(palette.GetColor(static_cast<Palette::Id>(10013)), 0xffe9863au);
    EXPECT_THROW(palette.GetColor(static_cast<Palette::Id>(10000)), std::out_of_range);
}
