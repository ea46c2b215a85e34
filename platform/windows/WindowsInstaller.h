#pragma once

#include "platform/Platform.h"

/** The Windows build's installer launch and download folder. */
namespace pz::Platform::Windows
{

/** The installer itself is the program; " /SILENT /AUTORUN " follows when the product already has
    an installed version or the installer is the program's own. Returned as separate arguments, so
    a path with blanks stays one argument and nothing passes through a shell. */
juce::StringArray installerCommand(const juce::File& installer, bool productInstalled, bool ownInstaller);

/** The user's downloads folder, child "Brevant"; the home folder's "Downloads" when the desktop
    names none. */
juce::File installerDownloadFolder(const Facts& facts);

/** File equality as Windows has it: letter case does not count. */
bool sameFile(const juce::File& a, const juce::File& b);

} // namespace pz::Platform::Windows
