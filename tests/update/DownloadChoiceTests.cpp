/*
 * Tests how a download entry is chosen from one version object of the catalogue. The Windows
 * chooser takes an architecture code and the short version name by reference. It prefers the ARM64
 * member only for code 3, then the Windows member, then the generic one. When it takes the ARM64
 * member, it adds a suffix to a non-empty short name. One test runs the chooser inside
 * VersionsParser to see the suffix reach the displayed version. The Mac chooser ignores the
 * Windows members.
 */
#include "features/update/VersionsParser.h"
#include "platform/mac/MacDownloadChoice.h"
#include "platform/windows/WindowsDownloadChoice.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;
using pz::Features::VersionsParser;

juce::var json(const char* text)
{
    return juce::JSON::parse(juce::String(text));
}

// Each member's installer differs only in file name, so the expected text of a row shows which
// member was chosen.
constexpr const char* allThree = R"({"version": "5.0.0.0", "versionNameShort": "2024.09",
    "downloadWinArm64": {"installer": "https://a.example/arm.exe"},
    "downloadWin": {"installer": "https://a.example/win.exe"},
    "download": {"installer": "https://a.example/any.exe"}})";
constexpr const char* winAndGeneric = R"({"version": "5.0.0.0", "versionNameShort": "2024.09",
    "downloadWin": {"installer": "https://a.example/win.exe"},
    "download": {"installer": "https://a.example/any.exe"}})";
constexpr const char* genericOnly = R"({"version": "5.0.0.0", "versionNameShort": "2024.09",
    "download": {"installer": "https://a.example/any.exe"}})";
// A member that is present but null counts as missing.
constexpr const char* armNull = R"({"version": "5.0.0.0", "versionNameShort": "2024.09",
    "downloadWinArm64": null, "downloadWin": {"installer": "https://a.example/win.exe"}})";
constexpr const char* none = R"({"version": "5.0.0.0", "versionNameShort": "2024.09"})";
// The ARM64 member is chosen, but the suffix is not added to a short name that is missing and so
// empty.
constexpr const char* armNoShortName = R"({"version": "5.0.0.0",
    "downloadWinArm64": {"installer": "https://a.example/arm.exe"}})";

struct ChoiceCase
{
    const char* name;
    const char* versionObject;
    int architecture;
    const char* url;
    const char* shortName;
};

class WindowsDownloadChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(WindowsDownloadChoice, PrefersArm64OnlyOnArm64Machines)
{
    const auto& c = GetParam();
    // The short name is read before the choice, as a caller would read it. The chooser may change
    // it in place.
    juce::String shortName = json(c.versionObject).getProperty("versionNameShort", {}).toString();
    const auto download =
        pz::Platform::Windows::chooseDownload(json(c.versionObject), c.architecture, shortName);
    EXPECT_EQ(download.getProperty("installer", {}).toString(), c.url);
    EXPECT_EQ(shortName, c.shortName);
}

// Architecture codes follow the table below: 0 is 64-bit x86, 1 is 32-bit x86, 2 is 32-bit ARM, 3
// is ARM64, and -1 means the machine is unknown.
INSTANTIATE_TEST_SUITE_P(
    Matrix, WindowsDownloadChoice,
    ::testing::Values(
        ChoiceCase{"arm64AllThree", allThree, 3, "https://a.example/arm.exe", "2024.09 (ARM64)"},
        ChoiceCase{"arm64WithoutArmMember", winAndGeneric, 3, "https://a.example/win.exe", "2024.09"},
        ChoiceCase{"x64AllThree", allThree, 0, "https://a.example/win.exe", "2024.09"},
        ChoiceCase{"x86AllThree", allThree, 1, "https://a.example/win.exe", "2024.09"},
        ChoiceCase{"arm32AllThree", allThree, 2, "https://a.example/win.exe", "2024.09"},
        ChoiceCase{"queryFailedAllThree", allThree, -1, "https://a.example/win.exe", "2024.09"},
        ChoiceCase{"genericOnArm64", genericOnly, 3, "https://a.example/any.exe", "2024.09"},
        ChoiceCase{"genericOnX64", genericOnly, 0, "https://a.example/any.exe", "2024.09"},
        ChoiceCase{"armNullCountsAsAbsent", armNull, 3, "https://a.example/win.exe", "2024.09"},
        ChoiceCase{"noneOfThem", none, 3, "", "2024.09"},
        ChoiceCase{"armWithoutShortNameGetsNoBareSuffix", armNoShortName, 3, "https://a.example/arm.exe",
                   ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowsDownloadChoice, NoneOfTheMembersIsVoid)
{
    juce::String shortName;
    // With no member at all the result is a void var, not an empty object.
    EXPECT_TRUE(pz::Platform::Windows::chooseDownload(json(none), 3, shortName).isVoid());
}

TEST(WindowsDownloadChoice, ArchitectureCodes)
{
    // 64-bit x86 and Itanium names map to 0, 32-bit x86 names to 1, 32-bit ARM names to 2, and
    // 64-bit ARM names to 3. Anything else, including an empty name, maps to -1.
    const std::pair<const char*, int> table[] = {
        {"x86_64", 0}, {"amd64", 0},   {"ia64", 0},  {"i686", 1},     {"i386", 1}, {"armv7l", 2},
        {"armv6l", 2}, {"aarch64", 3}, {"arm64", 3}, {"riscv64", -1}, {"", -1}};
    for (const auto& [machine, code] : table)
        EXPECT_EQ(pz::Platform::Windows::machineArchitectureCode(machine), code) << machine;
}

TEST(WindowsDownloadChoice, Arm64SuffixReachesTheDisplayedVersion)
{
    // The parser is given a chooser fixed to code 3, so it produces what an ARM64 machine would
    // see.
    const VersionsParser parser(UpdateManager::ClientId::Corvel,
                                [](const juce::var& v, juce::String& shortName)
                                { return pz::Platform::Windows::chooseDownload(v, 3, shortName); });

    UpdateManager::BuildInfo build;
    build.updateType = UpdateManager::UpdateType::Production;
    build.installedVersion = "4.0.0.0";
    parser.parseUpdateResponse(json(allThree), build);
    EXPECT_EQ(build.displayVersion, "2024.09 (ARM64)");
    EXPECT_EQ(build.downloadUrl.toString(false), "https://a.example/arm.exe");

    // Not newer: the full version text is shown, without the suffix.
    build.installedVersion = "5.0.0.0";
    parser.parseUpdateResponse(json(allThree), build);
    EXPECT_EQ(build.displayVersion, "5.0.0.0");
}

TEST(MacDownloadChoice, MacThenGenericRegardlessOfWindowsMembers)
{
    // downloadMac is taken first, then download. The Windows members are never considered, so
    // allThree gives the generic installer.
    EXPECT_EQ(pz::Platform::Mac::chooseDownload(
                  json(R"({"downloadMac": {"installer": "m"}, "download": {"installer": "g"}})"))
                  .getProperty("installer", {})
                  .toString(),
              "m");
    EXPECT_EQ(pz::Platform::Mac::chooseDownload(json(allThree)).getProperty("installer", {}).toString(),
              "https://a.example/any.exe");
    EXPECT_TRUE(pz::Platform::Mac::chooseDownload(json(none)).isVoid());
}
} // namespace
