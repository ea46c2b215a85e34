/*
 * Tests the presentation colour layer. A Palette maps ids to ARGB values, and SchemeEntry rows
 * turn palette ids into a colour map. A ColourScheme stores UI colours, and the look and feel
 * picks a scheme by id. findColour then resolves through the colour map, the scheme, the defaults
 * and finally the framework. TableLookAndFeel swaps the Dark scheme for a small table, so
 * precedence can be checked with known values. The last test covers how destroying a look and feel
 * interacts with the framework's default look and feel.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/Palette.h"
#include "view/presentation/PlixSharedLookAndFeel.h"
#include "view/presentation/SchemeEntry.h"

#include <gtest/gtest.h>

using pz::View::Presentation::LookAndFeel;
using pz::View::Presentation::Palette;
using pz::View::Presentation::PlixSharedLookAndFeel;

namespace
{
// Returns the ARGB value the look and feel gives for a colour id.
juce::uint32 argbOf(const juce::LookAndFeel& lf, int id)
{
    return lf.findColour(id).getARGB();
}

/** A look and feel whose scheme 0 is a small table of the test's own. */
class TableLookAndFeel : public PlixSharedLookAndFeel
{
public:
    // Only Dark is replaced; every other id goes to the base class.
    const ColourScheme& getColorScheme(ColorSchemeId id) const override
    {
        if (id == Dark)
            return table;
        return PlixSharedLookAndFeel::getColorScheme(id);
    }

    // Holds a negative id, an id the colour map also covers (0x30000500), and 2000 and 10000,
    // which the tests read back through other ids.
    ColourScheme table = createColorScheme({{-5, juce::Colour(0xff010203)},
                                            {2000, juce::Colour(0xff112233)},
                                            {0x30000500, juce::Colour(0xffabcdef)},
                                            {10000, juce::Colour(0xff445566)}});
};
} // namespace

TEST(Palette, FirstEntryOfARepeatedIdWins)
{
    // The same id appears twice; the lookup must keep the first value.
    const Palette palette{{10001, 0xff0000aa}, {10001, 0xff0000bb}};

    EXPECT_EQ(palette.GetColor(static_cast<Palette::Id>(10001)), 0xff0000aau);
    // An id absent from the palette throws instead of returning a colour.
    EXPECT_THROW(palette.GetColor(static_cast<Palette::Id>(10002)), std::out_of_range);
}

TEST(SchemeEntry, RowsResolveByKindAndRepeatedIdsKeepTheFirst)
{
    using pz::View::Presentation::SchemeEntry;
    const Palette palette{{10001, 0xff336699}, {10002, 0xff000000}};
    const SchemeEntry rows[]{
        // Five rows covering each kind, with the last one repeating id 1.
        SchemeEntry::literal(1, 0xff010203), SchemeEntry::palette(2, 10001),
        SchemeEntry::alpha(3, 10002, 0.7f),  SchemeEntry::brightness(4, 10001, 0.2f),
        SchemeEntry::palette(1, 10002),
    };

    const auto colours = SchemeEntry::makeColourMap(palette, rows);

    // Five rows give four colours, because the repeated id 1 is dropped in favour of the literal.
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours.at(1).getARGB(), 0xff010203u);
    EXPECT_EQ(colours.at(2).getARGB(), 0xff336699u);
    // The framework's alpha rounding: 0.7f * 255 is just below 178.5.
    EXPECT_EQ(colours.at(3).getARGB(), 0xb2000000u);
    // The brightness row takes palette colour 10001 and sets its brightness to 0.2.
    EXPECT_EQ(colours.at(4), juce::Colour(0xff336699).withBrightness(0.2f));

    const SchemeEntry missing[]{SchemeEntry::palette(5, 10003)};
    // A row that names an id missing from the palette makes the whole map fail.
    EXPECT_THROW(SchemeEntry::makeColourMap(palette, missing), std::out_of_range);
}

TEST(ColourScheme, NegativeIdsAreDroppedBySetButKeptByCreate)
{
    LookAndFeel::ColourScheme scheme;
    // setUIColour drops a negative id. A repeated id is overwritten, so 7 ends up blue: the last
    // value wins here, unlike in Palette.
    scheme.setUIColour(-1, juce::Colours::red);
    scheme.setUIColour(7, juce::Colours::red);
    scheme.setUIColour(7, juce::Colours::blue);

    EXPECT_FALSE(scheme.contains(-1));
    EXPECT_EQ(scheme.getUIColour(7), juce::Colours::blue);
    // An id never set reads as transparent black, ARGB 0.
    EXPECT_EQ(scheme.getUIColour(8).getARGB(), 0u);

    const auto created =
        LookAndFeel::createColorScheme({{-1, juce::Colours::red}, {3, juce::Colours::green}});
    // createColorScheme keeps the -1 entry that setUIColour drops.
    EXPECT_EQ(created.size(), 2u);
    EXPECT_EQ(created.getUIColour(-1), juce::Colours::red);
}

TEST(LookAndFeel, OutOfRangeSchemeIdsFallBackToTheDefault)
{
    const PlixSharedLookAndFeel lf;

    EXPECT_EQ(lf.getDefaultColorSchemeId(), LookAndFeel::Dark);
    EXPECT_EQ(lf.getColorSchemeId(), LookAndFeel::Dark);
    // Ids 9 and -1 are outside the range and return the very same Dark scheme object, compared by
    // address.
    EXPECT_EQ(&lf.getColorScheme(static_cast<LookAndFeel::ColorSchemeId>(9)),
              &lf.getColorScheme(LookAndFeel::Dark));
    EXPECT_EQ(&lf.getColorScheme(static_cast<LookAndFeel::ColorSchemeId>(-1)),
              &lf.getColorScheme(LookAndFeel::Dark));
}

