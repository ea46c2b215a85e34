#pragma once

// What several benchmarks share: a list of made-up builds, the median of a series, a message-loop
// wait, and a settings file written for the program's next start.

#include "features/update/UpdateManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace stowport::bench
{

/** `count` production builds, the i-th of products[i % products.size()], with versions, sizes and
    release dates that differ from build to build. */
inline std::vector<pz::Features::UpdateManager::BuildInfo>
makeBuilds(int count, const std::vector<pz::Features::UpdateManager::ClientId>& products)
{
    std::vector<pz::Features::UpdateManager::BuildInfo> builds;
    builds.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        pz::Features::UpdateManager::BuildInfo build;
        build.clientId = products[static_cast<size_t>(i) % products.size()];
        build.updateType = pz::Features::UpdateManager::UpdateType::Production;
        build.version = "3." + juce::String(i / 1000) + "." + juce::String(i % 1000) + ".1";
        build.displayVersion = build.version;
        build.versionStatus = 1;
        build.downloadSize = (200 + i % 700) * std::int64_t(1048576);
        build.releaseDate = juce::Time(2026, i % 12, 1 + i % 28, 10, 0, 0, 0, false);
        build.downloadUrl = juce::URL("https://assets.brevant.example/setup-" + build.version + ".sh");
        builds.push_back(build);
    }
    return builds;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** Runs the message loop until `done` answers true; false when the time ran out first. */
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

/** A settings file holding exactly these values, as the program's settings store writes it. */
inline void writeSettings(const juce::File& file, const std::map<juce::String, juce::String>& values)
{
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, value] : values)
    {
        auto* element = root.createNewChildElement("VALUE");
        element->setAttribute("name", name);
        element->setAttribute("val", value);
    }
    file.getParentDirectory().createDirectory();
    root.writeTo(file);
}

} // namespace stowport::bench
