/*
 * Tests the nine colour schemes against a table of expectations: each SchemeCase row holds a
 * scheme's builder, its palette and colour-map tables, the counts it must have, and sample colours
 * it must produce. schemeCases() feeds the same rows to a concurrency test, which comes first, and
 * to the parameterised ColourSchemes suite. expectedIds() builds each scheme's exact id set from a
 * common list, adjusted by the row's flags. The closing tests compare the Light and LightGray maps
 * row by row, and check that scheme ids outside the enum fall back to the Dark scheme.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/Palette.h"
#include "view/presentation/PlixSharedLookAndFeel.h"
#include "view/presentation/SchemeEntry.h"
#include "view/presentation/schemes/CosmicSchemeTables.h"
#include "view/presentation/schemes/DarkGraySchemeTables.h"
#include "view/presentation/schemes/DarkSchemeTables.h"
#include "view/presentation/schemes/DravikClassicSchemeTables.h"
#include "view/presentation/schemes/DravikSchemeTables.h"
#include "view/presentation/schemes/LightGraySchemeTables.h"
#include "view/presentation/schemes/LightSchemeTables.h"
#include "view/presentation/schemes/LumoraClassicSchemeTables.h"
#include "view/presentation/schemes/LumoraSchemeTables.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <span>
#include <thread>
#include <vector>

using pz::View::Presentation::LookAndFeel;
using pz::View::Presentation::Palette;
using pz::View::Presentation::PlixSharedLookAndFeel;
using pz::View::Presentation::SchemeEntry;
namespace Schemes = pz::View::Presentation::Schemes;

namespace
{
/** An entry whose colour is fixed: a plain colour, or a colour with its alpha or brightness set by
    the framework's own operations. */
struct Fixed
{
    // Chooses how expected() turns argb into the colour the scheme must hold: unchanged, through
    // withAlpha(amount), or through withBrightness(amount).
    enum Kind
    {
        plain,
        alpha,
        brightness
    };

    int colourId;
    juce::uint32 argb;
    Kind kind = plain;
    // The value passed to withAlpha or withBrightness; plain entries leave it at 0.0f and never
    // read it.
    float amount = 0.0f;

    // Applies the same juce::Colour operation the scheme should apply, so the test compares whole
    // ARGB words exactly. For example, {4186, 0xff5e6263, alpha, 0.77f} expects 0xff5e6263 with
    // its alpha replaced by 0.77.
    juce::uint32 expected() const
    {
        const juce::Colour base(argb);
        if (kind == alpha)
            return base.withAlpha(amount).getARGB();
        if (kind == brightness)
            return base.withBrightness(amount).getARGB();
        return argb;
    }
};

/** How many rows of each kind a colour map has. */
struct KindCounts
{
    // Fields run in the order palette, alpha, brightness, literal, which the brace lists in
    // schemeCases() follow. The four counts add up to the row's colourIds: for Dark, 1069 + 33 + 4
    // + 28 = 1134.
    size_t palette, alpha, brightness, literal;
    // The defaulted equality lets a single EXPECT_EQ compare all four counts.
    bool operator==(const KindCounts&) const = default;
};

// Rows are filled by brace initialisation in declaration order, so a new field must go at the end
// or every row must be rewritten. ownSharedColours defaults to empty, so only the light rows give
// it.
struct SchemeCase
{
    const char* name;
    LookAndFeel::ColorSchemeId id;
    // Returns a reference, so the tests can compare addresses to show that the scheme object is
    // built once and shared.
    const LookAndFeel::ColourScheme& (*builder)();
    std::span<const Palette::Entry> (*palette)();
    std::span<const SchemeEntry> (*colourMap)();
    // Number of entries the Palette built from palette() must report.
    size_t paletteSize;
    // Number of distinct colour ids in the built scheme, which must also equal the number of rows
    // in colourMap().
    size_t colourIds;
    KindCounts kinds;
    bool holdsDarkOnlyIds;  // 5089-5109
    bool holdsButtonColour; // 0x30000600
    // When set, expectedIds() removes 4139 and 4140 from the common range that would otherwise
    // include them.
    bool lacks4139And4140;
    // When set, every palette entry must be named by at least one palette-kind row of the colour
    // map.
    bool namesEveryPaletteEntry;
    std::vector<int> unnamedPaletteIds; // palette ids that no row may name
    // Spot checks: single colour ids with the exact ARGB value the built scheme must return.
    std::vector<Fixed> fixed;
    /** Shared UI colours the scheme holds beyond the common set: the light schemes' own values where
        the shared defaults are made for dark fills. */
    std::vector<int> ownSharedColours = {};
};

