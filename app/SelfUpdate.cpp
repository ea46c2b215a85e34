/*
 * Decides whether the running build has expired and drives the program's offer to update itself.
 * checkExpiration compares the running version with the update service's minimum and terminal
 * versions. It keeps the result in the application's buildExpired flag and also hides it as one
 * bit of the "VersionData" setting, so the next start can act before any check. checkCompleted
 * records the latest build and its installer file, then either opens the expired dialog or offers
 * the newer build through the message presenter. The expired dialog runs its answer
 * asynchronously, guarded by the shared alive flag that close clears; updateFailed reopens the
 * dialog while the build is still expired.
 */
#include "app/SelfUpdate.h"

#include "app/AppSettings.h"
#include "app/InstallerFiles.h"
#include "app/MessagePresenter.h"
#include "app/StowportApplication.h"
#include "features/update/AppVersion.h"
#include "platform/Platform.h"
#include "view/Dialog.h"
#include "view/features/ButtonBarOptions.h"
#include "view/features/DialogContentView.h"
#include "view/features/ViewWithButtonBar.h"

#include <cstdlib>
#include <filesystem>

namespace pz::App
{

namespace
{
using pz::Features::UpdateManager;
using ClientId = UpdateManager::ClientId;
using DialogResult = pz::View::Dialog::DialogResult;

// Mask of the one meaningful bit in the "VersionData" integer: checkExpiration writes it, and
// showExpiredDialog reads it back when buildExpired has not been set in this run.
constexpr int expiredBit = 0x10; // of "VersionData"

// Parent for message boxes and the expired dialog; this is null while there is no main view, and
// the callers pass that null on unchanged.
juce::Component* messageParent(StowportApplication& app)
{
    auto* view = app.getMainView();
    return view != nullptr ? view->getMessageParent() : nullptr;
}

/** " (Beta)" or " (Early Access)" after the title of a build of those channels. */
juce::String channelSuffix(UpdateManager::UpdateType type)
{
    switch (type)
    {
    case UpdateManager::UpdateType::Beta:
        return " (Beta)";
    case UpdateManager::UpdateType::EarlyAccess:
        return " (Early Access)";
    case UpdateManager::UpdateType::Production:
    case UpdateManager::UpdateType::AddOns:
    case UpdateManager::UpdateType::None:
        // Production, add-on and untyped builds get no suffix; they fall through to the empty
        // string below.
        break;
    }

    return {};
}
} // namespace

SelfUpdate::SelfUpdate(StowportApplication& application) : app(application) {}

SelfUpdate::~SelfUpdate()
{
    // Clears the alive flag and dismisses any open dialog, so a dialog answer arriving later never
    // reaches this object.
    close();
}

bool SelfUpdate::isExpired(juce::String const& runningVersion, juce::String const& minSupportedVersion,
                           juce::StringArray const& terminalVersions)
{
    // An empty running version is never expired, even when a minimum is set.
    if (runningVersion.isEmpty())
        return false;

    // Compared as parsed versions, not as text: for example, running 2.3.0 against a minimum of
    // 2.4.0 is lower and therefore expired.
    if (AppVersion(runningVersion) < AppVersion(minSupportedVersion))
        return true;

    // Terminal versions match only by exact text, so "2.3" does not match "2.3.0"; blank entries
    // are skipped.
    for (const auto& terminal : terminalVersions)
        if (terminal.isNotEmpty() && terminal == runningVersion)
            return true;

    return false;
}

bool SelfUpdate::checkExpiration()
{
    auto* service = UpdateManager::GetInstance();
    // With no service, or with a check that belongs to another product, neither the flag nor the
    // settings change.
    if (service == nullptr || service->currentClientId != ClientId::Stowport)
        return false;

    const bool expired =
        isExpired(app.getApplicationVersion(), service->minSupportedVersion, service->terminalVersions);
    // Set before the settings are written, so this run sees the result even when there is no
    // settings store.
    app.buildExpired = expired;

    // Only the bit says anything; the rest of the value is noise drawn at each write.
    if (app.appSettings != nullptr)
        if (auto* settings = app.appSettings->getUserSettings())
            settings->setValue("VersionData", (std::rand() & ~expiredBit) | (expired ? expiredBit : 0));

    return expired;
}

bool SelfUpdate::installerOnDisk() const
{
    // A reference to the application's member, which checkCompleted fills from
    // getDerivedInstallerFile before calling here.
    const auto& file = app.ownInstallerFile;
    // There are three gates, each stopping early: a non-empty path, a file inside the download
    // folder, and an installer judged reusable for the catalogue's download size.
    if (file.getFullPathName().isEmpty() ||
        !InstallerFiles::isInstallerInFolder(file, app.getInstallerDownloadFolder()) ||
        !InstallerFiles::isReusableInstaller(file, app.latestOwnBuild.downloadSize))
        return false;

    // A verified download is the only thing that makes a file in the download folder runnable.
    std::error_code error;
    // The error_code overload reports failure in error instead of throwing, so a missing or
    // unreadable file simply answers false.
    const auto permissions =
        std::filesystem::status(file.getFullPathName().toStdString(), error).permissions();
    return !error && (permissions & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
}

void SelfUpdate::checkCompleted(BuildInfo const& build, bool updateAvailable, bool showErrors)
{
    if (UpdateManager::GetInstance() == nullptr)
        return;

    // Recorded first, so that installerOnDisk, the expired dialog and the download all work on
    // this build and its file.
    app.latestOwnBuild = build;
    app.ownInstallerFile = app.getDerivedInstallerFile();

    // An expired build skips the ordinary offer; the expired dialog chooses between install and
    // download itself.
    if (app.buildExpired)
    {
        showExpiredDialog();
        return;
    }

    // The disk is looked at only when there is something to update to.
    const bool onDisk = updateAvailable && installerOnDisk();

    const auto name = app.getApplicationName();
    juce::String title, message;
    // Only a build with versionStatus 1 gets the update texts, with the channel suffix appended,
    // for example "Update Available (Beta)".
    if (updateAvailable && build.versionStatus == 1)
    {
        if (onDisk)
        {
            title = "An Update Is Ready to Install";
            message = "Version '" + build.version + "' of " + name + " is ready to install.\n\nInstall now?";
        }
        else
        {
            title = "Update Available";
            message = "Version '" + build.version + "' of " + name +
                      " is now available!\n\nGet the latest version now?";
        }
        title << channelSuffix(build.updateType);
    }
    else if (showErrors && build.clientId == ClientId::Stowport &&
             build.updateType != UpdateManager::UpdateType::AddOns)
    {
        // Only a user-requested check (showErrors) of the program itself, outside the add-on
        // catalogue, gets this text, which names the installed version when one is known.
        title = name + ": No Updates Available";
        message = build.installedVersion.isNotEmpty()
                      ? build.installedVersion + " is the latest available version."
                      : juce::String("Please check for updates later.");
    }

    // There is at most one prompt per check: doUpdateCheck clears selfUpdatePromptShown when a new
    // check starts.
    if (build.versionStatus == 0 || build.displayVersion.isEmpty() || app.selfUpdatePromptShown)
        return;

    auto& presenter = MessagePresenter::get();
    if (updateAvailable)
    {
        // The check also reports its builds that are not newer: only the newer one is offered, and
        // none of them says that nothing newer exists.
        if (build.versionStatus != 1)
            return;

        // Set before asking, so later completions of the same check do not prompt again, whatever
        // the answer.
        app.selfUpdatePromptShown = true;
        // A "no" leaves everything as it is; the offer returns only with the next check.
        if (!presenter.askYesNo({MessagePresenter::Icon::Question, title, message, messageParent(app)}))
            return;

        if (onDisk)
            runOwnInstaller();
        else
            app.downloadInstaller(app.latestOwnBuild, app.ownInstallerFile);
    }
    else if (showErrors && message.isNotEmpty())
    {
        app.selfUpdatePromptShown = true;
        presenter.showNotice({MessagePresenter::Icon::Info, title, message, messageParent(app)});
    }
}

void SelfUpdate::showExpiredDialog()
{
    // The download folder is looked up more than once on the way (the dialog itself is not modal).
    const pz::Platform::FactsSnapshot folders;
    const bool onDisk = installerOnDisk();

    // Before the program's own check has completed there is nothing to update to.
    if (!onDisk && app.latestOwnBuild.clientId != ClientId::Stowport)
        return;

    // The dialog is shown once, until updateFailed clears this flag.
    if (app.buildExpiredHandled)
        return;

    // At start the flag is not yet set for this run, so the stored bit decides; initialise calls
    // here when that bit is set.
    if (!app.buildExpired)
    {
        auto* settings = app.appSettings != nullptr ? app.appSettings->getUserSettings() : nullptr;
        if (settings == nullptr || (settings->getIntValue("VersionData", 0) & expiredBit) == 0)
            return;
    }

    // Marked before the dialog opens, so initialise skips its own update check and repeated
    // completions do not open more dialogs.
    app.buildExpiredHandled = true;

    const auto prompt = onDisk ? "Install the latest version now?" : "Download the latest version now?";
    const auto message = "This version of " + app.getApplicationName() +
                         " has expired. You must update the application to continue using it.\n\n" + prompt;

    // Only the update and exit buttons are offered, with no cancel, no title and no help command.
    pz::Features::ButtonBarOptions options;
    options.buttons = DialogResult::Ok | DialogResult::Custom1;
    options.helpCommandId = -1;
    options.showTitle = false;
    options.noCancel = true;
    options.stacked = false;

    auto view = std::make_shared<pz::Features::ViewWithButtonBar>(
        options, std::make_unique<pz::Features::PlixDialog::DialogContentView>(message), nullptr,
        juce::String());
    view->setButtonTitle(DialogResult::Ok, onDisk ? "Update" : "Download", {});
    view->setButtonTitle(DialogResult::Custom1, "Exit", {});
    // Gives the Exit button Custom1 as its exit code; any result other than Ok makes the callback
    // below ask to quit.
    for (const auto& button : view->getButtonBar().getBarButtons())
        if (button->result == DialogResult::Custom1)
            button->exitCode = DialogResult::Custom1;

    // A weak copy: after close the lock succeeds but reads false, and after destruction the lock
    // fails, so `this` is never touched.
    std::weak_ptr<bool> living = alive;
    pz::View::Dialog::showModalAsync(messageParent(app), "Update Required", view, false, nullptr,
                                     [this, living, onDisk](int result)
                                     {
                                         const auto token = living.lock();
                                         if (token == nullptr || !*token)
                                             return;

                                         // The choice between install and download is the one that
                                         // held when the dialog opened.
                                         dialog = nullptr;
                                         if (result != DialogResult::Ok)
                                             app.systemRequestedQuit();
                                         else if (onDisk)
                                             runOwnInstaller();
                                         else
                                             app.downloadInstaller(app.latestOwnBuild, app.ownInstallerFile);
                                     });

    // Looked up after showModalAsync has placed the view in its window; close uses it to dismiss
    // that window.
    dialog = view->findParentComponentOfClass<juce::DialogWindow>();
}

void SelfUpdate::runOwnInstaller()
{
    // A start that fails sends an expired build back to its dialog through updateFailed.
    if (!app.runInstaller(app.ownInstallerFile, ClientId::None))
        updateFailed();
}

void SelfUpdate::updateFailed()
{
    // A build that has not expired ignores the failure; an expired one clears its once-flag so the
    // dialog can show again.
    if (!app.buildExpired)
        return;

    app.buildExpiredHandled = false;
    showExpiredDialog();
}

void SelfUpdate::close()
{
    *alive = false;
    // Dismissing with Cancel after alive is cleared means the dialog's callback returns at once.
    if (auto* open = dialog.getComponent())
        open->exitModalState(DialogResult::Cancel);
    dialog = nullptr;
}

} // namespace pz::App
