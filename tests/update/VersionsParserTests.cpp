/*
 * Exercises VersionsParser against JSON fixtures and inline replies. It covers walking a reply
 * into downloadable items, reading the product's expiration block, choosing the newest dated
 * version of a channel, and filling a BuildInfo from one version object. Every parser is built
 * through parserFor, so the download is always chosen by the macOS chooser whatever machine runs
 * the tests. Extraction also leaves latestVersion and latestProductionVersion on the parser. The
 * early-access tests read those afterwards, or set latestVersion by hand to control which versions
 * count as above production.
 */
#include "features/update/VersionsParser.h"

#include "platform/mac/MacDownloadChoice.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;
using pz::Features::VersionsParser;
using ClientId = UpdateManager::ClientId;
using UpdateType = UpdateManager::UpdateType;

juce::var fixture(const char* name)
{
    // Fixtures are found through the source-directory macro, so the tests do not depend on the
    // working directory.
    const auto file =
        juce::File(STOWPORT_SOURCE_DIR).getChildFile("tests/update/fixtures").getChildFile(name);
    const auto parsed = juce::JSON::parse(file);
    // A reply that is not a JSON object records a non-fatal failure tagged with the file name, but
    // the value is still returned so that the calling test's own checks run and report too.
    EXPECT_TRUE(parsed.isObject()) << name;
    return parsed;
}

juce::var json(const char* text)
{
    // Same check as fixture, for inline text such as a single version object or a small reply.
    const auto parsed = juce::JSON::parse(juce::String(text));
    EXPECT_TRUE(parsed.isObject()) << text;
    return parsed;
}

/** A parser whose download choice is the macOS one, which does not depend on the machine. */
VersionsParser parserFor(ClientId id)
{
    // The chooser sees only the version var; the String reference the parser passes is ignored
    // here.
    return VersionsParser(id, [](const juce::var& v, juce::String&)
                          { return pz::Platform::Mac::chooseDownload(v); });
}

// Every build is for ClientId::Pennic. itemKey picks an add-on under UpdateType::AddOns, and an
// empty installedVersion means nothing is installed, which in the tables below always leads to the
// full installer rather than the updater.
UpdateManager::BuildInfo buildFor(UpdateType type, const char* itemKey = "", const char* installed = "")
{
    UpdateManager::BuildInfo build;
    build.clientId = ClientId::Pennic;
    build.updateType = type;
    build.itemKey = itemKey;
    build.installedVersion = installed;
    return build;
}

// The walk yields one item per member of the product object, in file order. Add-ons are expanded
// into one item per add-on with its key as itemKey. Members that name no channel, such as
// expiration and legacy, still come back, typed UpdateType::None, rather than being skipped.
// installedVersion is never filled by the walk.
TEST(VersionsParserWalk, OneEntryPerObjectMemberAndPerAddOnInCatalogueOrder)
{
    const auto parser = parserFor(ClientId::Pennic);
    std::vector<UpdateManager::DownloadableItemData> items;
    parser.getUpdateItems(fixture("walk.json"), items);

    struct Expected
    {
        UpdateType type;
        std::string channel, item;
    };
    // Five rows from walk.json: expiration, production, the add-ons a and b, then legacy.
    const std::vector<Expected> expected{{UpdateType::None, "expiration", ""},
                                         {UpdateType::Production, "production", ""},
                                         {UpdateType::AddOns, "addOns", "a"},
                                         {UpdateType::AddOns, "addOns", "b"},
                                         {UpdateType::None, "legacy", ""}};

    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].updateType, expected[i].type) << i;
        EXPECT_EQ(items[i].channelKey, expected[i].channel) << i;
        EXPECT_EQ(items[i].itemKey, expected[i].item) << i;
        EXPECT_TRUE(items[i].installedVersion.empty());
    }
}

