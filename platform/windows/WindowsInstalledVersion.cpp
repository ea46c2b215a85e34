/*
 * Reads a product's installed version from its versions file under the program-data folder, using
 * the same key both to locate the file and to read it.
 */
#include "platform/windows/WindowsInstalledVersion.h"

#include "platform/InstalledVersionFile.h"

namespace pz::Platform::Windows
{

juce::String getInstalledProductVersion(const juce::File& programDataFolder, const juce::String& key,
                                        const std::function<void()>& beforeOpen)
{
    return readInstalledVersionFile(installedVersionFile(programDataFolder, key), key, beforeOpen);
}

} // namespace pz::Platform::Windows
