/*
 * Builds the installer's argument list, picks the folder installers are downloaded into, and
 * compares paths ignoring case.
 */
#include "platform/windows/WindowsInstaller.h"

namespace pz::Platform::Windows
{

juce::StringArray installerCommand(const juce::File& installer, bool productInstalled, bool ownInstaller)
{
    juce::StringArray command{installer.getFullPathName()};
    // Only a first install through a foreign installer runs without flags, so the user sees its
    // dialogs.
    if (productInstalled || ownInstaller)
        command.addArray(juce::StringArray{"/SILENT", "/AUTORUN"});

    return command;
}

juce::File installerDownloadFolder(const Facts& facts)
{
    // An empty downloads path falls back to the home folder's Downloads folder.
    const auto downloads = facts.downloadsFolder.getFullPathName().isNotEmpty()
                               ? facts.downloadsFolder
                               : facts.homeFolder.getChildFile("Downloads");
    return downloads.getChildFile("Brevant");
}

bool sameFile(const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase(b.getFullPathName());
}

} // namespace pz::Platform::Windows
