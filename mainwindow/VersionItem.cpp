/*
 * Builds, shows and drives one row of the builds list. The constructor resolves the build's
 * product and sets up the children, then calls refreshVersionStatus. That call compares the
 * installed version with the build's, picks a ButtonStatus, fills the texts through
 * updateLabelText and lays the row out. Button clicks lead to beginInstallation, leaveQueue or the
 * application's cancel, and the application's download reports move the row between statuses.
 * installerFile is state shared across the row: installerExists recomputes it, and the queue
 * lookups, the menu and the end-of-download check all match on it.
 */
#include "mainwindow/VersionItem.h"

#include "app/InstallerFiles.h"
#include "app/MessagePresenter.h"
#include "app/StowportApplication.h"
#include "mainwindow/BuildIcons.h"
#include "tnapi/ApiClient.h"

#include <algorithm>

namespace
{
using pz::Features::UpdateManager;
using UpdateType = UpdateManager::UpdateType;

// Item ids for createKebabMenu and handleMenuResult; both are non-zero, since a JUCE popup menu
// reports 0 when it is dismissed without a choice.
constexpr int menuReinstall = 3;
constexpr int menuShowLocation = 2;

bool isAddOn(const UpdateManager::BuildInfo& build)
{
    return build.updateType == UpdateType::AddOns;
}

// Only NotInstalled reads "Install"; OlderInstalled, SameInstalled and NewerInstalled all read
// "Update".
juce::String installOrUpdate(ClientBuildCache::InstallationState state)
{
    return state == ClientBuildCache::NotInstalled ? "Install" : "Update";
}

// The labels let clicks through, so presses over the texts reach the row beneath them.
void setUpLabel(juce::Label& label)
{
    label.setJustificationType(juce::Justification::left);
    label.setInterceptsMouseClicks(false, false);
}
} // namespace

VersionItem::VersionItem(BuildInfo const& build)
    : pz::View::Utils::MouseListener(*this, false), buildInfo(build), downloadUrl(build.downloadUrl)
{
    // An add-on row stands for the add-on's own product: its name, icon colour and installed version.
    if (isAddOn(buildInfo) && buildInfo.itemKey.isNotEmpty())
        buildInfo.clientId = UpdateManager::getClientIdForKey(buildInfo.itemKey);

    // For an add-on the icon takes the tint of the add-on's client id, which was set just above
    // from its item key.
    const auto icon = BuildIcons::productIcon(buildInfo.clientId, isAddOn(buildInfo));
    productIcon.drawable = isAddOn(buildInfo)
                               ? BuildIcons::copyOf(icon, BuildIcons::addOnTint(buildInfo.clientId))
                               : BuildIcons::copyOf(icon);
    productIcon.placement = juce::RectanglePlacement::centred;
    addAndMakeVisible(productIcon);

    statusIcon.placement = juce::RectanglePlacement::centred;

    // The texts come with the state, from refreshVersionStatus below.
    hasReleaseDate = buildInfo.releaseDate.toMilliseconds() > 0;

    upToDateLabel.setText("Up To Date", juce::dontSendNotification);
    upToDateLabel.setJustificationType(juce::Justification::centred);
    upToDateLabel.setColour(juce::Label::textColourId, juce::Colour(upToDateArgb));
    upToDateLabel.setInterceptsMouseClicks(false, false);
    // Starts hidden; setButtonStatus shows it in the action button's place when this build, or a
    // newer one, is installed.
    addChildComponent(upToDateLabel);

    for (auto* label : {&nameLabel, &versionLabel, &installedVersionLabel, &sizeLabel})
        setUpLabel(*label);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(versionLabel);
    // Both start hidden; updateLabelText shows them only for an older installed version or a size
    // that is shown.
    addChildComponent(installedVersionLabel);
    addChildComponent(sizeLabel);

    // Runs before actionButton and statusIcon are added: it already sets their visibility,
    // tooltips and click handlers, and its resized call places them.
    refreshVersionStatus();

    addChildComponent(actionButton);
    addChildComponent(statusIcon);

    kebabButton.SetImage(std::shared_ptr<juce::Drawable>(BuildIcons::copyOf(BuildIcons::kebabIcon())));
    kebabButton.onClick = [this] { showKebabPopupMenu(); };
    addAndMakeVisible(kebabButton);

    setVisible(true);
}

VersionItem::~VersionItem() = default;

// --- display ---------------------------------------------------------------------------------------

