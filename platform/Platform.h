#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <map>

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

/** Whether a path names a file (anything but a folder) and, if so, its size. */
struct FileState
{
    bool isFile = false;
    juce::int64 size = 0;

    bool operator==(const FileState&) const = default;
};

/** While one lives, on the thread that made it, the machine is read once for a burst of calls (the
    rows of a long builds list, each finding its installer and installed version):
    - currentFacts() and the folder and architecture functions above return the facts as they were
      when it was made;
    - fileState() lists a folder the first time it is asked about a file in it and answers from that
      listing afterwards;
    - remembered() gives what a read gave the first time it was asked for under the same key.
    Nest freely (an inner one reads afresh); keep it short-lived, since what it holds can change
    between bursts. */
class FactsSnapshot
{
public:
    FactsSnapshot();
    ~FactsSnapshot();

    FactsSnapshot(const FactsSnapshot&) = delete;
    FactsSnapshot& operator=(const FactsSnapshot&) = delete;

    const Facts& getFacts() const noexcept { return facts; }

    /** The innermost snapshot of the calling thread, or null. */
    static const FactsSnapshot* current() noexcept;

    /** The file's state as the listing of its folder, made by the first question about that folder,
        gives it. */
    FileState fileState(const juce::File& file) const;

    /** What `read` gave the first time it was asked for under `key` while this snapshot lives. */
    juce::String remembered(const juce::String& key, const std::function<juce::String()>& read) const;

private:
    const Facts facts;
    FactsSnapshot* const enclosing;
    mutable std::map<juce::String, std::map<juce::String, FileState>> listings;
    mutable std::map<juce::String, juce::String> reads;
};

/** The file's state; within a snapshot, from its folder's listing. */
FileState fileState(const juce::File& file);

/** The maker's data folder of an application: base folder, "Brevant", sub-folder, application
    name; created when missing. Uses the running variant's rule. */
juce::File applicationDataFolder(bool perUser, const juce::String& subFolderName,
                                 const juce::String& applicationName);

} // namespace pz::Platform
