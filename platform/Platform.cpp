/*
 * Reads the Linux machine's facts (home, data and downloads folders under the desktop's XDG
 * conventions, and the architecture uname reports) and whether a path is a file and how large it
 * is. A thread-local pointer names the calling thread's innermost FactsSnapshot, and each public
 * function answers from it when there is one, or reads the machine afresh when there is none. A
 * snapshot pushes itself in its constructor and pops back to the one it enclosed in its
 * destructor, so snapshots on a thread must end in the reverse order of their making.
 * applicationDataFolder hands the current facts to the variant chosen at compile time.
 */
#include "platform/Platform.h"

#include "platform/Variant.h"
#include "platform/mac/MacVariant.h"
#include "platform/windows/WindowsVariant.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace pz::Platform
{

namespace
{
juce::File homeFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// Reads one entry of ~/.config/user-dirs.dirs, the desktop's list of well-known folders.
juce::File xdgUserDir(const juce::String& key)
{
    // A missing or unreadable file yields no line starting with the key, so the result is the
    // empty File.
    const auto home = homeFolder();
    juce::StringArray lines;
    home.getChildFile(".config/user-dirs.dirs").readLines(lines);

    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();
        // The key must be followed at once by "=", so a key that is only the start of a longer one
        // does not match.
        if (!line.startsWith(key + "="))
            continue;

        // For example, XDG_DOWNLOAD_DIR="$HOME/Dl" becomes $HOME/Dl once unquoted, then
        // /home/u/Dl. Only the $HOME spelling is replaced; any other form stays as written and
        // then fails the absolute-path test.
        auto value = line.fromFirstOccurrenceOf("=", false, false).trim().unquoted();
        value = value.replace("$HOME", home.getFullPathName());

        // A value that is not absolute is skipped, and later lines are still tried.
        if (juce::File::isAbsolutePath(value))
            return juce::File(value);
    }

    return {};
}

// Each thread has its own pointer; it is null outside any snapshot.
thread_local FactsSnapshot* currentSnapshot = nullptr;

juce::File readUserDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File readSharedDataFolder()
{
    // An unset, empty or relative XDG_DATA_HOME falls back to ~/.local/share.
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath(xdg))
        return juce::File(xdg);

    return homeFolder().getChildFile(".local/share");
}

juce::File readDownloadsFolder()
{
    const auto configured = xdgUserDir("XDG_DOWNLOAD_DIR");
    // A configured folder that is missing from the file, or is the home folder itself, is not
    // used; ~/Downloads is used instead.
    if (configured != juce::File() && configured != homeFolder())
        return configured;

    return homeFolder().getChildFile("Downloads");
}

juce::String readNativeArchitecture()
{
    struct utsname names
    {
    };
    // When uname fails, the architecture is the empty string.
    if (::uname(&names) == 0)
        return juce::String(names.machine);

    return {};
}

/** Anything but a folder counts as a file. */
FileState stateOf(const struct stat& info)
{
    // A folder gives the default state: not a file, size 0.
    if (S_ISDIR(info.st_mode))
        return {};

    return {true, static_cast<juce::int64>(info.st_size)};
}

FileState readFileState(const juce::File& file)
{
    struct stat info
    {
    };
    // stat follows links; a missing or unreadable path counts as no file.
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return stateOf(info);
}

/** Every entry of the folder that is not itself a folder, by name. Links are followed, as a file's
    own state follows them; a link to nothing is left out, as it does not exist. */
std::map<juce::String, FileState> listFolder(const juce::File& folder)
{
    std::map<juce::String, FileState> entries;
    // A folder that cannot be opened gives an empty listing, so every file in it then reads as
    // missing.
    auto* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return entries;

    const int dirFd = ::dirfd(dir);
    while (const auto* entry = ::readdir(dir))
    {
        struct stat info
        {
        };
        // fstatat with flag 0 resolves each name against the open folder and follows links; "."
        // and ".." are folders and so are left out.
        if (::fstatat(dirFd, entry->d_name, &info, 0) == 0 && !S_ISDIR(info.st_mode))
            entries[juce::String::fromUTF8(entry->d_name)] = stateOf(info);
    }
    ::closedir(dir);
    return entries;
}

Facts readFacts()
{
    // The values are given in the order of Facts' fields.
    return {readUserDataFolder(), readSharedDataFolder(), readDownloadsFolder(), homeFolder(),
            readNativeArchitecture()};
}
} // namespace

juce::File userDataFolder()
{
    // Within a snapshot, these four answers stay as they were when the snapshot was made.
    return currentSnapshot != nullptr ? currentSnapshot->getFacts().userDataBase : readUserDataFolder();
}

juce::File sharedDataFolder()
{
    return currentSnapshot != nullptr ? currentSnapshot->getFacts().sharedDataBase : readSharedDataFolder();
}

juce::File downloadsFolder()
{
    return currentSnapshot != nullptr ? currentSnapshot->getFacts().downloadsFolder : readDownloadsFolder();
}

juce::String nativeArchitecture()
{
    return currentSnapshot != nullptr ? currentSnapshot->getFacts().architecture : readNativeArchitecture();
}

Facts currentFacts()
{
    if (currentSnapshot != nullptr)
        return currentSnapshot->getFacts();

    return readFacts();
}

// readFacts reads the machine directly, so even a nested snapshot reads afresh; the snapshot it
// encloses is saved for the destructor.
FactsSnapshot::FactsSnapshot() : facts(readFacts()), enclosing(currentSnapshot)
{
    currentSnapshot = this;
}

FactsSnapshot::~FactsSnapshot()
{
    // Restores the enclosing snapshot, or null for the outermost one.
    currentSnapshot = enclosing;
}

const FactsSnapshot* FactsSnapshot::current() noexcept
{
    return currentSnapshot;
}

FileState FactsSnapshot::fileState(const juce::File& file) const
{
    // Listings are keyed by the parent's full path: asking about a/x and then a/y lists a once. A
    // file created after that listing is not seen while the snapshot lives.
    const auto folder = file.getParentDirectory().getFullPathName();
    auto listing = listings.find(folder);
    if (listing == listings.end())
        listing = listings.emplace(folder, listFolder(file.getParentDirectory())).first;

    const auto entry = listing->second.find(file.getFileName());
    // A name absent from the listing reads as not a file, just as a missing file does.
    return entry != listing->second.end() ? entry->second : FileState{};
}

juce::String FactsSnapshot::remembered(const juce::String& key,
                                       const std::function<juce::String()>& read) const
{
    // read runs only the first time a key is asked for; its result, even an empty one, answers
    // every later ask.
    if (const auto known = reads.find(key); known != reads.end())
        return known->second;

    return reads.emplace(key, read()).first->second;
}

FileState fileState(const juce::File& file)
{
    // An empty path is answered as no file, without any disk read or listing.
    if (file.getFullPathName().isEmpty())
        return {};

    return currentSnapshot != nullptr ? currentSnapshot->fileState(file) : readFileState(file);
}

juce::File applicationDataFolder(bool perUser, const juce::String& subFolderName,
                                 const juce::String& applicationName)
{
    const auto facts = currentFacts();

    // Both branches are compiled; the constant picks the one that runs.
    if constexpr (currentVariant == Variant::Mac)
        return Mac::GetApplicationDataFolder(facts, perUser, subFolderName, applicationName);
    else
        return Windows::GetApplicationDataFolder(facts, perUser, subFolderName, applicationName);
}

} // namespace pz::Platform