TEST(VersionsParserWalk, RepliesWithoutTheProductYieldNothing)
{
    // Each reply lacks a usable product: an array, plain text, void, an object without updates,
    // and a product member that is a string rather than an object.
    for (const auto& reply : {juce::JSON::parse("[1, 2]"), juce::var("text"), juce::var(), json("{}"),
                              json(R"({"updates": {"plix": "not an object"}})")})
    {
        std::vector<UpdateManager::DownloadableItemData> items;
        parserFor(ClientId::Pennic).getUpdateItems(reply, items);
        EXPECT_TRUE(items.empty()) << juce::JSON::toString(reply, true);
    }

    std::vector<UpdateManager::DownloadableItemData> items;
    // ClientId::None selects no product, so even the full fixture gives no items.
    parserFor(ClientId::None).getUpdateItems(fixture("walk.json"), items);
    EXPECT_TRUE(items.empty());
}

TEST(VersionsParserExpiry, ReadsTheProductsExpirationOnly)
{
    auto pennic = parserFor(ClientId::Pennic);
    // Stale values are planted first to show that readExpiration overwrites rather than merges:
    // the terminal list comes back as exactly the two fixture versions, without "stale".
    pennic.minSupportedVersion = "stale";
    pennic.terminalVersions.add("stale");
    pennic.readExpiration(fixture("walk.json"));
    EXPECT_EQ(pennic.minSupportedVersion, "2.0.0.0");
    EXPECT_EQ(pennic.terminalVersions, juce::StringArray({"1.0.0.1", "1.5.0.0"}));

    auto corvel = parserFor(ClientId::Corvel);
    corvel.minSupportedVersion = "stale";
    // For Corvel, walk.json gives nothing, and the planted value is cleared to empty rather than
    // kept.
    corvel.readExpiration(fixture("walk.json"));
    EXPECT_TRUE(corvel.minSupportedVersion.isEmpty());
    EXPECT_TRUE(corvel.terminalVersions.isEmpty());

    auto notAnObject = parserFor(ClientId::Pennic);
    // An expiration that is a number rather than an object leaves both results empty.
    notAnObject.readExpiration(json(R"({"updates":{"plix":{"expiration": 0}}})"));
    EXPECT_TRUE(notAnObject.minSupportedVersion.isEmpty());
}

// One row of the dates table. status is the expected versionStatus, which in these tables is 0
// when nothing was parsed, 1 for a version newer than the installed one, and 2 for the installed
// version itself.
struct EntryCase
{
    const char* name;
    UpdateType type;
    const char* itemKey;
    int status;
    const char* version;
};

class VersionsParserDates : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(VersionsParserDates, ChoosesTheNewestDatedVersion)
{
    const auto& c = GetParam();
    auto parser = parserFor(ClientId::Pennic);
    auto build = buildFor(c.type, c.itemKey);
    // Within a channel's versions array, the entry with the latest releaseDate wins. When dates
    // tie, the earlier array element is kept. An empty array or one holding only undated entries
    // gives status 0 and an empty version. A channel with no versions array is treated as the
    // version itself. A missing add-on key, and UpdateType::None, are never parsed.
    parser.getLatestBuildInfo(fixture("dates.json"), build);
    EXPECT_EQ(build.versionStatus, c.status);
    EXPECT_EQ(build.version, c.version);
}

