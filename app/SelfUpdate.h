#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"

#include <memory>

class StowportApplication;

namespace pz::App
{

/** The program's own catalogue entry: whether the running build has expired, the offer of a newer
    build, and the "Update Required" dialog of an expired one, which can only update or quit. It
    works on the application's self-update members (`buildExpired`, `buildExpiredHandled`,
    `selfUpdatePromptShown`, `latestOwnBuild`, `ownInstallerFile`) on the message thread. */
class SelfUpdate
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    explicit SelfUpdate(StowportApplication& application);
    ~SelfUpdate();

    /** A build has expired when its four numbers are below the minimum supported version's (an
        empty minimum reads as 0.0.0.0), or when its text is one of the terminal versions exactly.
        An empty running version never expires. */
    static bool isExpired(juce::String const& runningVersion, juce::String const& minSupportedVersion,
                          juce::StringArray const& terminalVersions);

    /** The expiry test after a check of the program itself: the result is kept in the
        application and, for the next start, in the settings. A check of another product changes
        nothing and answers false. */
    bool checkExpiration();

    /** A completed check of the program: an expired build goes to the "Update Required" dialog; a
        newer build is offered (installed at once when its installer is already in the download
        folder); a check the user asked for says when there is nothing newer. */
    void checkCompleted(BuildInfo const& build, bool updateAvailable, bool showErrors);

    /** The "Update Required" dialog, once (again after an update that did not happen); nothing
        before the program's own check has completed. */
    void showExpiredDialog();

    /** The program's own installer was not downloaded whole, or could not be started. An expired
        build cannot go on without it, so its dialog comes back. */
    void updateFailed();

    /** The dialog, if open, goes without answering; nothing of this object runs afterwards. */
    void close();

    /** Whether the program's newest installer already lies in the download folder, whole (the
        catalogue's size, which must be given) and made runnable by its verified download. */
    bool installerOnDisk() const;

private:
    void runOwnInstaller();

    StowportApplication& app;
    juce::Component::SafePointer<juce::Component> dialog;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    JUCE_DECLARE_NON_COPYABLE(SelfUpdate)
};

} // namespace pz::App
