#pragma once

#include "app/JuceIncludes.h"

namespace pz::App
{

/** Where a downloaded installer is kept. The name comes from outside (the catalogue's URL), so it
    is made a legal file name that can only ever name a file directly inside the download folder. */
class InstallerFiles
{
public:
    /** The URL's last path segment, decoded and made a legal file name; empty when nothing usable
        is left (no segment, ".", ".."). */
    static juce::String fileNameForUrl(const juce::URL& url);

    /** folder/fileNameForUrl(url), or an empty File when the URL gives no usable name. */
    static juce::File fileInFolder(const juce::File& folder, const juce::URL& url);

    /** True when file lies directly inside folder and has a legal, non-empty name. */
    static bool isInstallerInFolder(const juce::File& file, const juce::File& folder);
};

} // namespace pz::App