// The name column doubles as the gtest case name through the last lambda.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionsParserDates,
    ::testing::Values(EntryCase{"tieKeepsTheEarlierElement", UpdateType::Production, "", 1, "1.0.0.2"},
                      EntryCase{"emptyVersionsArray", UpdateType::Beta, "", 0, ""},
                      EntryCase{"onlyUndatedVersion", UpdateType::EarlyAccess, "", 0, ""},
                      EntryCase{"channelWithoutVersionsIsTheVersion", UpdateType::AddOns, "flat", 1,
                                "1.0.0.1"},
                      EntryCase{"missingAddOn", UpdateType::AddOns, "absent", 0, ""},
                      EntryCase{"productEntryIsNotParsed", UpdateType::None, "", 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(VersionsParserDates, LatestVersionTextsFollowTheExtraction)
{
    auto parser = parserFor(ClientId::Pennic);
    const auto reply = fixture("dates.json");

    // Every extraction sets latestVersion to the version it picked, while latestProductionVersion
    // changes only on a Production extraction. After the add-on "flat" it stays 1.0.0.2.
    parser.extractPayloadOfType(reply, UpdateType::Production, {});
    EXPECT_EQ(parser.latestVersion, "1.0.0.2");
    EXPECT_EQ(parser.latestProductionVersion, "1.0.0.2");

    parser.extractPayloadOfType(reply, UpdateType::AddOns, "flat");
    EXPECT_EQ(parser.latestVersion, "1.0.0.1");
    EXPECT_EQ(parser.latestProductionVersion, "1.0.0.2");

    parser.extractPayloadOfType(reply, UpdateType::Beta, {});
    EXPECT_EQ(parser.latestVersion, "1.0.0.2");

    // With no candidates there is no latest version: the result is a void var.
    EXPECT_EQ(VersionsParser::chooseLatestVersion({}).isVoid(), true);
}

// When an add-on's download is a plain string, that string is the URL and the size comes from the
// version's own installerFileSize of 77. releaseDate is read as ISO 8601.
TEST(VersionsParserDates, AddOnWithTextDownloadUsesItsOwnSize)
{
    auto parser = parserFor(ClientId::Pennic);
    auto build = buildFor(UpdateType::AddOns, "flat");
    parser.getLatestBuildInfo(fixture("dates.json"), build);
    EXPECT_EQ(build.downloadUrl.toString(false), "https://assets.example/flat.exe");
    EXPECT_EQ(build.downloadSize, 77);
    EXPECT_EQ(build.releaseDate, juce::Time::fromISO8601("2024-01-01T00:00:00Z"));
}

TEST(VersionsParserDates, AbsurdSizesGiveNoSizeOrTheirOwn)
{
    struct Case
    {
        const char* size;
        std::int64_t expected;
    };
    // Integer sizes pass through unchanged, including negative values and the largest int64.
    // Values beyond the int64 range, strings, arrays, objects and null all give a size of 0.
    const Case cases[] = {
        {"749", 749}, {"-5", -5},        {"9223372036854775807", 9223372036854775807LL},
        {"1e300", 0}, {"-1e300", 0},     {"\"big\"", 0},
        {"[1]", 0},   {"{\"a\": 1}", 0}, {"null", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        // The size text is spliced into the JSON unquoted, so each case puts a different JSON type
        // into installerFileSize.
        const auto versionObject = std::string(R"({"version": "1.0.0.1", "downloadMac": {"installer": )"
                                               R"("https://assets.example/a.pkg", "installerFileSize": )") +
                                   c.size + "}}";
        const auto parser = parserFor(ClientId::Pennic);
        auto build = buildFor(UpdateType::Production);
        parser.parseUpdateResponse(json(versionObject.c_str()), build);
        EXPECT_EQ(build.downloadSize, c.expected);
    }
}

// One row of the version table. display is the expected displayVersion, and url and size are those
// of the download the parser chooses.
struct VersionCase
{
    const char* name;
    UpdateType type;
    const char* installed;
    const char* versionObject;
    int status;
    const char* display;
    const char* url;
    std::int64_t size;
};

class VersionsParserVersion : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionsParserVersion, FillsStatusDisplayAndDownload)
{
    const auto& c = GetParam();
    const auto parser = parserFor(ClientId::Pennic);
    auto build = buildFor(c.type, "", c.installed);
    const auto before = build.uuid;
    parser.parseUpdateResponse(json(c.versionObject), build);

    // Every parse gives the build a new uuid, compared with the one it had before.
    EXPECT_NE(build.uuid, before);
    EXPECT_EQ(build.versionStatus, c.status);
    EXPECT_EQ(build.displayVersion, c.display);
    EXPECT_EQ(build.downloadUrl.toString(false), c.url);
    EXPECT_EQ(build.downloadSize, c.size);
}

constexpr const char* windowVersion = R"({"version": "3.0.0.0", "versionNameShort": "3.0",
    "updaterMin": "1.0.0.0", "updaterMax": "2.0.0.0",
    "download": {"installer": "https://a.example/full.exe", "installerFileSize": 1000,
                 "updater": "https://a.example/up.exe", "installerFileSizeUpdater": 100}})";

INSTANTIATE_TEST_SUITE_P(
    Table, VersionsParserVersion,
    ::testing::Values(
        VersionCase{"newerWithShortName", UpdateType::Production, "1.2.3.4",
                    R"j({"version": "1.2.3.5", "versionNameShort": "1.2.3 (5)"})j", 1, "1.2.3 (5)", "", 0},
        VersionCase{"sameShowsTheFullVersion", UpdateType::Production, "1.2.3.4",
                    R"({"version": "1.2.3.4", "versionNameShort": "1.2.3"})", 2, "1.2.3.4", "", 0},
        VersionCase{"newerWithoutShortName", UpdateType::Beta, "1.2.3.4",
                    R"({"version": "1.2.3.5", "versionNameShort": ""})", 1, "1.2.3.5", "", 0},
        VersionCase{"noVersionStaysUnparsed", UpdateType::Production, "",
                    R"({"versionNameShort": "x", "download": {"installer": "https://a.example/i.exe"}})", 0,
                    "", "", 0},
        VersionCase{"updaterAtTheLowerEnd", UpdateType::Production, "1.0.0.0", windowVersion, 1, "3.0",
                    "https://a.example/up.exe", 100},
        VersionCase{"updaterAtTheUpperEnd", UpdateType::Production, "2.0.0.0", windowVersion, 1, "3.0",
                    "https://a.example/up.exe", 100},
        VersionCase{"sameNumbersOtherTextIsOutside", UpdateType::Production, "2.0", windowVersion, 1, "3.0",
                    "https://a.example/full.exe", 1000},
        VersionCase{"belowTheWindow", UpdateType::Production, "0.9.0.0", windowVersion, 1, "3.0",
                    "https://a.example/full.exe", 1000},
        VersionCase{"aboveTheWindow", UpdateType::Production, "2.0.0.1", windowVersion, 1, "3.0",
                    "https://a.example/full.exe", 1000},
        VersionCase{"nothingInstalled", UpdateType::Production, "", windowVersion, 1, "3.0",
                    "https://a.example/full.exe", 1000},
        VersionCase{"addOnNeverUsesTheUpdater", UpdateType::AddOns, "1.0.0.0", windowVersion, 1, "3.0",
                    "https://a.example/full.exe", 1000},
        VersionCase{
            "addOnTextDownload", UpdateType::AddOns, "",
            R"({"version": "1.0.0.0", "download": "https://a.example/addon.exe", "installerFileSize": 5})", 1,
            "1.0.0.0", "https://a.example/addon.exe", 5},
        VersionCase{"macDownloadWins", UpdateType::Production, "",
                    R"({"version": "1.0.0.0", "downloadMac": {"installer": "https://a.example/mac.dmg"},
                        "download": {"installer": "https://a.example/any.exe"}})",
                    1, "1.0.0.0", "https://a.example/mac.dmg", 0},
        VersionCase{"noDownloadMember", UpdateType::Production, "",
                    R"({"version": "1.0.0.0", "installerFileSize": 12})", 1, "1.0.0.0", "", 12}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(VersionsParserVersion, TextsLinksAndPromo)
{
    const auto parser = parserFor(ClientId::Pennic);
    auto build = buildFor(UpdateType::Production);
    // Each text member maps to its own field: versionNameShort becomes description, and brevPromo
    // supplies enable, timeout and contentId.
    parser.parseUpdateResponse(json(R"({"version": "1.0.0.0", "versionNameShort": "X", "changelog_id": "c1",
        "releaseDate": "2024-05-17T10:00:00Z", "linkGeneral": "https://a.example/g",
        "linkWhatsNew": "https://a.example/w", "brevPromo": {"enable": true, "timeout": 45, "contentId": "p"}})"),
                               build);
    EXPECT_EQ(build.description, "X");
    EXPECT_EQ(build.changelogId, "c1");
    EXPECT_EQ(build.releaseDate, juce::Time::fromISO8601("2024-05-17T10:00:00Z"));
    EXPECT_EQ(build.linkGeneral.toString(false), "https://a.example/g");
    EXPECT_EQ(build.linkWhatsNew.toString(false), "https://a.example/w");
    EXPECT_TRUE(build.promoEnabled);
    EXPECT_EQ(build.promoTimeout, 45);
    EXPECT_EQ(build.promoContentId, "p");

    auto emptyPromo = buildFor(UpdateType::Production);
    // Without versionNameShort, the description member fills description. An empty brevPromo
    // leaves the promo disabled with a timeout of 20.
    parser.parseUpdateResponse(json(R"({"version": "1.0.0.0", "description": "D", "brevPromo": {}})"),
                               emptyPromo);
    EXPECT_EQ(emptyPromo.description, "D");
    EXPECT_FALSE(emptyPromo.promoEnabled);
    EXPECT_EQ(emptyPromo.promoTimeout, 20);
}

