/*
 * Builds the macOS data folder for an application from the facts and creates it when missing.
 */
#include "platform/mac/MacVariant.h"

namespace pz::Platform::Mac
{

juce::File GetApplicationDataFolder(const Facts& facts, bool perUser, const juce::String& subFolderName,
                                    const juce::String& applicationName)
{
    auto folder = perUser ? facts.userDataBase.getChildFile("Application Support") : facts.sharedDataBase;
    folder = folder.getChildFile("Brevant");

    // Empty names are skipped: no sub-folder and application "App" gives base, maker folder, then
    // App.
    if (subFolderName.isNotEmpty())
        folder = folder.getChildFile(subFolderName);
    if (applicationName.isNotEmpty())
        folder = folder.getChildFile(applicationName);

    if (folder.getFullPathName().isEmpty() || !folder.exists())
        folder.createDirectory();

    return folder;
}

} // namespace pz::Platform::Mac
