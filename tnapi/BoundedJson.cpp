/*
 * Parses JSON only after a cheap scan has shown that its nesting stays within `maxDepth`. The byte
 * overload decodes a reply into text and then takes the same path as the text overload. The check
 * runs before `juce::JSON::parse`, so text that nests too deeply never reaches the recursive
 * parser.
 */
#include "tnapi/BoundedJson.h"

namespace pz::TNAPI
{

// Counts nesting in one pass, keeping a little state for strings. While inside a string, `escaped`
// skips the character after a backslash, so `\"` does not end the string and the brackets in
// `"a[\"]"` are not counted.
int BoundedJson::nestingDepth(const char* text, std::size_t size, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        switch (c)
        {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Ends the scan at the first level past `limit`. With the default 64, the 65th
            // unclosed opener returns 65 at once, without reading the rest of a very large body.
            if (++depth > deepest)
            {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            // An unmatched closer never drives `depth` below zero, so a stray `]` cannot hide
            // deeper nesting that follows it.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }

    return deepest;
}

juce::var BoundedJson::parse(juce::String const& text)
{
    // Empty text yields a void var without scanning.
    if (text.isEmpty())
        return {};

    const auto* utf8 = text.toRawUTF8();
    // The scan is bounded by the UTF-8 byte count, not the character count, because it walks the
    // raw UTF-8 buffer.
    if (nestingDepth(utf8, text.getNumBytesAsUTF8()) > maxDepth)
        return {};

    return juce::JSON::parse(text);
}

juce::var BoundedJson::parse(std::string const& bytes)
{
    // Read the way the framework's streams read a body: UTF-8, or UTF-16 with a byte-order mark.
    return parse(juce::String::createStringFromData(bytes.data(), static_cast<int>(bytes.size())));
}

} // namespace pz::TNAPI
