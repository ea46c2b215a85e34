// How long a versions catalogue takes to become build records, per catalogue build, for growing
// catalogues: JSON::parse of the reply's text, and, timed on its own over the reply parsed once
// beforehand, the entry walk with the parse of every entry's latest version. Each figure is the
// median of several batches of runs. Run by hand; prints a table.

#include "features/update/VersionsParser.h"
#include "platform/windows/WindowsDownloadChoice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using pz::Features::UpdateManager;
using pz::Features::VersionsParser;

// Channel names, each written as a key of the product's object in the catalogue.
const char* const channels[] = {"production", "beta", "earlyAccess"};
const char* const addOns[] = {"ostinel", "thrumwell",   "velisto",  "trellane",
                              "qxr",     "corePlugins", "vnPlugins"};
// One versions array per channel and per add-on: 3 plus 7 entries.
constexpr int entryCount = 3 + 7;

// A version object for `index`; index 1234 gives version "1.1.234.1234", and each index moves the
// release time one hour on.
juce::String versionObject(int index)
{
    const auto day = juce::Time(2020, 0, 1, 0, 0) + juce::RelativeTime::hours(index);
    const auto version =
        "1." + juce::String(index / 1000) + "." + juce::String(index % 1000) + "." + juce::String(index);
    return "{\"releaseDate\": \"" + day.toISO8601(true) + "\", \"version\": \"" + version +
           "\", \"versionNameShort\": \"" + version + "\", \"description\": \"Build number " +
           juce::String(index) + "\", \"changelog_id\": \"c" + juce::String(index) +
           "\", \"updaterMin\": \"1.0.0.0\", \"updaterMax\": \"1.0.9.9\","
           " \"downloadWin\": {\"installer\": \"https://assets.example/i" +
           juce::String(index) +
           ".exe\", \"installerFileSize\": 123456789, \"updater\": \"https://assets.example/u" +
           juce::String(index) +
           ".exe\", \"installerFileSizeUpdater\": 1234567},"
           " \"linkGeneral\": \"https://www.example/p\", \"linkWhatsNew\": \"https://www.example/w\"}";
}

/** A catalogue whose product holds `builds` version objects spread over its channels and add-ons. */
juce::String catalogue(int builds)
{
    // Builds go to entries round-robin: 1000 builds give each of the 10 entries 100 version
    // objects.
    std::vector<juce::StringArray> perEntry(entryCount);
    for (int i = 0; i < builds; ++i)
        perEntry[static_cast<std::size_t>(i % entryCount)].add(versionObject(i));

    auto versions = [&perEntry](int entry)
    { return "{\"versions\": [" + perEntry[static_cast<std::size_t>(entry)].joinIntoString(", ") + "]}"; };

    // Opens the root, `updates`, the product and its expiration object; the loops then append
    // channels and add-ons.
    juce::String text = "{\"updates\": {\"plix\": {\"expiration\": {\"minSupportedVersion\": \"1.0.0.0\", "
                        "\"terminalVersions\": [\"0.9.0.0\"]}";
    for (int c = 0; c < 3; ++c)
        text << ", \"" << channels[c] << "\": " << versions(c);
    text << ", \"addOns\": {";
    for (int a = 0; a < 7; ++a)
        text << (a > 0 ? ", " : "") << "\"" << addOns[a] << "\": " << versions(3 + a);
    // Closes `addOns`, the product, `updates` and the root, in that order.
    text << "}}}}";
    return text;
}

// Reads the expiration, collects the update items, and fills one build per item with its latest
// version; the count of builds with a nonzero status is returned so the work is used and `main`
// can check it.
std::size_t walk(const juce::var& reply)
{
    VersionsParser parser(UpdateManager::ClientId::Pennic, [](const juce::var& v, juce::String& shortName)
                          { return pz::Platform::Windows::chooseDownload(v, 0, shortName); });
    parser.readExpiration(reply);

    std::vector<UpdateManager::DownloadableItemData> items;
    parser.getUpdateItems(reply, items);

    std::size_t parsed = 0;
    for (const auto& item : items)
    {
        UpdateManager::BuildInfo build;
        build.updateType = item.updateType;
        build.itemKey = juce::String::fromUTF8(item.itemKey.c_str());
        build.installedVersion = "1.0.5.0";
        parser.getLatestBuildInfo(reply, build);
        parsed += build.versionStatus != 0 ? 1u : 0u;
    }
    return parsed;
}

/** The median, over `batches` batches of `runs` runs each, of the seconds one run of `work` takes. */
template <typename Work> double secondsPerRun(int batches, int runs, Work&& work)
{
    std::vector<double> perRun;
    for (int batch = 0; batch < batches; ++batch)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i)
            work();
        // Each batch's time is divided by `runs` to give seconds per run.
        perRun.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         runs);
    }

    std::sort(perRun.begin(), perRun.end());
    // With 7 batches the median is the fourth smallest.
    return perRun[perRun.size() / 2];
}
} // namespace

int main()
{
    std::printf("%10s %8s %16s %16s %16s %12s\n", "builds", "runs", "parse ns/build", "walk ns/build",
                "total ns/build", "walk/parse");

    for (const int builds : {10, 1000, 100000})
    {
        const auto text = catalogue(builds);
        // Runs scale so each batch handles about 100000 builds: 10 builds give 10000 runs, 100000
        // builds give 1.
        const int runs = std::max(1, 100000 / builds);
        constexpr int batches = 7;

        std::size_t parsed = 0;
        const auto parseOnly =
            secondsPerRun(batches, runs, [&] { parsed += juce::JSON::parse(text).isObject() ? 1u : 0u; });
        // Parsed once, outside the timing, so the walk's figure holds no parse time.
        const auto reply = juce::JSON::parse(text);
        const auto walkOnly = secondsPerRun(batches, runs, [&] { parsed += walk(reply); });

        // Seconds per run become nanoseconds per build.
        const auto perBuild = [builds](double seconds) { return seconds * 1e9 / builds; };
        std::printf("%10d %8d %16.1f %16.1f %16.1f %12.2f\n", builds, batches * runs, perBuild(parseOnly),
                    perBuild(walkOnly), perBuild(parseOnly + walkOnly), walkOnly / parseOnly);

        // `parsed` stays 0 only when no parse gave an object and no walk found a build with a
        // status; the program then exits with 1.
        if (parsed == 0)
            return 1;
    }

    return 0;
}
