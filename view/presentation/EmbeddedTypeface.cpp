/*
 * Builds a typeface over a glyph store held in memory. fromGlyphStore checks the magic, the
 * version and the header, and records where the sorted index begins. Glyphs are decoded only when
 * the framework asks loadGlyphIfPossible for a character: a binary search finds the character's
 * offset, and addGlyphFrom reads the advance, outline and kerning pairs stored there. StoreReader
 * bounds every read by the store size, so a truncated header or glyph record fails rather than
 * reading past the block.
 */
#include "view/presentation/EmbeddedTypeface.h"

#include <cstring>

namespace pz::View::Presentation
{

namespace
{
/** Reads the store front to back; every read past its end fails instead of reading on. */
class StoreReader
{
public:
    StoreReader(const char* bytes, size_t length, size_t start) : data(bytes), size(length), position(start)
    {
    }

    bool readInt(int& value)
    {
        if (!has(4))
            return false;
        value = static_cast<int>(juce::ByteOrder::littleEndianInt(data + position));
        position += 4;
        return true;
    }

    bool readFloat(float& value)
    {
        int bits = 0;
        if (!readInt(bits))
            return false;
        // The float's bit pattern is carried in the int and copied back byte for byte, rather than
        // reinterpreting the pointer.
        std::memcpy(&value, &bits, sizeof(value));
        return true;
    }

    bool readString(juce::String& value)
    {
        const auto* start = data + position;
        // Searches only the bytes that remain for the terminating zero, and fails when there is
        // none. The +1 below steps past that zero.
        const auto* end = static_cast<const char*>(std::memchr(start, 0, size - position));
        if (end == nullptr)
            return false;
        value = juce::String::fromUTF8(start, static_cast<int>(end - start));
        position += static_cast<size_t>(end - start) + 1;
        return true;
    }

    bool skip(size_t bytes)
    {
        if (!has(bytes))
            return false;
        position += bytes;
        return true;
    }

    // Compares size - position rather than position + bytes, so the sum cannot overflow. The first
    // test keeps the subtraction from wrapping.
    bool has(size_t bytes) const { return position <= size && size - position >= bytes; }
    const char* here() const { return data + position; }
    size_t getPosition() const { return position; }

private:
    const char* data;
    size_t size;
    size_t position;
};
} // namespace

juce::Typeface::Ptr EmbeddedTypeface::fromGlyphStore(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr || size < sizeof(storeMagic) ||
        std::memcmp(bytes, storeMagic, sizeof(storeMagic)) != 0)
        return nullptr;

    StoreReader reader(bytes, size, sizeof(storeMagic));
    int version = 0, defaultCharacter = 0, missingGlyph = -1, count = 0;
    juce::String name, style;
    float ascent = 0.0f;
    // Reading stops at the first failure. The last test ensures the whole index, count times eight
    // bytes, lies inside the block, so offsetOf reads entries without further checks.
    if (!reader.readInt(version) || version != storeVersion || !reader.readString(name) ||
        !reader.readString(style) || !reader.readFloat(ascent) || !reader.readInt(defaultCharacter) ||
        !reader.readInt(missingGlyph) || !reader.readInt(count) || count < 0 ||
        !reader.has(static_cast<size_t>(count) * indexEntrySize))
        return nullptr;

    juce::ReferenceCountedObjectPtr<EmbeddedTypeface> typeface(new EmbeddedTypeface(bytes, size));
    typeface->setCharacteristics(name, style, ascent, static_cast<juce::juce_wchar>(defaultCharacter));
    typeface->indexStart = reader.getPosition();
    typeface->indexCount = count;
    typeface->missingGlyphOffset = missingGlyph;
    return typeface.get();
}

EmbeddedTypeface::EmbeddedTypeface(const char* data, size_t size) : store(data), storeSize(size) {}

int EmbeddedTypeface::offsetOf(juce::juce_wchar character) const
{
    // The index is sorted by character.
    int low = 0, high = indexCount;
    while (low < high)
    {
        // Example: with indexCount 5, low 0 and high 5 give middle 2. If that entry's character is
        // smaller, low becomes 3 and the search continues over entries 3 and 4.
        const int middle = low + (high - low) / 2;
        const auto* entry = store + indexStart + static_cast<size_t>(middle) * indexEntrySize;
        const auto entryCharacter = static_cast<juce::juce_wchar>(juce::ByteOrder::littleEndianInt(entry));
        if (entryCharacter == character)
            return static_cast<int>(juce::ByteOrder::littleEndianInt(entry + 4));
        if (entryCharacter < character)
            low = middle + 1;
        else
            high = middle;
    }

    // As with the font file: a character the font lacks is drawn with its missing-character glyph.
    return missingGlyphOffset;
}

bool EmbeddedTypeface::loadGlyphIfPossible(juce::juce_wchar character)
{
    const auto offset = offsetOf(character);
    return offset >= 0 && addGlyphFrom(character, offset);
}

bool EmbeddedTypeface::addGlyphFrom(juce::juce_wchar character, int offset)
{
    StoreReader reader(store, storeSize, static_cast<size_t>(offset));
    float advance = 0.0f;
    int pathSize = 0;
    if (!reader.readFloat(advance) || !reader.readInt(pathSize) || pathSize < 0 ||
        !reader.has(static_cast<size_t>(pathSize)))
        return false;

    juce::Path outline;
    outline.loadPathFromData(reader.here(), static_cast<size_t>(pathSize));
    // This skip cannot fail, because has() checked pathSize bytes above. It leaves the reader at
    // the kerning count.
    reader.skip(static_cast<size_t>(pathSize));

    int pairs = 0;
    if (!reader.readInt(pairs) || pairs < 0)
        return false;

    addGlyph(character, outline, advance);
    for (int i = 0; i < pairs; ++i)
    {
        int following = 0;
        float kerning = 0.0f;
        // A truncated pair list ends the loop but keeps the glyph and the pairs already added.
        if (!reader.readInt(following) || !reader.readFloat(kerning))
            break;
        addKerningPair(character, static_cast<juce::juce_wchar>(following), kerning);
    }
    return true;
}

} // namespace pz::View::Presentation
