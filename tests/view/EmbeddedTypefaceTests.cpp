// The default font drawn from the glyph store the build makes: the same pixels, metrics and kerning
// as the framework's own reading of the font file, glyph by glyph on demand, and no crash on a
// damaged store.

#include "view/presentation/EmbeddedTypeface.h"

#include <GlyphStore.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using pz::View::Presentation::EmbeddedTypeface;

juce::Typeface::Ptr fromFontFile()
{
    static juce::MemoryBlock data;
    if (data.isEmpty())
        juce::File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").loadFileAsData(data);
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

juce::Typeface::Ptr fromStore()
{
    return EmbeddedTypeface::fromGlyphStore(StowportGlyphStore::data, StowportGlyphStore::size);
}

const juce::String samples[] = {
    "Brevant Stowport 1.0.0.096",
    "AVAWAY To Wa Ty P. L' \"Yo\" 7/4", // kerned pairs
    juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f"
                           "e, \xc3\xa9t\xc3\xa9, \xc5\x81\xc3\xb3"
                           "d\xc5\xba"), // accents
    juce::CharPointer_UTF8(
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xce\xb1\xce\xb2\xce\xb3"), // Cyrillic, Greek
    juce::CharPointer_UTF8("\xe2\x80\xa6 \xe2\x80\x93 \xe2\x82\xac \xe2\x9c\x93"),    // punctuation, symbols
    juce::CharPointer_UTF8("\xe4\xb8\xad\xee\x84\xa3"), // characters the font lacks
};
} // namespace

TEST(EmbeddedTypeface, DrawsEveryTextExactlyAsTheFontFileDoes)
{
    const auto expected = fromFontFile();
    const auto actual = fromStore();
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(actual, nullptr);

    EXPECT_EQ(actual->getName(), expected->getName());
    EXPECT_EQ(actual->getStyle(), expected->getStyle());
    EXPECT_EQ(actual->getAscent(), expected->getAscent());
    EXPECT_EQ(actual->getDescent(), expected->getDescent());

    for (const auto& text : samples)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(actual->getStringWidth(text), expected->getStringWidth(text));

        juce::Array<int> expectedGlyphs, actualGlyphs;
        juce::Array<float> expectedOffsets, actualOffsets;
        expected->getGlyphPositions(text, expectedGlyphs, expectedOffsets);
        actual->getGlyphPositions(text, actualGlyphs, actualOffsets);
        EXPECT_EQ(actualGlyphs, expectedGlyphs);
        EXPECT_EQ(actualOffsets, expectedOffsets);
    }

    // What is drawn is each glyph's outline placed at those offsets. (Drawn pictures could not tell
    // the two apart: the renderer caches glyphs by the font's name, style and size.)
    const auto sameOutline = [&](juce::juce_wchar character)
    {
        juce::Path fromFile, fromGlyphStore;
        expected->getOutlineForGlyph(static_cast<int>(character), fromFile);
        actual->getOutlineForGlyph(static_cast<int>(character), fromGlyphStore);
        return fromFile.toString() == fromGlyphStore.toString() &&
               expected->getStringWidth(juce::String::charToString(character)) ==
                   actual->getStringWidth(juce::String::charToString(character));
    };
    int differing = 0, checked = 0;
    for (const auto& [first, last] :
         {std::pair{0x20, 0x52f}, std::pair{0x2000, 0x2bff}, std::pair{0xe000, 0xe010}})
        for (auto character = first; character <= last; ++character, ++checked)
            if (!sameOutline(static_cast<juce::juce_wchar>(character)))
                ++differing;
    EXPECT_EQ(differing, 0) << "of " << checked;
}

TEST(EmbeddedTypeface, KerningComesWithTheGlyphOnItsLeft)
{
    const auto typeface = fromStore();
    ASSERT_NE(typeface, nullptr);

    // The pair is narrower than its two glyphs apart: the kerning was read with the first one.
    const auto apart = typeface->getStringWidth("A") + typeface->getStringWidth("V");
    EXPECT_LT(typeface->getStringWidth("AV"), apart);
    EXPECT_EQ(typeface->getStringWidth("A V"),
              typeface->getStringWidth("A ") + typeface->getStringWidth("V"));
}

TEST(EmbeddedTypeface, ABlockThatIsNotAWholeStoreGivesNoTypefaceOrNoGlyphsButNeverReadsBeyondIt)
{
    const std::vector<char> whole(StowportGlyphStore::data,
                                  StowportGlyphStore::data + StowportGlyphStore::size);

    EXPECT_EQ(EmbeddedTypeface::fromGlyphStore(nullptr, 0), nullptr);
    EXPECT_EQ(EmbeddedTypeface::fromGlyphStore("SPG", 3), nullptr);
    EXPECT_EQ(EmbeddedTypeface::fromGlyphStore("not a store at all", 18), nullptr);

    auto otherVersion = whole;
    otherVersion[4] = 9;
    EXPECT_EQ(EmbeddedTypeface::fromGlyphStore(otherVersion.data(), otherVersion.size()), nullptr);

    // Cut inside the header, inside the index, and inside the glyph records.
    for (const size_t length : {size_t{12}, size_t{200}, whole.size() / 2, whole.size() - 3})
    {
        SCOPED_TRACE(length);
        // A copy of exactly that length, so that a read past it would be caught by the sanitizers.
        std::vector<char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        if (auto typeface = EmbeddedTypeface::fromGlyphStore(cut.data(), cut.size()))
        {
            juce::Path outline;
            for (const auto* text : {"A", "z", "~"})
                typeface->getOutlineForGlyph(*text, outline);
            typeface->getStringWidth(juce::CharPointer_UTF8("Brevant \xe2\x80\xa6 \xd0\x9f"));
        }
    }
}
