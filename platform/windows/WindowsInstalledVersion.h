#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <vector>

namespace pz::Platform::Windows
{

/** The installed version of a product: read from <program-data folder>/Brevant/Versions/<key>.json
    for every product; empty when none can be read. beforeOpen runs once the file exists. */
juce::String getInstalledProductVersion(const juce::File& programDataFolder, const juce::String& key,
                                        const std::function<void()>& beforeOpen = {});

/** The products whose builds the build cache keeps. */
inline const std::vector<int> keptProducts{0, 1, 2};

} // namespace pz::Platform::Windows
