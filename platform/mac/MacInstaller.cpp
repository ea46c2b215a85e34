#include "platform/mac/MacInstaller.h"

namespace pz::Platform::Mac
{

juce::StringArray installerCommand(const juce::File& installer)
{
    // By its place on every macOS system, not looked up on the search path: installers are only
    // ever started by absolute path.
    return {"/usr/bin/open", installer.getFullPathName()};
}

juce::File installerDownloadFolder(const Facts& facts)
{
    return facts.homeFolder.getChildFile("Downloads").getChildFile("Brevant");
}

bool sameFile(const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase(b.getFullPathName());
}

} // namespace pz::Platform::Mac
