#pragma once

#include "app/JuceIncludes.h"

#include <map>
#include <string>

namespace pz::App
{

/** Named arguments of the program: key=value, or "-key value" / "/key value". */
class CommandLine
{
public:
    using Arguments = std::map<std::string, std::string>;

    /** Splits the text at every dash or slash outside double quotes; see the tests for the rules. */
    static Arguments parse(const juce::String& commandLine);

    /** True when some key equals `key` ignoring case. */
    static bool has(const Arguments& args, const std::string& key);

    /** The value of the first key (in map order) that equals `key` ignoring case; empty if none. */
    static std::string get(const Arguments& args, const std::string& key);
};

} // namespace pz::App