// One row of the early-access table. installedFlag is the expected earlyAccessInstalled.
struct EarlyCase
{
    const char* name;
    const char* installed;
    int status;
    bool installedFlag;
    const char* url;
    std::int64_t size;
};

class VersionsParserEarlyAccess : public ::testing::TestWithParam<EarlyCase>
{
};

TEST_P(VersionsParserEarlyAccess, ParsesOnlyVersionsAboveProductionAndNotBelowInstalled)
{
    const auto& c = GetParam();
    auto parser = parserFor(ClientId::Pennic);
    auto build = buildFor(UpdateType::EarlyAccess, "", c.installed);
    parser.getLatestBuildInfo(fixture("earlyaccess.json"), build);

    EXPECT_EQ(parser.latestVersion, "2.0.0.0");
    EXPECT_EQ(build.versionStatus, c.status);
    EXPECT_EQ(build.earlyAccessInstalled, c.installedFlag);
    EXPECT_EQ(build.downloadUrl.toString(false), c.url);
    EXPECT_EQ(build.downloadSize, c.size);
    // "2.1 EA" is shown whenever the entry was parsed; an unparsed build keeps an empty display.
    EXPECT_EQ(build.displayVersion, c.status != 0 ? "2.1 EA" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, VersionsParserEarlyAccess,
                         ::testing::Values(EarlyCase{"installedIsThisBuild", "2.1.0.1", 2, true,
                                                     "https://assets.example/ea.exe", 500},
                                           EarlyCase{"inTheUpdaterWindow", "2.0.0.5", 1, false,
                                                     "https://assets.example/ea-up.exe", 50},
                                           EarlyCase{"nothingInstalled", "", 1, false,
                                                     "https://assets.example/ea.exe", 500},
                                           EarlyCase{"newerInstalled", "2.2.0.0", 0, false, "", 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(VersionsParserEarlyAccess, NotAboveProductionOrWithoutUpdaterStaysUnparsed)
{
    const auto version = json(R"({"version": "2.0.0.0", "versionNameShort": "EA",
        "download": {"installer": "https://a.example/i.exe", "updater": "https://a.example/u.exe"}})");

    auto parser = parserFor(ClientId::Pennic);
    parser.latestVersion = "2.0.0.0";
    auto build = buildFor(UpdateType::EarlyAccess);
    parser.parseEarlyAccessResponse(version, build);
    EXPECT_EQ(build.versionStatus, 0);

    parser.latestVersion = "1.0.0.0";
    auto withoutUpdater = buildFor(UpdateType::EarlyAccess);
    // Above production but without an updater URL: still unparsed.
    parser.parseEarlyAccessResponse(
        json(R"({"version": "2.0.0.0", "download": {"installer": "https://a.example/i.exe"}})"),
        withoutUpdater);
    EXPECT_EQ(withoutUpdater.versionStatus, 0);

    auto parsed = buildFor(UpdateType::EarlyAccess);
    parser.parseEarlyAccessResponse(version, parsed);
    EXPECT_EQ(parsed.versionStatus, 1);
}
} // namespace
