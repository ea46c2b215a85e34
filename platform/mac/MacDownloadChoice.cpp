/*
 * Picks a version object's download, preferring the macOS-specific key.
 */
#include "platform/mac/MacDownloadChoice.h"

namespace pz::Platform::Mac
{

juce::var chooseDownload(const juce::var& version)
{
    const auto mac = version.getProperty("downloadMac", {});
    return mac.isVoid() ? version.getProperty("download", {}) : mac;
}

} // namespace pz::Platform::Mac
