#include "platform/windows/WindowsVariant.h"

namespace pz::Platform::Windows
{

namespace
{
juce::File childOrSelf(const juce::File& folder, const juce::String& name)
{
    return name.isEmpty() ? folder : folder.getChildFile(name);
}
} // namespace

juce::File GetApplicationDataFolder(const Facts& facts, bool perUser, const juce::String& subFolderName,
                                    const juce::String& applicationName)
{
    const auto base = perUser ? facts.userDataBase : facts.sharedDataBase;
    const auto folder =
        childOrSelf(childOrSelf(base.getChildFile("Brevant"), subFolderName), applicationName);

    // Only a folder will do: a file of that name is no data folder.
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
        return folder;

    folder.createDirectory();
    return folder;
}

} // namespace pz::Platform::Windows
