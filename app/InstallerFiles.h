#pragma once

#include "app/JuceIncludes.h"

namespace pz::App
{

/** Where a downloaded installer is kept. The name comes from outside (the catalogue's URL), so it
    is made a legal file name that can only ever name a file directly inside the download folder. */
class InstallerFiles
{
public:
    /** The URL's last path segment as it stands in the URL (not percent-decoded), made a legal file
        name; empty when nothing usable is left (no segment, ".", ".."). */
    static juce::String fileNameForUrl(const juce::URL& url);

    /** folder/fileNameForUrl(url), or an empty File when the URL gives no usable name. */
    static juce::File fileInFolder(const juce::File& folder, const juce::URL& url);

    /** True when file lies directly inside folder and has a legal, non-empty name. */
    static bool isInstallerInFolder(const juce::File& file, const juce::File& folder);

    /** True when file is there and of the expected size (any size when none is expected, 0 or
        less): what a download that has just ended must have written. A file of another size is
        some other build's, or broken. Within a platform facts snapshot, the folder's listing at
        the first such question answers it. */
    static bool isInstallerOnDisk(const juce::File& file, juce::int64 expectedSize);

    /** True when a file found in the download folder may be taken for the build's installer and
        run without downloading it: the catalogue gives the build's size (above 0) and the file has
        exactly that size. Without a size, a file of that name may be an older build's, so the
        build is downloaded again. */
    static bool isReusableInstaller(const juce::File& file, juce::int64 catalogueSize);
};

} // namespace pz::App
