/*
 * Maps a uname machine name to an architecture code and picks the download entry of a version
 * object for that code. `GetNativeMachineArchitecture` joins the mapping to the platform's native
 * architecture query.
 */
#include "platform/windows/WindowsDownloadChoice.h"

#include "platform/Platform.h"

namespace pz::Platform::Windows
{

int machineArchitectureCode(const juce::String& unameMachine)
{
    // The name is trimmed and lowercased, so " AMD64\n" still gives 0.
    const auto machine = unameMachine.trim().toLowerCase();

    if (machine == "x86_64" || machine == "amd64" || machine == "x64" || machine == "ia64")
        return 0;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686" || machine == "x86")
        return 1;
    if (machine == "aarch64" || machine == "arm64" || machine == "armv8b" || machine == "armv8l")
        return 3;
    // This test comes after the ARM64 names, so "armv8l" gives 3, while "armv7l" only matches here
    // and gives 2.
    if (machine.startsWith("arm"))
        return 2;

    return -1;
}

juce::var chooseDownload(const juce::var& version, int machineArchitecture, juce::String& shortName)
{
    auto member = [&version](const char* name) { return version.getProperty(juce::Identifier(name), {}); };

    juce::var download;
    // Only code 3 looks for an ARM64 entry; every other code goes straight to the generic
    // fallbacks.
    if (machineArchitecture == 3)
    {
        download = member("downloadWinArm64");
        // An empty short name stays empty, so the shown version falls back to the full version
        // text instead of a bare suffix.
        if (!download.isVoid() && shortName.isNotEmpty())
            shortName << " (ARM64)";
    }

    // This is also reached on ARM64 when there is no ARM64 entry, and in that case the short name
    // stays unmarked.
    if (download.isVoid())
        download = member("downloadWin");
    if (download.isVoid())
        download = member("download");

    return download;
}

} // namespace pz::Platform::Windows

namespace pz::Utils
{
int GetNativeMachineArchitecture()
{
    return pz::Platform::Windows::machineArchitectureCode(pz::Platform::nativeArchitecture());
}
} // namespace pz::Utils
