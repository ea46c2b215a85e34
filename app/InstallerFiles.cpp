#include "app/InstallerFiles.h"

#include "platform/Platform.h"

namespace pz::App
{

juce::String InstallerFiles::fileNameForUrl(const juce::URL& url)
{
    auto path = url.toString(false);
    // Only the path counts: a query or fragment is not part of the file's name.
    path = path.upToFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);

    // The segment is taken as it stands, escapes and all: "Foo%20Setup.pkg" stays that name. Left
    // undecoded, an escaped separator ("..%2Fx") is only text in the name and never a path step.
    const auto lastSegment = path.fromLastOccurrenceOf("/", false, false);
    const auto legal = juce::File::createLegalFileName(lastSegment).trim();

    if (legal.isEmpty() || legal == "." || legal == "..")
        return {};

    return legal;
}

juce::File InstallerFiles::fileInFolder(const juce::File& folder, const juce::URL& url)
{
    const auto name = fileNameForUrl(url);
    if (name.isEmpty() || folder.getFullPathName().isEmpty())
        return {};

    return folder.getChildFile(name);
}

bool InstallerFiles::isInstallerInFolder(const juce::File& file, const juce::File& folder)
{
    const auto name = file.getFileName();
    return folder.getFullPathName().isNotEmpty() && file.getParentDirectory() == folder &&
           name.isNotEmpty() && name != "." && name != ".." && name == juce::File::createLegalFileName(name);
}

bool InstallerFiles::isInstallerOnDisk(const juce::File& file, juce::int64 expectedSize)
{
    const auto state = pz::Platform::fileState(file);
    return state.isFile && (expectedSize <= 0 || state.size == expectedSize);
}

bool InstallerFiles::isReusableInstaller(const juce::File& file, juce::int64 catalogueSize)
{
    return catalogueSize > 0 && isInstallerOnDisk(file, catalogueSize);
}

} // namespace pz::App
