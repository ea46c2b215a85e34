/*
 * Pins how CommandLine::parse splits a command line into a map from key to value, how has and get
 * look keys up in that map, and how Strings::ReplaceAll substitutes text. Parsing keeps each key
 * in the case given, while lookups ignore case, so the map's order decides between keys that
 * differ only in case.
 */
#include "app/CommandLine.h"
#include "app/Strings.h"

#include <gtest/gtest.h>

using pz::App::CommandLine;

namespace
{
struct ParseCase
{
    const char* commandLine;
    CommandLine::Arguments expected;
};

class CommandLineParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(CommandLineParse, SplitsIntoPairs)
{
    EXPECT_EQ(CommandLine::parse(GetParam().commandLine), GetParam().expected);
}

// Traced from the rows: words before the first dash or slash are dropped; a key takes the text
// after = or a space up to the next unquoted dash or slash, so an unquoted path falls apart into
// keys; quotes keep dashes and slashes inside one value; a later duplicate key overwrites the
// earlier one; an empty key is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineParse,
    ::testing::Values(ParseCase{"", {}}, ParseCase{"clientId=3 nothing else", {}},
                      ParseCase{"-clientId=3 -x", {{"clientId", "3"}, {"x", ""}}},
                      ParseCase{"/clientid 14", {{"clientid", "14"}}},
                      ParseCase{"-clientId = 3", {{"clientId", "= 3"}}},
                      ParseCase{"-name=\"a -b /c\"", {{"name", "a -b /c"}}},
                      ParseCase{"-file=/Users/me/a.txt",
                                {{"file", ""}, {"Users", ""}, {"me", ""}, {"a.txt", ""}}},
                      ParseCase{"-clientId=1 -clientId=3", {{"clientId", "3"}}},
                      ParseCase{"-ClientID=1 -clientId=3", {{"ClientID", "1"}, {"clientId", "3"}}},
                      ParseCase{"-\"clientId=5\"", {{"clientId", "5"}}}, ParseCase{"--x=1", {{"x", "1"}}},
                      ParseCase{"-=5 -k", {{"k", ""}}}, ParseCase{"-clientId", {{"clientId", ""}}}));

TEST(CommandLineLookup, IgnoresCaseAndTakesTheFirstKeyInMapOrder)
{
    const auto args = CommandLine::parse("-ClientID=1 -clientId=3 /other 7");
    EXPECT_TRUE(CommandLine::has(args, "clientId"));
    EXPECT_TRUE(CommandLine::has(args, "CLIENTID"));
    EXPECT_EQ(CommandLine::get(args, "clientId"), "1"); // "ClientID" sorts before "clientId"
    EXPECT_EQ(CommandLine::get(args, "OTHER"), "7");
    EXPECT_FALSE(CommandLine::has(args, "missing"));
    EXPECT_EQ(CommandLine::get(args, "missing"), "");
}

// Each search resumes after the text just inserted, so "aaa" doubles to six letters instead of
// looping, and an empty search string leaves the text unchanged.
TEST(ReplaceAll, NeverRescansWhatItInserted)
{
    struct Case
    {
        std::string text, find, replacement, expected;
    };

    for (const auto& c : std::vector<Case>{{"aaa", "a", "aa", "aaaaaa"},
                                           {"class Foo", "class ", "", "Foo"},
                                           {"class class X", "class ", "", "X"},
                                           {"abc", "", "x", "abc"},
                                           {"abc", "z", "x", "abc"}})
    {
        auto text = c.text;
        pz::Utils::Strings::ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
    }
}
} // namespace
