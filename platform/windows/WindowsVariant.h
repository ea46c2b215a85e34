#pragma once

#include "platform/Platform.h"

#include <vector>

/** The Windows build's bodies of the platform-bound steps, as pure functions of the machine's facts.
    The Linux build runs these. */
namespace pz::Platform::Windows
{

/** Per-user or shared base folder, then "Brevant", the sub-folder and the application name. An
    existing folder is returned as it is; otherwise one is created (failure is not reported). */
juce::File GetApplicationDataFolder(const Facts& facts, bool perUser, const juce::String& subFolderName,
                                    const juce::String& applicationName);

} // namespace pz::Platform::Windows

namespace pz::Platform::Windows
{
/** The product shown when no "ClientId" is stored. */
inline constexpr int defaultClientId = 1;

/** The products whose checks follow the program's own, in this order. */
inline const std::vector<int> productOrder{2, 1, 0};
} // namespace pz::Platform::Windows
