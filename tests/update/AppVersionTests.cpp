/*
 * Table tests for parsing and comparing versions. The parse table fixes how parseVersionString
 * reads up to four signed numbers from wide text into the caller's array, each followed by at most
 * one separator, and where it stops. The compare table fixes <, <= and greaterThan, including
 * texts that differ but parse to the same numbers.
 */
#include "features/update/AppVersion.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
struct ParseCase
{
    const wchar_t* text;
    std::array<int, 4> expected;
};

class AppVersionParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(AppVersionParse, ReadsFourNumbersWithOneSeparatorEach)
{
    const auto& c = GetParam();
    // Slots the parse never reaches keep these zeros, which the short and stopped rows rely on.
    int numbers[4] = {0, 0, 0, 0};
    AppVersion().parseVersionString(numbers, c.text);
    EXPECT_EQ((std::array<int, 4>{numbers[0], numbers[1], numbers[2], numbers[3]}), c.expected) << c.text;
}

// From the rows: a dot, dash, underscore or space separates numbers. Two separators in a row, or a
// leading letter, stop the parse. Leading spaces and a sign are accepted. A number out of range
// clamps to INT_MAX or INT_MIN and ends the parse. Letters after the fourth number are ignored,
// and a fifth number is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, AppVersionParse,
    ::testing::Values(ParseCase{L"1.2.3.4", {1, 2, 3, 4}}, ParseCase{L"1-2_3 4", {1, 2, 3, 4}},
                      ParseCase{L"1.2.3", {1, 2, 3, 0}}, ParseCase{L"1.2.3.4.5", {1, 2, 3, 4}},
                      ParseCase{L"v1.2.3.4", {0, 0, 0, 0}}, ParseCase{L"1..2.3", {1, 0, 0, 0}},
                      ParseCase{L"", {0, 0, 0, 0}}, ParseCase{L"1 .2", {1, 0, 0, 0}},
                      ParseCase{L"  7.8", {7, 8, 0, 0}}, ParseCase{L"-1.+2.3.4", {-1, 2, 3, 4}},
                      ParseCase{L"1.-", {1, 0, 0, 0}}, ParseCase{L"99999999999.2.3.4", {INT_MAX, 0, 0, 0}},
                      ParseCase{L"1.-99999999999.3.4", {1, INT_MIN, 0, 0}},
                      ParseCase{L"2147483647.2", {INT_MAX, 2, 0, 0}},
                      ParseCase{L"3.1.0.12abc", {3, 1, 0, 12}}));

struct CompareCase
{
    const char* left;
    const char* right;
    bool less;
    bool lessOrSame;
    bool greater;
};

class AppVersionCompare : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(AppVersionCompare, ComparesNumbersAndTextIdentity)
{
    const auto& c = GetParam();
    const AppVersion left{juce::String(c.left)};
    const AppVersion right{juce::String(c.right)};
    EXPECT_EQ(left < right, c.less) << c.left << " < " << c.right;
    EXPECT_EQ(left <= right, c.lessOrSame) << c.left << " <= " << c.right;
    EXPECT_EQ(left.greaterThan(juce::String(c.right)), c.greater) << c.left << " > " << c.right;
}

INSTANTIATE_TEST_SUITE_P(Table, AppVersionCompare,
                         ::testing::Values(CompareCase{"1.10.0.0", "1.9.0.0", false, false, true},
                                           CompareCase{"1.9.0.0", "1.10.0.0", true, true, false},
                                           CompareCase{"1.2.0.0", "1.2", false, false, true},
                                           CompareCase{"1.2", "1.2.0.0", false, false, true},
                                           CompareCase{"1.2", "1.2", false, true, false},
                                           CompareCase{"1.2.3.4", "1.2.3.5", true, true, false},
                                           CompareCase{"", "0.0.0.0", false, false, true},
                                           CompareCase{"", "", false, true, false}));
} // namespace