using F = Fixed;

// The vector is a function-local static, so the concurrency test and INSTANTIATE_TEST_SUITE_P
// share one copy, and references to its rows stay valid for the whole run.
const std::vector<SchemeCase>& schemeCases()
{
    // Each row follows the SchemeCase order: name, id, builder, palette, colourMap, paletteSize,
    // colourIds, kinds, holdsDarkOnlyIds, holdsButtonColour, lacks4139And4140,
    // namesEveryPaletteEntry, unnamedPaletteIds, fixed, and optionally ownSharedColours.
    static const std::vector<SchemeCase> cases{
        {"Dark",
         LookAndFeel::Dark,
         &LookAndFeel::getDarkScheme,
         &Schemes::DarkSchemeTables::palette,
         &Schemes::DarkSchemeTables::colourMap,
         75,
         1134,
         {1069, 33, 4, 28},
         true,
         false,
         false,
         false,
         {},
         {{1, 0xff404040},
          {4, 0xfffcfcfc},
          {2000, 0xffe9863a},
          {2050, 0xff35e081},
          {0x1000202, 0xff0078d7},
          {0x30000300, 0xffd9d9d9},
          {4089, 0x40000000},
          {4186, 0xff5e6263, F::alpha, 0.77f},
          {4428, 0xff59c071, F::brightness, 0.15f},
          {5109, 0xffebebeb}}},
        {"DarkGray",
         LookAndFeel::DarkGray,
         &LookAndFeel::getDarkGrayScheme,
         &Schemes::DarkGraySchemeTables::palette,
         &Schemes::DarkGraySchemeTables::colourMap,
         76,
         1113,
         {1070, 32, 4, 7},
         false,
         false,
         false,
         false,
         {},
         {{4, 0xffebebeb},
          {6, 0xff171717},
          {2000, 0xfff6a15f},
          {2007, 0xffe9863a},
          {0x1000a00, 0xff969696},
          {0x30000300, 0xffd6d6d6},
          {4089, 0x40000000},
          {4186, 0xff7e7f84, F::alpha, 0.77f},
          {4332, 0xff969696},
          {4428, 0xff7be394, F::brightness, 0.15f},
          {4636, 0xffffffff},
          {4914, 0xffe17460}}},
        {"Light",
         LookAndFeel::Light,
         &LookAndFeel::getLightScheme,
         &Schemes::LightSchemeTables::palette,
         &Schemes::LightSchemeTables::colourMap,
         82,
         1117,
         {1069, 35, 9, 4},
         false,
         false,
         false,
         false,
         {10265, 10266, 10267, 10269},
         {{1, 0xffc7ccd1},
          {4, 0xff444e54},
          {8, 0xff000000},
          {2000, 0xfff55800},
          {2003, 0xffebedef},
          {2008, 0xff0078d7},
          {2014, 0xff58595a},
          {2017, 0xff444e54},
          {2019, 0xffc7ccd1},
          {2050, 0xff5a9e75},
          {0x30000300, 0xffd9d9d9},
          {4089, 0x40000000},
          {4332, 0xb2616161},
          {4337, 0xff6699cc, F::brightness, 0.7f},
          {4186, 0xab242424},
          {4428, 0xffc5cec4},
          {4914, 0xfff55800},
          {4068, 0xffc7ccd1}},
         {2008, 2014, 2017, 2019}},
        {"LightGray",
         LookAndFeel::LightGray,
         &LookAndFeel::getLightGrayScheme,
         &Schemes::LightGraySchemeTables::palette,
         &Schemes::LightGraySchemeTables::colourMap,
         78,
         1117,
         {1069, 35, 9, 4},
         false,
         false,
         false,
         false,
         {},
         {{1, 0xffa0a5a8},
          {8, 0xff000000},
          {2000, 0xff296cb8},
          {2003, 0xffbfc1c2},
          {2008, 0xff0078d7},
          {2010, 0xff296cb8},
          {2014, 0xff474849},
          {2017, 0xff353f44},
          {2019, 0xffa0a5a8},
          {2051, 0xffb64c4b},
          {4089, 0x40000000},
          {4332, 0xb24e4e4e},
          {4337, 0xff296cb8, F::brightness, 0.6f},
          {4452, 0xffb3b5b7, F::brightness, 0.73f},
          {4279, 0xff818181},
          {4983, 0xffa7b3c1}},
         {2008, 2014, 2017, 2019}},
        {"Dravik",
         LookAndFeel::Dravik,
         &LookAndFeel::getDravikScheme,
         &Schemes::DravikSchemeTables::palette,
         &Schemes::DravikSchemeTables::colourMap,
         134,
         1114,
         {1067, 33, 4, 10},
         false,
         true,
         false,
         false,
         {10175},
         {{1, 0xff333333},
          {3, 0xff606060},
          {4, 0xffececec},
          {2000, 0xffe6bd7d},
          {2011, 0xffbebebe},
          {0x1002820, 0xffe7e7e7},
          {0x30000300, 0xff121212},
          {0x30000600, 0xff5c5d62},
          {4089, 0x40000000},
          {4186, 0xc4696969},
          {4429, 0xff22b34e, F::brightness, 0.4f},
          {4433, 0xffe63939, F::brightness, 0.2f},
          {4594, 0xa6000000},
          {4598, 0xa6ffffff},
          {5031, 0xffd8bd4b}}},
        {"Lumora",
         LookAndFeel::Lumora,
         &LookAndFeel::getLumoraScheme,
         &Schemes::LumoraSchemeTables::palette,
         &Schemes::LumoraSchemeTables::colourMap,
         133,
         1114,
         {1070, 33, 1, 10},
         false,
         true,
         false,
         true,
         {},
         {{2, 0xff494949},
          {6, 0xff11282f},
          {2000, 0xff57c8ec},
          {2012, 0xffd8d8d8},
          {0x1003810, 0xff808384},
          {0x30000600, 0xff5c5d62},
          {4031, 0xffff0000},
          {2051, 0xfffe505d},
          {4618, 0x1a3a3a3a},
          {4594, 0xa6ffffff},
          {4428, 0xff15390c},
          {4429, 0xff22b34e, F::brightness, 0.4f},
          {4768, 0xc4262626}}},
        {"Cosmic",
         LookAndFeel::Cosmic,
         &LookAndFeel::getCosmicScheme,
         &Schemes::CosmicSchemeTables::palette,
         &Schemes::CosmicSchemeTables::colourMap,
         82,
         1113,
         {1066, 33, 4, 10},
         false,
         false,
         false,
         true,
         {},
         {{1, 0xff2a2c3d},
          {2, 0xff2a2c3d},
          {4, 0xffc8d0f6},
          {2000, 0xffc79ee8},
          {2044, 0xffe2c88d},
          {0x30000300, 0xffd9d9d9},
          {4618, 0x40242635},
          {4594, 0xa6000000},
          {4186, 0xc4626880},
          {4428, 0xffaad186, F::brightness, 0.15f},
          {4431, 0xffef9f76, F::brightness, 0.3f}}},
        {"DravikClassic",
         LookAndFeel::DravikClassic,
         &LookAndFeel::getDravikClassicScheme,
         &Schemes::DravikClassicSchemeTables::palette,
         &Schemes::DravikClassicSchemeTables::colourMap,
         155,
         1112,
         {1068, 33, 1, 10},
         false,
         true,
         true,
         false,
         {},
         {{2, 0xff3a3a3a},
          {4, 0xffebebeb},
          {2000, 0xffcc8747},
          {2010, 0xffe6bd7d},
          {0x1003810, 0xff828387},
          {0x30000600, 0xff5c5d62},
          {4186, 0xab696969},
          {4479, 0xab000000},
          {4428, 0xff0a3617},
          {4429, 0xff22b34e, F::brightness, 0.4f},
          {4633, 0x54000000}}},
        {"LumoraClassic",
         LookAndFeel::LumoraClassic,
         &LookAndFeel::getLumoraClassicScheme,
         &Schemes::LumoraClassicSchemeTables::palette,
         &Schemes::LumoraClassicSchemeTables::colourMap,
         152,
         1114,
         {1070, 33, 1, 10},
         false,
         true,
         false,
         true,
         {},
         {{2, 0xff454545},
          {3, 0xff333333},
          {2031, 0xff989999},
          {2040, 0xff4c4c4c},
          {0x30000600, 0xff5c5d62},
          {4618, 0x26545454},
          {4431, 0xff64403e},
          {4429, 0xffe3e3e3, F::brightness, 0.4f},
          {4636, 0xbaffffff},
          {4768, 0xc4222222}}},
    };
    return cases;
}