void VersionItem::refreshVersionStatus()
{
    // Read afresh on each refresh, so an install that finished since shows on the next call.
    const auto installed = UpdateManager::getInstalledProductVersion(buildInfo.clientId);
    installationState = ClientBuildCache::compareInstalled(installed, buildInfo.version);

    // Precedence: a download in progress wins, then the same version installed, then an installer
    // on disk, then a queued download, else Download. SameInstalled maps to RunInstaller, which
    // setButtonStatus turns into the "Up To Date" label. installerExists runs before isQueued in
    // this chain, and isQueued needs that because it matches on the installerFile just set.
    auto status = Download;
    if (progress > 0.0f)
        status = CancelDownload;
    else if (installationState == ClientBuildCache::SameInstalled)
        status = RunInstaller;
    else if (installerExists())
        status = RunInstaller;
    else if (isQueued())
        status = Waiting;

    setButtonStatus(status);
    updateLabelText(installed);
    // Laid out again because olderVersionInstalled, set in updateLabelText, decides whether the
    // name shares its height with the installed line.
    resized();
}

VersionItem::ClientId VersionItem::nameClientId() const
{
    return isAddOn(buildInfo) ? UpdateManager::getClientIdForKey(buildInfo.itemKey) : buildInfo.clientId;
}

// Whole mebibytes, truncated: 157286400 bytes gives "150 MB" and 1572864 gives "1 MB". Zero,
// negative and sizes above 2^40 give an empty text, which hides sizeLabel.
juce::String VersionItem::sizeText(std::int64_t bytes)
{
    if (bytes <= 0 || bytes > largestShownSize)
        return {};

    return juce::String(bytes / 1048576) + " MB";
}

juce::String VersionItem::releaseText(juce::Time date)
{
    // The short month name goes through juce::translate; the day and year are unpadded numbers.
    return "Released " + juce::String(date.getDayOfMonth()) + " " +
           juce::translate(juce::Time::getMonthName(date.getMonth(), true)) + " " +
           juce::String(date.getYear());
}

void VersionItem::updateLabelText()
{
    updateLabelText(UpdateManager::getInstalledProductVersion(buildInfo.clientId));
}

void VersionItem::updateLabelText(juce::String const& installed)
{
    // Without a product name known to the application, the build's displayVersion stands in for
    // it.
    auto name = StowportApplication::getProductName(nameClientId());
    if (name.isEmpty())
        name = buildInfo.displayVersion;

    const auto size = sizeText(buildInfo.downloadSize);
    sizeLabel.setText(size, juce::dontSendNotification);
    sizeLabel.setVisible(size.isNotEmpty());
    sizeLabel.setTooltip("File download size");

    // A plain comparison of the texts, on purpose: it decides only whether the line is shown.
    olderVersionInstalled = installed.isNotEmpty() && installed.compare(buildInfo.version) < 0;
    if (olderVersionInstalled)
    {
        installedVersionLabel.setText(installed, juce::dontSendNotification);
        installedVersionLabel.setAlpha(0.7f);
        installedVersionLabel.setTooltip("Installed Version");
    }
    installedVersionLabel.setVisible(olderVersionInstalled);

    versionLabel.setText(buildInfo.version, juce::dontSendNotification);
    nameLabel.setText(name, juce::dontSendNotification);

    // OlderInstalled gets the yellow update icon; SameInstalled and NewerInstalled get the green
    // installed icon; any other state hides it. showStatusIcon is kept because setButtonStatus and
    // onDownloadEnded restore the icon's visibility from it.
    switch (installationState)
    {
    case ClientBuildCache::OlderInstalled:
        setTooltip("Update Available");
        showStatusIcon = true;
        statusIcon.drawable =
            BuildIcons::copyOf(BuildIcons::updateAvailableIcon(), juce::Colour(updateAvailableArgb));
        break;

    case ClientBuildCache::SameInstalled:
    case ClientBuildCache::NewerInstalled:
        setTooltip("Latest Product Installed");
        showStatusIcon = true;
        statusIcon.drawable = BuildIcons::copyOf(BuildIcons::installedIcon(), juce::Colour(upToDateArgb));
        break;

    case ClientBuildCache::NotInstalled:
    default:
        setTooltip("Not Installed");
        showStatusIcon = false;
        break;
    }
    statusIcon.setVisible(showStatusIcon);
    statusIcon.repaint();

    if (hasReleaseDate)
        versionLabel.setTooltip(releaseText(buildInfo.releaseDate));

    repaint();
}

void VersionItem::setTooltip(juce::String const& text)
{
    juce::SettableTooltipClient::setTooltip(text);
}

