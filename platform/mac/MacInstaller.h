#pragma once

#include "platform/Platform.h"

/** The macOS build's installer launch and download folder. */
namespace pz::Platform::Mac
{

/** The system's open command (/usr/bin/open) with the installer's path as one argument; never any
    switches. */
juce::StringArray installerCommand(const juce::File& installer);

/** The home folder's "Downloads", child "Brevant". */
juce::File installerDownloadFolder(const Facts& facts);

/** The own-installer test compares full paths without regard to case. */
bool sameFile(const juce::File& a, const juce::File& b);

} // namespace pz::Platform::Mac
