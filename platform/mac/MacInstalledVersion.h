#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <vector>

namespace pz::Platform::Mac
{

/** The installed version of a product. Products 2 and 5 are read from the short version of the
    "Brevant Pennic.app" bundle in the applications folder (empty without the bundle); every other
    product from <shared documents>/Brevant/Versions/<key>.json. beforeOpen runs before a version
    file is opened. */
juce::String getInstalledProductVersion(const juce::File& sharedDocumentsFolder,
                                        const juce::File& applicationsFolder, int clientId,
                                        const juce::String& key,
                                        const std::function<void()>& beforeOpen = {});

/** "CFBundleShortVersionString" of a bundle's Contents/Info.plist (XML form); empty when missing. */
juce::String bundleShortVersion(const juce::File& bundle);

/** The products whose builds the build cache keeps. */
inline const std::vector<int> keptProducts{2};

} // namespace pz::Platform::Mac
