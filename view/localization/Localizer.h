#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Localization
{

/** Words that several widgets share (button and dialog-bar captions). */
enum class CommonStrings : int
{
    OK = 0,
    Cancel,
    Yes,
    No,
    Help,
    Expand,
    Collapse,
    ExpandOrCollapse,
    Track,
    Bus,
    Mute,
    Solo,
    Search
};

/** Texts of the online project library's browser. */
enum class UserLibraryViewStrings : int
{
    BrowseProjects = 0,
    Projects,
    Refresh,
    Public,
    Project,
    Modified,
    Created,
    Likes,
    Plays,
    Forks,
    PublicFilter,
    Other,
    Others,
    ProjectSettings,
    Name,
    ProjectUrl,
    ProjectName,
    Description,
    DescriptionExample,
    Genre,
    Explicit,
    Forkable,
    ForkableNote,
    RevisionHistory,
    SelectRevision,
    Date,
    ShowRevisionTree,
    Update,
    DownloadSettings,
    TrackRegions,
    TrackMixdown,
    ProjectMixdown,
    EmptyTracks,
    Import,
    Load,
    RefreshingLibrary,
    DownloadingRevision,
    RetryingDownload,
    ViewProjectOnline,
    Latest,
    NotLatest,
    WebTransferPending,
    UnableToDownloadRevision,
    MixdownsRequested,
    UnableToDownloadAssets,
    UnableToConnect,
    UnableToAccessLibrary,
    OnlyCreatorCanModify,
    Revision,
    RevisionSettings
};

/** Texts of publishing a project to the online library. */
enum class UserLibraryUploadStrings : int
{
    PublishTitle = 0,
    DescriptionExample,
    ProjectName,
    UploadSettings,
    AudioTracks,
    MidiTracks,
    EmptyTracks,
    Unused,
    Buses,
    ProjectMixdown,
    WillUploadAsNew,
    UploadAsNewProject,
    MakePublic,
    Upload,
    EnterValidName,
    UntitledProject,
    ProjectEmpty,
    ParentMissing,
    UnableToUploadRevision,
    PublishCancelled
};

/** Hands out the shared user-visible words. Every text passes through juce::translate with the
    English text as fallback, so an installed translation replaces it. Stateless; any thread. */
class Localizer
{
public:
    virtual ~Localizer();

    virtual juce::String getLocalString(CommonStrings id) const;
    virtual juce::String getLocalString(UserLibraryViewStrings id) const;
    virtual juce::String getLocalString(UserLibraryUploadStrings id) const;

    /** The program's one localizer. */
    static Localizer& Get();
};

} // namespace pz::View::Localization
