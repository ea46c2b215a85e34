/*
 * Tests the drawable cache and the colour memory that DrawableTint keeps on drawables. The cache
 * singleton is deleted before and after every test, so each starts empty with fresh request
 * counts. The size passed in is not part of the lookup. A block requested twice survives purges,
 * one requested once is dropped, and unreadable data is stored as a null entry. Cached drawables
 * are shared, so a tint applied through one holder is seen by every other holder, and the next
 * tint replaces the remembered colour.
 */
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <StowportBinaryData.h>
#include <gtest/gtest.h>

#include <set>

using pz::View::Presentation::DrawableTint;
using pz::View::Presentation::ImageCache;
using pz::View::Presentation::PlixSharedLookAndFeel;

namespace
{
// A 3 x 2 opaque red PNG.
constexpr unsigned char redPng[]{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                                 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44,
                                 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90,
                                 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0, 0xb9, 0x3c, 0x00, 0x00, 0x00,
                                 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Neither an image format nor markup that yields a drawable, so both are expected to come back
// null.
constexpr char garbage[] = "\x01\x02 neither a picture nor markup \x7f";
constexpr char htmlDocument[] = "<html><body>not a picture</body></html>";
// A 10 x 10 view box holding an 8 x 8 black square. The sizeof − 1 used with these strings leaves
// out the terminating null.
constexpr char squareSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                             "<rect x=\"1\" y=\"1\" width=\"8\" height=\"8\" fill=\"#000000\"/></svg>";

/** Every solid fill colour in a drawable tree. */
std::set<juce::uint32> fillColours(const juce::Drawable& drawable)
{
    // Collects only solid colour fills, skipping gradients, and recurses into children that are
    // Drawables. The set merges repeats, so it shows which colours appear, not how often.
    std::set<juce::uint32> colours;
    if (const auto* shape = dynamic_cast<const juce::DrawableShape*>(&drawable))
        if (shape->getFill().isColour())
            colours.insert(shape->getFill().colour.getARGB());

    for (auto* child : drawable.getChildren())
        if (const auto* childDrawable = dynamic_cast<const juce::Drawable*>(child))
            for (auto colour : fillColours(*childDrawable))
                colours.insert(colour);

    return colours;
}

class ImageCacheTest : public ::testing::Test
{
protected:
    // Deleting the singleton on both sides keeps one test's entries and counts out of the next.
    void SetUp() override { ImageCache::deleteInstance(); }
    void TearDown() override { ImageCache::deleteInstance(); }

    static ImageCache& cache() { return *ImageCache::getInstance(); }
};
} // namespace

TEST_F(ImageCacheTest, SameBlockGivesTheSameDrawableAndSurvivesPurges)
{
    // Copying the pointer keeps a reference that is independent of the cache entry.
    const auto first = cache().getOrCreateCachedDrawable(squareSvg, sizeof(squareSvg) - 1).drawable;
    // The size is not part of the key.
    auto& again = cache().getOrCreateCachedDrawable(squareSvg, 3);

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again.drawable, first);
    // The second request, with a wrong size, still finds the entry and raises its count to 2.
    // After two purges the same object is returned.
    EXPECT_EQ(again.requestCount, 2u);

    cache().purge();
    cache().purge();
    EXPECT_EQ(cache().getOrCreateCachedDrawable(squareSvg, sizeof(squareSvg) - 1).drawable, first);
}

TEST_F(ImageCacheTest, PurgeDropsBlocksRequestedOnce)
{
    const auto once = cache().getOrCreateCachedDrawable(redPng, sizeof(redPng)).drawable;
    ASSERT_NE(dynamic_cast<juce::DrawableImage*>(once.get()), nullptr);

    cache().purge();
    // Requested only once, the entry is dropped by the first purge.
    EXPECT_EQ(cache().size(), 0u);

    // Holders keep theirs; the next request parses afresh.
    auto& fresh = cache().getOrCreateCachedDrawable(redPng, sizeof(redPng));
    // A new parse gives a different object with a count of 1, while the old holder's image still
    // reads red.
    EXPECT_NE(fresh.drawable, once);
    EXPECT_EQ(fresh.requestCount, 1u);
    EXPECT_EQ(dynamic_cast<juce::DrawableImage*>(once.get())->getImage().getPixelAt(1, 1),
              juce::Colour(0xffff0000));
}

TEST_F(ImageCacheTest, UnreadableBlocksAreCachedAsNull)
{
    EXPECT_EQ(cache().getOrCreateCachedDrawable(garbage, sizeof(garbage) - 1).drawable, nullptr);
    // The null result is an entry in its own right: a repeated request counts 2 instead of
    // starting over at 1.
    EXPECT_EQ(cache().getOrCreateCachedDrawable(htmlDocument, sizeof(htmlDocument) - 1).drawable, nullptr);

    auto& again = cache().getOrCreateCachedDrawable(garbage, sizeof(garbage) - 1);
    EXPECT_EQ(again.drawable, nullptr);
    EXPECT_EQ(again.requestCount, 2u);
}

