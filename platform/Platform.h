#pragma once

#include "app/JuceIncludes.h"

namespace pz::Platform
{

/** Facts of the machine that the platform variants are given. On Linux they follow the desktop's
    conventions (XDG); every path is derived from HOME at the time of the call. */
struct Facts
{
    juce::File userDataBase;    // per-user application data (~/.config)
    juce::File sharedDataBase;  // data shared by the maker's programs (~/.local/share)
    juce::File downloadsFolder; // the user's downloads folder
    juce::File homeFolder;
    juce::String architecture; // as uname reports it, e.g. "x86_64" or "aarch64"
};

juce::File userDataFolder();
juce::File sharedDataFolder();
juce::File downloadsFolder();
juce::String nativeArchitecture();
Facts currentFacts();

/** While one lives, currentFacts() and the folder and architecture functions above, on the thread
    that made it, return the facts as they were when it was made, so that a burst of calls (the rows of a long
   builds list, each finding its installer and installed version) reads the machine once. Nest freely; keep it
   short-lived, since the user's folders can change between bursts. */
class FactsSnapshot
{
public:
    FactsSnapshot();
    ~FactsSnapshot();

    FactsSnapshot(const FactsSnapshot&) = delete;
    FactsSnapshot& operator=(const FactsSnapshot&) = delete;

    const Facts& getFacts() const noexcept { return facts; }

private:
    const Facts facts;
    FactsSnapshot* const enclosing;
};

/** The maker's data folder of an application: base folder, "Brevant", sub-folder, application
    name; created when missing. Uses the running variant's rule. */
juce::File applicationDataFolder(bool perUser, const juce::String& subFolderName,
                                 const juce::String& applicationName);

} // namespace pz::Platform