// Repaints on entering and leaving so paint's hover shade follows the pointer.
void VersionItem::onMouseListenerMouseEnter()
{
    repaint();
}

void VersionItem::onMouseListenerMouseExit()
{
    repaint();
}

void VersionItem::paint(juce::Graphics& g)
{
    // White at alpha 0x13 while the pointer is over the row or any child, 0x0d otherwise, as a
    // rounded rectangle of radius 4.
    g.setColour(juce::Colours::white.withAlpha(
        static_cast<juce::uint8>(juce::Component::isMouseOver(true) ? 0x13 : 0x0d)));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);

    // The download fraction reaches the button only here; onDownloadProgress stores it and
    // repaints the row, and the button repaints only on a change.
    if (actionButton.progress != progress)
    {
        actionButton.progress = progress;
        actionButton.repaint();
    }
}

void VersionItem::resized()
{
    using juce::jmax;
    using juce::jmin;

    // Inside an 8-pixel margin, from the right: kebab, status icon, action button; from the left:
    // icon, name, version, size. For 400 by 40: w 384, h 24, kebab at x 368, status icon at 351,
    // action button at 275 width 72, icon at 8 width 28, name at 44 width 190, version at 234
    // width 20, size at 254 width 21.
    auto w = jmax(0, getWidth() - 16);
    const auto h = jmax(0, getHeight() - 16);

    // The buttons sit in a band 24 high, centred on the inner area.
    const auto q = (h - 24) / 2;
    // For a height of 56: h is 40, q is 8, and the band is at y 16 with height 24.
    const auto bandTop = 8 + q;
    const auto bandHeight = jmax(0, h - 2 * q);

    const auto k = jmin(w, 24);
    kebabButton.setBounds(8 + w - k, bandTop, k, bandHeight);
    w -= k;
    // A 4-pixel gap, never more than what is left, so w never goes below zero.
    w -= jmin(w, 4);

    // The status icon keeps its place while hidden, so the buttons never move.
    const auto s = jmin(w, 13);
    statusIcon.setBounds(8 + w - s, bandTop, s, bandHeight);
    w -= s;
    w -= jmin(w, 4);

    const auto a = jmin(w, 72);
    actionButton.setBounds(8 + w - a, bandTop, a, bandHeight);
    // Shares the button's bounds, so the label and the button show in the same spot.
    upToDateLabel.setBounds(actionButton.getBounds());
    w -= a;

    const auto p = jmin(w, 28);
    productIcon.setBounds(8, 8, p, h);
    w -= p;

    const auto g = jmin(w, 8);
    w -= g;
    const auto x0 = 8 + p + g;

    // The name column is 190 wide, or half the remaining width when that is more, capped at what
    // is left.
    const auto t = jmin(w, jmax(190, w / 2));
    if (olderVersionInstalled)
    {
        const auto top = h / 2;
        const auto gap = jmin(h - top, 2);
        nameLabel.setBounds(x0, 8, t, top);
        installedVersionLabel.setBounds(x0, 8 + top + gap, t, h - top - gap);
    }
    else
    {
        nameLabel.setBounds(x0, 8, t, h);
    }
    w -= t;

    // The rest is split evenly, and the size label takes the odd pixel.
    const auto v = w / 2;
    versionLabel.setBounds(x0 + t, 8, v, h);
    sizeLabel.setBounds(x0 + t + v, 8, w - v, h);
}

// --- actions ---------------------------------------------------------------------------------------

