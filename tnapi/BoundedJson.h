#pragma once

#include "app/JuceIncludes.h"

#include <cstddef>
#include <string>

namespace pz::TNAPI
{

/** JSON from outside the program, parsed only within bounds. The framework's parser recurses once
    per nesting level, so a reply of deeply nested arrays would overflow the stack of the thread
    that parses it: the nesting is measured first, by a scan of the brackets outside strings. */
class BoundedJson
{
public:
    /** Far deeper than any reply of the services the program talks to. */
    static constexpr int maxDepth = 64;

    /** The largest versions catalogue the program reads. */
    static constexpr std::size_t maxCatalogueBytes = 16 * 1024 * 1024;

    /** The deepest nesting of arrays and objects in the text, counted only up to `limit + 1`
        (the scan ends there). Brackets inside strings do not count. */
    static int nestingDepth(const char* text, std::size_t size, int limit = maxDepth);

    /** The parsed text, or void when it is empty, is not JSON or nests deeper than maxDepth. */
    static juce::var parse(juce::String const& text);
    /** The same for a reply's bytes. */
    static juce::var parse(std::string const& bytes);
};

} // namespace pz::TNAPI