// Starts from the ids every scheme holds, then adds or removes ids according to the row's flags;
// HoldsExactlyItsColourIds requires the built scheme to match this set exactly.
std::set<int> expectedIds(const SchemeCase& c)
{
    std::set<int> ids{1, 2, 3, 4, 6, 8, 2000, 2001, 2002, 2003, 2005, 2006, 2007, 2009, 2010, 2011, 2012};
    for (int id = 2030; id <= 2051; ++id)
        ids.insert(id);

    // Inclusive ranges. The gaps between them (4054, 4112-4113, 4243, 4730-4737, 5015) stay out
    // unless a row adds them, which is why 4054 can be probed as an absent id.
    const std::pair<int, int> extended[]{{4015, 4053}, {4055, 4111}, {4114, 4242},
                                         {4244, 4729}, {4738, 5014}, {5016, 5088}};
    for (const auto& [first, last] : extended)
        for (int id = first; id <= last; ++id)
            ids.insert(id);

    for (int id : {0x1000200, 0x1000201, 0x1000202, 0x1000203, 0x1000a00, 0x1000b00, 0x1000c00, 0x1000e00,
                   0x1002800, 0x1002820, 0x1003800, 0x1003810, 0x30000300})
        ids.insert(id);

    // The light rows add 2008, 2014, 2017 and 2019 here, ids the common list above leaves out.
    ids.insert(c.ownSharedColours.begin(), c.ownSharedColours.end());
    if (c.holdsDarkOnlyIds)
        for (int id = 5089; id <= 5109; ++id)
            ids.insert(id);
    if (c.holdsButtonColour)
        ids.insert(0x30000600);
    // The erase has to come after the range inserts above; done earlier, those inserts would put
    // 4139 and 4140 back.
    if (c.lacks4139And4140)
    {
        ids.erase(4139);
        ids.erase(4140);
    }
    return ids;
}