TEST_F(ImageCacheTest, RecolouringFollowsTheRememberedColour)
{
    const auto chevron = cache()
                             .getOrCreateCachedDrawable(StowportBinaryData::chevrondown_svg,
                                                        StowportBinaryData::chevrondown_svgSize)
                             .drawable;
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(DrawableTint::rememberedColour(*chevron), juce::Colour(0xff000000));
    EXPECT_EQ(fillColours(*chevron), std::set<juce::uint32>{0xff000000});

    // apply returns true when it changes the colours. The remembered colour is stored on the
    // drawable, so the next request for the same data sees red.
    EXPECT_TRUE(DrawableTint::apply(*chevron, juce::Colours::red));
    EXPECT_EQ(fillColours(*chevron), std::set<juce::uint32>{0xffff0000});

    // Another holder of the same drawable wants white: red is replaced, not black.
    const auto sameChevron = cache()
                                 .getOrCreateCachedDrawable(StowportBinaryData::chevrondown_svg,
                                                            StowportBinaryData::chevrondown_svgSize)
                                 .drawable;
    EXPECT_EQ(DrawableTint::rememberedColour(*sameChevron), juce::Colours::red);
    EXPECT_TRUE(DrawableTint::apply(*sameChevron, juce::Colours::white));
    EXPECT_EQ(fillColours(*chevron), std::set<juce::uint32>{0xffffffff});

    // Applying the colour already remembered returns false.
    EXPECT_FALSE(DrawableTint::apply(*chevron, juce::Colours::white));

    // A copy starts from the colour its source had, and recolours on its own.
    const auto copy = DrawableTint::copyOf(*chevron);
    // The copy inherits white from its source, and tinting the copy blue leaves the source white.
    EXPECT_EQ(DrawableTint::rememberedColour(*copy), juce::Colours::white);
    EXPECT_TRUE(DrawableTint::apply(*copy, juce::Colours::blue));
    EXPECT_EQ(fillColours(*copy), std::set<juce::uint32>{0xff0000ff});
    EXPECT_EQ(fillColours(*chevron), std::set<juce::uint32>{0xffffffff});
}

TEST_F(ImageCacheTest, ThemedLogosTakeTheSchemeColours)
{
    PlixSharedLookAndFeel lf;
    // The Dark scheme supplies the colours the logos are themed with.
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());

    struct Case
    {
        int id;
        float width;
        float height;
    };
    // Ids 0, 3 and −1 share one size, while 1 and 2 are wider and add the orange fill.
    const Case cases[]{{0, 1175, 166}, {3, 1175, 166}, {-1, 1175, 166}, {1, 1687, 165}, {2, 1802, 165}};

    for (const auto& c : cases)
    {
        const auto logo = lf.getThemedLogo(static_cast<pz::View::Presentation::PZLogoId>(c.id));
        ASSERT_NE(logo, nullptr) << c.id;

        const auto bounds = logo->getDrawableBounds();
        EXPECT_FLOAT_EQ(bounds.getWidth(), c.width) << c.id;
        EXPECT_FLOAT_EQ(bounds.getHeight(), c.height) << c.id;

        // Dark: 2005 and 2006 near-white, 2007 orange; no placeholder or black is left.
        auto expected = std::set<juce::uint32>{0xfffcfcfc};
        if (c.id == 1 || c.id == 2)
            expected.insert(0xffe9863a);
        EXPECT_EQ(fillColours(*logo), expected) << c.id;

        // The mark is a frame with the arrow inside, apart from it: it reads where the scheme gives
        // the frame and the arrow one colour, as Dark does.
        juce::Image image(juce::Image::ARGB, static_cast<int>(c.width), static_cast<int>(c.height), true);
        {
            // Scoping the Graphics ends the drawing before any pixel is read.
            juce::Graphics g(image);
            logo->drawAt(g, 0.0f, 0.0f, 1.0f);
        }
        // The sample points fall on the frame, on the gap between frame and arrow, and on the
        // arrow's shaft.
        EXPECT_EQ(image.getPixelAt(7, 83).getARGB(), 0xfffcfcfcu) << c.id << ": the frame";
        EXPECT_EQ(image.getPixelAt(25, 83).getAlpha(), 0) << c.id << ": between frame and arrow";
        EXPECT_EQ(image.getPixelAt(83, 50).getARGB(), 0xfffcfcfcu) << c.id << ": the arrow's shaft";
    }
}
