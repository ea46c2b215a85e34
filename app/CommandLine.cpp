/*
 * Turns the program's command line into a map of named arguments and looks keys up ignoring case.
 * parse stores each key as written, so has and get compare against every entry instead of using
 * the map's own lookup.
 */
#include "app/CommandLine.h"

namespace pz::App
{

CommandLine::Arguments CommandLine::parse(const juce::String& commandLine)
{
    Arguments args;

    // Text before the first dash or slash, such as the program's path, belongs to no argument;
    // with neither character the map stays empty.
    const auto first = commandLine.indexOfAnyOf("-/");
    if (first < 0)
        return args;

    juce::StringArray tokens;
    tokens.addTokens(commandLine.substring(first), "-/", "\"");

    for (auto token : tokens)
    {
        if (token.isEmpty())
            continue;

        const auto firstVisible = token.trimStart();
        if (firstVisible.startsWithChar('"') || firstVisible.startsWithChar('\''))
            token = token.unquoted();

        juce::String key = token;
        juce::String value;

        // The key ends at the first '=' or space: "user=bob " gives key "user" and value "bob",
        // while "verbose" gives an empty value.
        const auto split = token.indexOfAnyOf("= ");
        if (split >= 0)
        {
            key = token.substring(0, split);
            value = token.substring(split + 1).trim().unquoted();
        }

        if (key.isEmpty())
            continue;

        // A key given twice keeps its later value.
        args[key.toStdString()] = value.toStdString();
    }

    return args;
}

bool CommandLine::has(const Arguments& args, const std::string& key)
{
    const juce::String wanted(key);
    for (const auto& [k, v] : args)
        if (juce::String(k).compareIgnoreCase(wanted) == 0)
            return true;

    return false;
}

std::string CommandLine::get(const Arguments& args, const std::string& key)
{
    const juce::String wanted(key);
    for (const auto& [k, v] : args)
        if (juce::String(k).compareIgnoreCase(wanted) == 0)
            return v;

    return {};
}

} // namespace pz::App