// An empty fixture whose only job is to give TEST_P its SchemeCase parameter type.
class ColourSchemes : public testing::TestWithParam<SchemeCase>
{
};

// Names each instance after its scheme, for example
// AllNine/ColourSchemes.HoldsExactlyItsColourIds/Dark; gtest accepts only identifier characters,
// which all nine names use.
std::string caseName(const testing::TestParamInfo<SchemeCase>& info)
{
    return info.param.name;
}
} // namespace

// Listed first in this executable, so these threads make the very first call of every builder.
TEST(ColourSchemeBuilders, ConcurrentFirstCallsOfEveryBuilderShareOneScheme)
{
    constexpr int threadCount = 6;

    for (const auto& c : schemeCases())
    {
        // One slot per thread: each thread writes only its own index, and the join below makes the
        // writes visible.
        std::vector<const LookAndFeel::ColourScheme*> seen(threadCount, nullptr);
        // Every thread blocks in arrive_and_wait until all six have arrived, so their builder
        // calls start together and race to make the first initialisation.
        std::latch start(threadCount);
        std::vector<std::thread> threads;

        for (int i = 0; i < threadCount; ++i)
            threads.emplace_back(
                [&, i]
                {
                    start.arrive_and_wait();
                    // i is captured by value because the loop variable changes; c and seen are
                    // captured by reference and outlive the threads, which are joined before the
                    // loop moves on.
                    seen[static_cast<size_t>(i)] = &c.builder();
                });
        for (auto& thread : threads)
            thread.join();

        for (const auto* scheme : seen)
        {
            // Every racing thread must have received the very object the main thread gets after
            // the race.
            EXPECT_EQ(scheme, &c.builder()) << c.name;
        }
        // After the race, the shared scheme must also hold the full number of ids.
        EXPECT_EQ(c.builder().size(), c.colourIds) << c.name;
    }
}

