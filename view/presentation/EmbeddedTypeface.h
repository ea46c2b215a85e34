#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Presentation
{

/** The program's default font, drawn from a glyph store built with the program (see
    tools/glyph-store) instead of from the font file.

    The framework's Linux font layer lists every installed font file before it opens any font, even
    one given from memory; that scan was the larger part of the program's start-up. The store holds
    the glyphs as the framework's own FreeType layer reads them from the same font file (outline,
    advance, kerning, the font's "missing character" glyph for characters it lacks), so text looks
    exactly as it would with the font file, and each glyph is read only when first drawn.

    Store layout, integers and floats little-endian:
      "SPGS", int version (1), name and style (null-terminated UTF-8), float ascent,
      int default character, int offset of the missing-character glyph (-1: none),
      int count, count x (int character, int offset; -1: the font cannot draw it), sorted by character;
      at each offset: float advance, int size, that many bytes of juce::Path stream data,
      int pairs, pairs x (int following character, float kerning). */
class EmbeddedTypeface : public juce::CustomTypeface
{
public:
    static constexpr char storeMagic[4] = {'S', 'P', 'G', 'S'};
    static constexpr int storeVersion = 1;
    /** Bytes of one index entry (character, offset). */
    static constexpr size_t indexEntrySize = 8;

    /** The typeface of a glyph store, which must outlive it (the program's binary data); null when
        the block is not a store of this version. */
    static juce::Typeface::Ptr fromGlyphStore(const void* data, size_t size);

protected:
    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    EmbeddedTypeface(const char* data, size_t size);

    bool addGlyphFrom(juce::juce_wchar character, int offset);
    int offsetOf(juce::juce_wchar character) const;

    const char* store;
    size_t storeSize;
    size_t indexStart = 0;
    int indexCount = 0;
    int missingGlyphOffset = -1;

    JUCE_DECLARE_NON_COPYABLE(EmbeddedTypeface)
};

} // namespace pz::View::Presentation
