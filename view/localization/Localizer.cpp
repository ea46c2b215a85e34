/*
 * Keeps the English texts of three string groups in arrays indexed by the enum values, and turns
 * an id into a translated string through juce::translate. Get hands out a single function-local
 * AppLocalizer, built on first use. Each array must list its texts in the order of its enum, with
 * one entry per value.
 */
#include "view/localization/Localizer.h"

#include "view/localization/AppLocalizer.h"

#include <array>

namespace pz::View::Localization
{

namespace
{
// 13 entries, OK to Search, one for each CommonStrings value; CommonStrings::Help is index 4.
constexpr std::array<const wchar_t*, 13> commonTexts{
    L"OK",    L"Cancel", L"Yes",  L"No",   L"Help",   L"Expand", L"Collapse", L"Expand or Collapse",
    L"Track", L"Bus",    L"Mute", L"Solo", L"Search",
};

// 50 entries for the 50 UserLibraryViewStrings values; the two equal texts serve Public and
// PublicFilter.
constexpr std::array<const wchar_t*, 50> libraryViewTexts{
    L"Browse Tonmere Projects",
    L"Projects",
    L"Refresh",
    L"Public",
    L"Project",
    L"Modified",
    L"Created",
    L"Likes",
    L"Plays",
    L"Forks",
    L"Public",
    L"Other",
    L"Others",
    L"Project Settings",
    L"Name",
    L"Project URL",
    L"Project name",
    L"Description",
    L"e.g. \"Added guitar, need vocals\"",
    L"GENRE",
    L"Explicit",
    L"Forkable",
    L"All public revisions in this project can be forked. Making them private will not affect existing "
    L"forks by other users",
    L"Revision History",
    L"Select Revision",
    L"Date",
    L"Show Revision Tree",
    L"Update",
    L"Download Settings",
    L"Track Regions",
    L"Track Mixdown",
    L"Project Mixdown",
    L"Empty Tracks",
    L"Import",
    L"Load",
    L"Refreshing Library...",
    L"Downloading revision...",
    L"Retrying download",
    L"View Project Online",
    L"[Latest]",
    L"[Not Latest]",
    L"Web Transfer pending. Please try later",
    L"Unable to download revision '",
    L"Track mixdown files were requested from Tonmere. Please retry downloading the project later.\n\n"
    L"Open with missing track mixdowns anyway?",
    L"Unable to download some project assets. Open project anyway?",
    L"Unable to connect. Check internet connection.",
    L"Unable to access user song library, check login credentials.",
    L"Only the revision creator can modify this field.",
    L"Revision",
    L"Revision Settings",
};

// Id 7 has no text.
constexpr std::array<const wchar_t*, 20> libraryUploadTexts{
    L"Publish to Tonmere",
    L"e.g. Added guitar and bass tracks",
    L"Project name",
    L"Upload Settings",
    L"Audio Tracks",
    L"MIDI Tracks",
    L"Empty Tracks",
    nullptr,
    L"Buses",
    L"Project Mixdown",
    L"Will upload as new project.",
    L"Upload As New Project",
    L"Make Public",
    L"Upload",
    L"Please enter a valid project name",
    L"Untitled Project",
    L"Uploaded Tonmere projects cannot be empty. \nPlease select some audio/MIDI data and try again.",
    L"Parent project doesn't exist or you are unauthorized to upload a revision.\n"
    L"Please upload as a new project instead.",
    L"Unable to upload revision '",
    L"Publish to Tonmere cancelled.",
};

template <size_t count, typename Id>
juce::String lookUp(const std::array<const wchar_t*, count>& texts, Id id)
{
    // A negative or too large index, or an entry with no text such as
    // UserLibraryUploadStrings::Unused at index 7, gives an empty string instead of reading the
    // array.
    const auto index = static_cast<int>(id);
    if (index < 0 || static_cast<size_t>(index) >= count || texts[static_cast<size_t>(index)] == nullptr)
        return {};

    const juce::String text(texts[static_cast<size_t>(index)]);
    // The text serves as both key and fallback, so when no translation exists for it, or none is
    // installed, the English text comes back.
    return juce::translate(text, text);
}
} // namespace

Localizer::~Localizer() = default;

juce::String Localizer::getLocalString(CommonStrings id) const
{
    return lookUp(commonTexts, id);
}

juce::String Localizer::getLocalString(UserLibraryViewStrings id) const
{
    return lookUp(libraryViewTexts, id);
}

juce::String Localizer::getLocalString(UserLibraryUploadStrings id) const
{
    return lookUp(libraryUploadTexts, id);
}

Localizer& Localizer::Get()
{
    // As a function-local static it is built on the first call, only once even when first calls
    // come at the same time, and it lives until the program exits.
    static AppLocalizer s_localizer;
    return s_localizer;
}

} // namespace pz::View::Localization
