#pragma once

#include "app/JuceIncludes.h"

#include <functional>

namespace pz::Platform
{

/** The installed-version file that a product's installer leaves in a shared folder:
    <folder>/Brevant/Versions/<key>.json. */
juce::File installedVersionFile(const juce::File& sharedFolder, const juce::String& key);

/** Reads such a file: a JSON object whose member named after the key holds "version" (text, or
    any value in its text form). Anything missing or unreadable gives an empty text. beforeOpen
    runs once the file is known to exist, before it is opened. */
juce::String readInstalledVersionFile(const juce::File& file, const juce::String& key,
                                      const std::function<void()>& beforeOpen = {});

} // namespace pz::Platform