// builder() must return one object across calls, and both LookAndFeel and PlixSharedLookAndFeel
// must hand back that same object for the row's id.
TEST_P(ColourSchemes, RepeatedCallsAndTheLookAndFeelAnswerTheSameObject)
{
    const auto& c = GetParam();
    const LookAndFeel plain;
    const PlixSharedLookAndFeel shared;

    EXPECT_EQ(&c.builder(), &c.builder());
    EXPECT_EQ(&plain.getColorScheme(c.id), &c.builder());
    EXPECT_EQ(&shared.getColorScheme(c.id), &c.builder());
}

TEST_P(ColourSchemes, HoldsExactlyItsColourIds)
{
    const auto& c = GetParam();
    std::set<int> actual;
    for (const auto& entry : c.builder().getEntries())
        actual.insert(entry.first);

    EXPECT_EQ(actual.size(), c.colourIds);
    // The map's row count must equal the number of distinct ids, so each id has exactly one row.
    EXPECT_EQ(c.colourMap().size(), c.colourIds);
    EXPECT_EQ(actual, expectedIds(c));

    // None of these ids is in expectedIds; the scheme must answer transparent black (ARGB 0) for
    // them rather than fail.
    for (int absent : {0, 5, 7, 2004, 10000, 4054})
        EXPECT_EQ(c.builder().getUIColour(absent).getARGB(), 0u) << absent;
}

TEST_P(ColourSchemes, PaletteHasItsSizeAndThrowsForIdsItLacks)
{
    const auto& c = GetParam();
    const Palette palette(c.palette());

    EXPECT_EQ(palette.size(), c.paletteSize);
    // Id 10038 is held by every palette with the value shown; BaseEntry below is not held, and
    // GetColor throws for it instead of returning a default.
    EXPECT_EQ(palette.GetColor(static_cast<Palette::Id>(10038)), 0x00000000u);
    EXPECT_THROW(palette.GetColor(Palette::Id::BaseEntry), std::out_of_range);
}

TEST_P(ColourSchemes, RowsOfEachKindAndThePaletteIdsTheyName)
{
    const auto& c = GetParam();
    const Palette palette(c.palette());
    KindCounts kinds{};
    std::set<int> named;

    for (const auto& row : c.colourMap())
    {
        switch (row.kind)
        {
        // Literal rows carry their own colour and name no palette id, so continue skips the insert
        // at the bottom of the loop.
        case SchemeEntry::Kind::literal:
            ++kinds.literal;
            continue;
        case SchemeEntry::Kind::palette:
            ++kinds.palette;
            break;
        case SchemeEntry::Kind::paletteWithAlpha:
            ++kinds.alpha;
            break;
        case SchemeEntry::Kind::paletteWithBrightness:
            ++kinds.brightness;
            break;
        }
        // Reached only by the three palette kinds, each of which names a palette entry.
        named.insert(row.paletteId);
    }

    EXPECT_EQ(kinds, c.kinds);
    for (int id : named)
        EXPECT_TRUE(palette.getEntries().count(id) != 0) << "row names palette id " << id;
    for (int id : c.unnamedPaletteIds)
        EXPECT_EQ(named.count(id), 0u) << "palette id " << id;

    // Only Lumora, Cosmic and LumoraClassic set this flag; the other palettes may hold entries
    // that no row uses.
    if (c.namesEveryPaletteEntry)
    {
        for (const auto& [id, argb] : palette.getEntries())
            EXPECT_EQ(named.count(id), 1u) << "palette id " << id << " is never used";
    }
}