TEST(LookAndFeel, DarkColoursReachFindColourInPrecedenceOrder)
{
    PlixSharedLookAndFeel lf;
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());

    // Scheme over defaults: Dark sets 2000, not 2008 or 2026.
    EXPECT_EQ(argbOf(lf, 2000), 0xffe9863au);
    EXPECT_EQ(argbOf(lf, 2008), 0xff33affeu);
    // Dark has no 2008 or 2026, so the defaults show: 0x8033affe is the default 0xff33affe at
    // alpha 0x80.
    EXPECT_EQ(argbOf(lf, 2026), 0x8033affeu);
    // Colour map over scheme: Dark says 0xfffcfcfc for the editor background, the map says UI 2003.
    EXPECT_EQ(argbOf(lf, juce::TextEditor::backgroundColourId), 0xff1e1e1eu);
    EXPECT_EQ(argbOf(lf, 0x1000281), 0xfffcfcfcu);
    // The scheme's combo-box text is not in the map and replaces what the framework derived.
    EXPECT_EQ(argbOf(lf, juce::ComboBox::textColourId), 0xff969696u);
    // The framework's own widget colours come from UI colours 0-8 (slot 0 is a default).
    EXPECT_EQ(argbOf(lf, juce::ResizableWindow::backgroundColourId), 0xff3a3a3au);
    // The framework derives this colour from 0xff404040 made 0.12 darker.
    EXPECT_EQ(argbOf(lf, juce::TableHeaderComponent::backgroundColourId),
              juce::Colour(0xff404040).darker(0.12f).getARGB());
    // Every scheme entry is a look-and-feel colour, extended ones included.
    EXPECT_EQ(argbOf(lf, 4089), 0x40000000u);
    EXPECT_EQ(argbOf(lf, 5109), 0xffebebebu);
    EXPECT_EQ(argbOf(lf, 0), 0u);
    EXPECT_EQ(argbOf(lf, 0x30000500), 0u);
    EXPECT_EQ(argbOf(lf, 0x30000502), 0u);
    EXPECT_EQ(argbOf(lf, juce::BubbleComponent::backgroundColourId), 0xffffffffu);
    EXPECT_EQ(argbOf(lf, 0x30000604), 0xfffcfcfcu);
}

TEST(LookAndFeel, ColourMapWinsOverTheSchemeAndDropsNegativeIds)
{
    TableLookAndFeel lf;
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());

    // The table held -5, but the applied scheme no longer has it: applying drops negative ids,
    // while createColorScheme keeps them.
    const auto& current = lf.getCurrentScheme();
    EXPECT_FALSE(current.contains(-5));
    EXPECT_EQ(argbOf(lf, 2000), 0xff112233u);
    // 0x30000101 shows the table's 2000 colour, so the colour map points this id at UI colour
    // 2000.
    EXPECT_EQ(argbOf(lf, 0x30000101), 0xff112233u);
    // The table's 0xffabcdef for this id never reaches findColour; the value set through the
    // colour map wins.
    EXPECT_EQ(argbOf(lf, 0x30000500), 0u);
    // Id 0 shows the table's colour for 10000.
    EXPECT_EQ(argbOf(lf, 0), 0xff445566u);
}

TEST(LookAndFeel, BaseClassKeepsTheFrameworkSchemeWhereNoDefaultsExist)
{
    // The base class has no defaults of its own, so the framework scheme's window background shows
    // through, and its colour map holds a single entry.
    LookAndFeel lf;
    const auto framework = juce::LookAndFeel_V4::getDarkColourScheme();
    lf.useColourScheme(framework);

    EXPECT_EQ(lf.findColour(juce::ResizableWindow::backgroundColourId),
              framework.getUIColour(juce::LookAndFeel_V4::ColourScheme::windowBackground));
    EXPECT_EQ(argbOf(lf, 0), 0u);
    EXPECT_EQ(lf.getColorMap(lf.getCurrentScheme()).size(), 1u);
}

TEST(PlixSharedLookAndFeel, DefaultsAndColourMapHaveTheirSizes)
{
    PlixSharedLookAndFeel lf;
    LookAndFeel::ColourScheme defaults;
    // initColorScheme fills the given scheme with the defaults.
    lf.initColorScheme(defaults);

    EXPECT_EQ(PlixSharedLookAndFeel::getDefaultPalette().size(), 54u);
    // 55 defaults from a 54-colour palette: 2033 is derived from 0xff3a3a3a made 0.15 brighter,
    // and 2031 is absent.
    EXPECT_EQ(defaults.size(), 55u);
    EXPECT_EQ(defaults.getUIColour(5).getARGB(), 0xffeeeeeeu);
    EXPECT_EQ(defaults.getUIColour(2033).getARGB(), juce::Colour(0xff3a3a3a).brighter(0.15f).getARGB());
    EXPECT_FALSE(defaults.contains(2031));
    // The colour map built over the defaults has 72 entries.
    EXPECT_EQ(lf.getColorMap(defaults).size(), 72u);
}

TEST(LookAndFeel, DestructorResetsTheDefaultLookAndFeelOnlyWhenItIsTheDefault)
{
    auto lf = std::make_unique<PlixSharedLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lf.get());
    ASSERT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), lf.get());

    const auto* deleted = lf.get();
    lf.reset();
    // Destroying the current default look and feel must unset it, so the framework keeps no
    // pointer to the deleted object.
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), deleted);

    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel(&other);
    {
        // Destroying a look and feel that is not the default leaves the default alone.
        const PlixSharedLookAndFeel notDefault;
    }
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &other);
    // Resets the default so later tests keep no pointer to the stack object.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