void VersionItem::setButtonStatus(ButtonStatus status)
{
    // A value outside the enum hides both the button and the "Up To Date" label.
    if (status > Waiting || status < Download)
    {
        actionButton.setVisible(false);
        upToDateLabel.setVisible(false);
        statusIcon.setVisible(showStatusIcon);
        return;
    }

    // CancelDownload and Waiting still show the button, so a running or queued download stays
    // controllable even for an installed build.
    const bool installedAlready = installationState == ClientBuildCache::SameInstalled ||
                                  installationState == ClientBuildCache::NewerInstalled;
    if ((status == Download || status == RunInstaller) && installedAlready)
    {
        actionButton.setVisible(false);
        upToDateLabel.setVisible(true);
        statusIcon.setVisible(showStatusIcon);
        return;
    }

    switch (status)
    {
    case Download:
    case RunInstaller:
        // The tooltip says "Run Installer" when the file is there and "Download And Install" or
        // "Download And Update" otherwise; the button text is only "Install" or "Update".
        actionButton.setTooltip(status == RunInstaller
                                    ? juce::String("Run Installer")
                                    : "Download And " + installOrUpdate(installationState));
        actionButton.setButtonText(installOrUpdate(installationState));
        actionButton.showImage = false;
        actionButton.onClick = [this] { beginInstallation(); };
        break;

    case CancelDownload:
        actionButton.setTooltip("Cancel Download");
        actionButton.setButtonText({});
        // Kept once assigned: progress reports set this status many times a second.
        if (actionButton.getImage() == nullptr)
        {
            const auto icon = BuildIcons::cancelIcon();
            actionButton.SetImage(icon.data, icon.size);
        }
        actionButton.showImage = true;
        actionButton.onClick = [this] { cancelDownloadInternal(); };
        break;

    case Waiting:
        actionButton.setTooltip("Waiting to Download");
        actionButton.setButtonText("Waiting...");
        actionButton.showImage = false;
        actionButton.onClick = [this]
        {
            // A second click takes the build out of the queue again.
            leaveQueue();
            // Once out of the queue, the button falls back to RunInstaller if a complete installer
            // is on disk, otherwise to Download.
            setButtonStatus(installerExists() ? RunInstaller : Download);
        };
        break;
    }

    actionButton.setVisible(true);
    upToDateLabel.setVisible(false);
    actionButton.repaint();
    statusIcon.setVisible(showStatusIcon);
}

bool VersionItem::installerExists()
{
    // Without the application there is no download folder; clearing installerFile makes the queue
    // lookups and the menu find nothing.
    auto* app = StowportApplication::getApp();
    if (app == nullptr)
    {
        installerFile = juce::File();
        return false;
    }

    const auto folder = app->getInstallerDownloadFolder();
    // Set even when the checks below fail, since beginInstallation downloads to this file.
    installerFile = pz::App::InstallerFiles::fileInFolder(folder, downloadUrl);

    // Only a complete download of this build is offered to run: a file (not a folder) directly in
    // the download folder, of the size the catalogue gives. Without a size, a file of that name may
    // be an older build's, so the build is downloaded again.
    return pz::App::InstallerFiles::isInstallerInFolder(installerFile, folder) &&
           pz::App::InstallerFiles::isReusableInstaller(installerFile, buildInfo.downloadSize);
}

bool VersionItem::downloadedInstallerThere()
{
    // Called for its effect on installerFile. The check that follows uses isInstallerOnDisk, which
    // the header says also accepts a file when the catalogue gives no size.
    installerExists();
    auto* app = StowportApplication::getApp();
    return app != nullptr &&
           pz::App::InstallerFiles::isInstallerInFolder(installerFile, app->getInstallerDownloadFolder()) &&
           pz::App::InstallerFiles::isInstallerOnDisk(installerFile, buildInfo.downloadSize);
}

bool VersionItem::isQueued() const
{
    auto* app = StowportApplication::getApp();
    // Compares each queue entry's file with installerFile, ignoring case; an empty path matches
    // nothing.
    if (app == nullptr || installerFile.getFullPathName().isEmpty())
        return false;

    const auto path = installerFile.getFullPathName();
    return std::any_of(app->downloadQueue.begin(), app->downloadQueue.end(),
                       [&path](const auto& entry)
                       { return entry.second.getFullPathName().equalsIgnoreCase(path); });
}

void VersionItem::leaveQueue()
{
    auto* app = StowportApplication::getApp();
    if (app == nullptr || installerFile.getFullPathName().isEmpty())
        return;

    const auto path = installerFile.getFullPathName();
    auto& queue = app->downloadQueue;
    // Removes every entry for this file, not only the first.
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&path](const auto& entry)
                               { return entry.second.getFullPathName().equalsIgnoreCase(path); }),
                queue.end());
}