TEST_P(ColourSchemes, FixedEntriesHaveTheirColours)
{
    const auto& c = GetParam();

    for (const auto& entry : c.fixed)
    {
        // std::hex makes a failing id print in hex, for example 0x30000300, the same form the
        // table uses.
        EXPECT_EQ(c.builder().getUIColour(entry.colourId).getARGB(), entry.expected())
            << c.name << " colour id 0x" << std::hex << entry.colourId;
    }
}

// A PlixSharedLookAndFeel built with a scheme id takes its JUCE colour ids from that scheme's
// entries.
TEST_P(ColourSchemes, EveryEntryBecomesALookAndFeelColourUnlessTheColourMapNamesIt)
{
    const auto& c = GetParam();
    PlixSharedLookAndFeel lf(c.id);
    // Switching JUCE's V4 colour scheme afterwards must leave both the scheme id and the scheme's
    // colours in place, which the checks below confirm.
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());

    EXPECT_EQ(lf.getColorSchemeId(), c.id);
    // A sample taken from several id ranges: findColour must return exactly the scheme's UI colour
    // for each.
    for (int id : {2000, 2050, 4031, 4089, 4618, 0x1000a00})
        EXPECT_EQ(lf.findColour(id), c.builder().getUIColour(id)) << c.name << " colour id " << id;

    // The colour map turns the scheme's UI colours into widget colours.
    EXPECT_EQ(lf.findColour(juce::TextEditor::backgroundColourId), c.builder().getUIColour(2003));
    // The Label text colour is expected to equal the scheme's UI colour 4, and the TextEditor
    // background its UI colour 2003.
    EXPECT_EQ(lf.findColour(juce::Label::textColourId), c.builder().getUIColour(4));
}

// Runs every ColourSchemes test once for each of the nine rows.
INSTANTIATE_TEST_SUITE_P(AllNine, ColourSchemes, testing::ValuesIn(schemeCases()), caseName);

TEST(ColourSchemeBuilders, LightGrayIsLightWithTwentyTwoSourcesChanged)
{
    const auto light = Schemes::LightSchemeTables::colourMap();
    const auto lightGray = Schemes::LightGraySchemeTables::colourMap();
    // ASSERT rather than EXPECT, because the loop below indexes both spans and must not read past
    // the shorter one.
    ASSERT_EQ(light.size(), lightGray.size());

    std::set<int> changed;
    for (size_t i = 0; i < light.size(); ++i)
    {
        // The two maps must list the same ids in the same order, otherwise comparing rows by index
        // would pair unrelated ids.
        ASSERT_EQ(light[i].colourId, lightGray[i].colourId);
        const auto& a = light[i];
        const auto& b = lightGray[i];
        // A row counts as changed if any field differs. amount is compared exactly, because both
        // values come straight from the tables.
        if (a.kind != b.kind || a.paletteId != b.paletteId || a.argb != b.argb || a.amount != b.amount)
            changed.insert(a.colourId);
    }

    const std::set<int> expected{2000, 4068, 4268, 4272, 4276, 4277, 4279, 4337, 4387, 4432, 4437,
                                 4443, 4452, 4803, 4806, 4821, 4909, 4912, 4925, 4983, 5027, 5028};
    EXPECT_EQ(changed, expected);

    const Palette lightPalette(Schemes::LightSchemeTables::palette());
    const Palette lightGrayPalette(Schemes::LightGraySchemeTables::palette());
    // 10265 is in Light's palette, where its row says no colour row may name it, and the LightGray
    // palette does not hold it at all, so GetColor throws there.
    EXPECT_EQ(lightPalette.GetColor(static_cast<Palette::Id>(10265)), 0xffd9dde0u);
    EXPECT_THROW(lightGrayPalette.GetColor(static_cast<Palette::Id>(10265)), std::out_of_range);
}

TEST(ColourSchemeBuilders, OutOfRangeIdsAnswerTheDefaultScheme)
{
    const LookAndFeel lf;

    // None of these values is a ColorSchemeId in the table; getColorScheme must return the Dark
    // scheme object itself.
    for (int id : {9, -1, 1000})
    {
        EXPECT_EQ(&lf.getColorScheme(static_cast<LookAndFeel::ColorSchemeId>(id)),
                  &LookAndFeel::getDarkScheme())
            << id;
    }
}
