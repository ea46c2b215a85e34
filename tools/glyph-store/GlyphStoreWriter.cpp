// Writes the program's glyph store from its default font file, as the framework's FreeType layer
// reads that file: each character's outline and advance, its kerning with every other character,
// and the font's missing-character glyph. The layout is described in
// view/presentation/EmbeddedTypeface.h; the store is written as a C++ source defining the bytes
// that resources/GlyphStore.h declares. Run by the build:
//   stowport-glyph-store <font file> <C++ source>

#include "view/presentation/EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <utility>
#include <vector>

namespace
{
using pz::View::Presentation::EmbeddedTypeface;

struct Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

/** One glyph record: advance, outline and the kerning with every character that follows it. */
void writeGlyph(juce::MemoryOutputStream& out, juce::Typeface& typeface, const Face& font,
                juce::juce_wchar character, const juce::Path& outline, FT_UInt glyphIndex,
                const std::vector<std::pair<FT_ULong, FT_UInt>>& characters)
{
    juce::MemoryOutputStream pathData;
    outline.writePathToStream(pathData);

    out.writeFloat(typeface.getStringWidth(juce::String::charToString(character)));
    out.writeInt(static_cast<int>(pathData.getDataSize()));
    out.write(pathData.getData(), pathData.getDataSize());

    std::vector<std::pair<int, float>> pairs;
    if (FT_HAS_KERNING(font.face))
    {
        const auto height = static_cast<float>(font.face->ascender - font.face->descender);
        for (const auto& [following, followingGlyph] : characters)
        {
            FT_Vector kerning;
            if (FT_Get_Kerning(font.face, glyphIndex, followingGlyph, FT_KERNING_UNSCALED, &kerning) == 0 &&
                kerning.x != 0)
                pairs.emplace_back(static_cast<int>(following), static_cast<float>(kerning.x) / height);
        }
    }

    out.writeInt(static_cast<int>(pairs.size()));
    for (const auto& [following, amount] : pairs)
    {
        out.writeInt(following);
        out.writeFloat(amount);
    }
}

int fail(const char* message)
{
    std::fprintf(stderr, "stowport-glyph-store: %s\n", message);
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return fail("usage: stowport-glyph-store <font file> <C++ source>");

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::MemoryBlock fontData;
    if (!juce::File(juce::String::fromUTF8(argv[1])).loadFileAsData(fontData) || fontData.isEmpty())
        return fail("cannot read the font file");

    const auto typeface = juce::Typeface::createSystemTypefaceFor(fontData.getData(), fontData.getSize());
    Face font;
    if (typeface == nullptr || FT_Init_FreeType(&font.library) != 0 ||
        FT_New_Memory_Face(font.library, static_cast<const FT_Byte*>(fontData.getData()),
                           static_cast<FT_Long>(fontData.getSize()), 0, &font.face) != 0)
        return fail("the font file is not a font");

    std::vector<std::pair<FT_ULong, FT_UInt>> characters;
    FT_UInt glyphIndex = 0;
    for (auto code = FT_Get_First_Char(font.face, &glyphIndex); glyphIndex != 0;
         code = FT_Get_Next_Char(font.face, code, &glyphIndex))
        characters.emplace_back(code, glyphIndex);

    // A character the font lacks: the framework draws it with the font's glyph 0.
    juce::juce_wchar missing = 0xe000;
    while (FT_Get_Char_Index(font.face, static_cast<FT_ULong>(missing)) != 0)
        ++missing;

    juce::MemoryOutputStream records;
    std::vector<std::pair<int, int>> index;
    for (const auto& [code, glyph] : characters)
    {
        const auto character = static_cast<juce::juce_wchar>(code);
        juce::Path outline;
        if (!typeface->getOutlineForGlyph(static_cast<int>(character), outline))
        {
            index.emplace_back(static_cast<int>(character), -1);
            continue;
        }
        index.emplace_back(static_cast<int>(character), static_cast<int>(records.getDataSize()));
        writeGlyph(records, *typeface, font, character, outline, glyph, characters);
    }

    juce::Path missingOutline;
    int missingOffset = -1;
    if (typeface->getOutlineForGlyph(static_cast<int>(missing), missingOutline))
    {
        missingOffset = static_cast<int>(records.getDataSize());
        writeGlyph(records, *typeface, font, missing, missingOutline, 0, characters);
    }

    juce::MemoryOutputStream header;
    header.write(EmbeddedTypeface::storeMagic, sizeof(EmbeddedTypeface::storeMagic));
    header.writeInt(EmbeddedTypeface::storeVersion);
    header.writeString(typeface->getName());
    header.writeString(typeface->getStyle());
    header.writeFloat(typeface->getAscent());
    header.writeInt(' ');
    // After the header come the missing glyph's offset and the count, then the index.
    const auto recordsStart = static_cast<int>(header.getDataSize() + 2 * sizeof(juce::int32) +
                                               index.size() * EmbeddedTypeface::indexEntrySize);
    header.writeInt(missingOffset < 0 ? -1 : recordsStart + missingOffset);
    header.writeInt(static_cast<int>(index.size()));
    for (const auto& [character, offset] : index)
    {
        header.writeInt(character);
        header.writeInt(offset < 0 ? -1 : recordsStart + offset);
    }
    header.write(records.getData(), records.getDataSize());

    // One string literal of octal escapes: quick to compile, unlike an array of two million numbers.
    juce::MemoryOutputStream source;
    source << "// Generated by stowport-glyph-store from "
           << juce::File(juce::String::fromUTF8(argv[1])).getFileName()
           << ". Do not edit.\n#include \"GlyphStore.h\"\n\nnamespace StowportGlyphStore\n{\nconst size_t "
              "size = "
           << juce::String(static_cast<juce::int64>(header.getDataSize())) << ";\nconst char data[] =\n\"";
    const auto* bytes = static_cast<const unsigned char*>(header.getData());
    for (size_t i = 0; i < header.getDataSize(); ++i)
    {
        if (i > 0 && i % 40 == 0)
            source << "\"\n\"";
        char escape[5];
        std::snprintf(escape, sizeof(escape), "\\%03o", bytes[i]);
        source << escape;
    }
    source << "\";\n} // namespace StowportGlyphStore\n";

    const juce::File target(juce::String::fromUTF8(argv[2]));
    if (!target.replaceWithData(source.getData(), source.getDataSize()))
        return fail("cannot write the glyph store");

    return 0;
}
