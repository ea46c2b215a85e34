#pragma once

#include "platform/Platform.h"

#include <vector>

/** The macOS build's bodies of the platform-bound steps, as pure functions of the machine's facts.
    Compiled and tested everywhere; the Linux build runs them only with STOWPORT_VARIANT=mac. */
namespace pz::Platform::Mac
{

/** ~/Library/Application Support (per user) or the shared documents folder, then "Brevant", the
    sub-folder and the application name; created when missing. Here the user base stands for
    ~/Library and the shared base for /Users/Shared. */
juce::File GetApplicationDataFolder(const Facts& facts, bool perUser, const juce::String& subFolderName,
                                    const juce::String& applicationName);

} // namespace pz::Platform::Mac

namespace pz::Platform::Mac
{
inline constexpr int defaultClientId = 2;
inline const std::vector<int> productOrder{2};
} // namespace pz::Platform::Mac
