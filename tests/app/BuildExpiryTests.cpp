// Whether a running build has expired, from the catalogue's minimum supported version and its
// terminal versions.

#include "app/SelfUpdate.h"

#include <gtest/gtest.h>

namespace
{
// One row: a name used as the instance's suffix, the running build, the catalogue's minimum, its
// terminal list and whether isExpired must answer true.
struct ExpiryCase
{
    const char* name;
    const char* running;
    const char* minimum;
    juce::StringArray terminal;
    bool expired;
};

class BuildExpiry : public ::testing::TestWithParam<ExpiryCase>
{
};

TEST_P(BuildExpiry, FollowsTheMinimumAndTheTerminalList)
{
    const auto& c = GetParam();
    EXPECT_EQ(pz::App::SelfUpdate::isExpired(c.running, c.minimum, c.terminal), c.expired);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildExpiry,
    ::testing::Values(
        ExpiryCase{"belowTheMinimum", "1.0.0.96", "1.0.1.0", {}, true},
        ExpiryCase{"listedAsTerminal", "1.0.0.96", "1.0.0.96", {"1.0.0.96"}, true},
        ExpiryCase{"terminalTextDiffers", "1.0.0.96", "1.0.0.90", {"1.0.0.096"}, false},
        ExpiryCase{"leadingZeroesCompareAsNumbers", "1.0.0.096", "1.0.0.96", {}, false},
        ExpiryCase{"theSampleCatalogue", "1.0.0.096", "1.0.0.090", {"1.0.0.050", "1.0.0.071"}, false},
        ExpiryCase{"minimumIsTheNewestBuild", "1.0.0.096", "1.0.1.102", {}, true},
        ExpiryCase{"newerThanTheMinimum", "1.0.1.102", "1.0.1.0", {"1.0.0.096"}, false},
        ExpiryCase{"noMinimumReadsAsZero", "1.0.0.096", "", {}, false},
        ExpiryCase{"emptyTerminalEntriesMatchNothing", "1.0.0.096", "", {"", "1.0.0.096"}, true},
        ExpiryCase{"terminalIsCaseSensitive", "1.0.0.096-RC", "", {"1.0.0.096-rc"}, false},
        ExpiryCase{"noRunningVersionNeverExpires", "", "9.9.9.9", {""}, false}),
    [](const auto& row) { return std::string(row.param.name); });
} // namespace