void VersionItem::beginInstallation()
{
    auto* app = StowportApplication::getApp();
    if (app == nullptr)
        return;

    // A complete installer on disk is run at once, with no download.
    if (installerExists())
    {
        app->startClientInstall(installerFile, buildInfo.clientId, installationState);
        return;
    }

    // No usable name in the build's address: there is nothing to download to.
    if (installerFile.getFullPathName().isEmpty())
        return;

    // When the API client reports no transfer active, the download starts straight away.
    if (!pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
    {
        app->downloadInstaller(buildInfo, installerFile);

        // The application queues a download whose predecessor is still being checked.
        if (isQueued())
            setButtonStatus(Waiting);
        return;
    }

    // Copied before the modal question, which may outlive the row.
    const auto build = buildInfo;
    const auto target = installerFile;
    const juce::Component::SafePointer<VersionItem> alive(this);

    // The question runs a modal loop: the list may be rebuilt, and this row deleted, meanwhile.
    const bool yes = pz::App::MessagePresenter::get().askYesNo(
        {pz::App::MessagePresenter::Icon::Warning, "Download In Progress",
         "Another item is currently being downloaded. Automatically download this item afterward?", nullptr});

    // A row that left the list meanwhile stands for nothing on screen any more: it does nothing.
    if (!yes || alive == nullptr || alive->getParentComponent() == nullptr)
        return;

    // The application is looked up again after the modal loop rather than reusing app.
    if (auto* stillThere = StowportApplication::getApp())
    {
        stillThere->queueDownload(build, target);
        setButtonStatus(Waiting);
    }
}

void VersionItem::cancelDownloadInternal()
{
    // No build is named: the application cancels its current download. The button offers this only
    // while this row's build reports progress.
    if (auto* app = StowportApplication::getApp())
        app->cancelDownload();
}

juce::PopupMenu VersionItem::createKebabMenu()
{
    // Also refreshes installerFile, which handleMenuResult reveals.
    const bool onDisk = installerExists();
    juce::String first;
    // "Reinstall" when the same version is installed, "Install" or "Update" with an installer on
    // disk, else "Download And ..."; all lead to beginInstallation.
    if (installationState == ClientBuildCache::SameInstalled)
        first = "Reinstall";
    else if (onDisk)
        first = installOrUpdate(installationState);
    else
        first = "Download And " + installOrUpdate(installationState);

    juce::PopupMenu menu;
    menu.addItem(menuReinstall, first, true);
    // Enabled only when a complete installer is on disk.
    menu.addItem(menuShowLocation, "Show Installer Location", onDisk);
    return menu;
}

void VersionItem::showKebabPopupMenu()
{
    const juce::Component::SafePointer<VersionItem> alive(this);
    createKebabMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&kebabButton),
                                    [alive](int result)
                                    {
                                        // The list may have been rebuilt while the menu was open.
                                        if (auto* row = alive.getComponent())
                                            row->handleMenuResult(result);
                                    });
}

void VersionItem::handleMenuResult(int result)
{
    if (result == menuReinstall)
    {
        beginInstallation();
        return;
    }

    if (result != menuShowLocation)
        return;

    auto* app = StowportApplication::getApp();
    if (app == nullptr)
        return;

    const auto file = installerFile;
    // When the file is gone or is a folder, the download folder is revealed instead.
    if (file.getFullPathName().isEmpty() || !file.exists() || file.isDirectory())
        app->getInstallerDownloadFolder().revealToUser();
    else
        file.revealToUser();
}

void VersionItem::onDownloadStarted(juce::Uuid const& id)
{
    if (id != buildInfo.uuid)
        return;

    setButtonStatus(CancelDownload);
}

void VersionItem::onDownloadProgress(juce::Uuid const& id, float fraction)
{
    if (id != buildInfo.uuid)
        return;

    // Stored for paint, which hands it to the button.
    progress = fraction;
    repaint();
    setButtonStatus(CancelDownload);
}

void VersionItem::onDownloadEnded(juce::Uuid const& id, bool cancelled)
{
    if (id != buildInfo.uuid)
        return;

    // The end report carries the download's real outcome (a failed download arrives as
    // cancelled), so the row is reset whatever the internet does now.
    progress = 0.0f;
    // The button is reset here directly rather than waiting for the next paint.
    if (actionButton.progress != 0.0f)
    {
        actionButton.progress = 0.0f;
        actionButton.repaint();
    }

    auto* app = StowportApplication::getApp();
    // The download just written, whether or not the catalogue gives a size to check it by.
    const bool complete = !cancelled && downloadedInstallerThere();

    if (!complete)
    {
        // Whatever is left of it is no installer: it is never run, and the download is offered again.
        if (installerFile.getFullPathName().isNotEmpty() && app != nullptr &&
            pz::App::InstallerFiles::isInstallerInFolder(installerFile, app->getInstallerDownloadFolder()))
            installerFile.deleteFile();
        setButtonStatus(Download);
        return;
    }

    // On success the button and the label go, and the installer starts with the state found at the
    // last refresh.
    statusIcon.setVisible(showStatusIcon);
    actionButton.setVisible(false);
    upToDateLabel.setVisible(false);

    if (app != nullptr)
        app->startClientInstall(installerFile, buildInfo.clientId, installationState);
}
