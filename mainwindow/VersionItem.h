#pragma once

#include "app/JuceIncludes.h"
#include "features/update/ClientBuildCache.h"
#include "features/update/UpdateManager.h"
#include "mainwindow/MultiButton.h"
#include "view/PlixComponentT.h"
#include "view/components/Button.h"
#include "view/components/DrawableImage.h"
#include "view/utils/MouseListener.h"

#include <cstdint>

/** One row of the builds list: a build of the selected product (or one of its add-ons) with its
    icon, name, version, size and installation state, and the button that downloads, cancels,
    runs the installer or waits in the download queue. The downloads, the queue and the installer
    launches are the application's; the row asks for them and shows their state.

    Message thread only. The children are public so that the views around the row and the tests can
    read what it shows. */
class VersionItem : public pz::View::PlixComponentT<juce::Component>,
                    public pz::View::Utils::MouseListener,
                    public juce::SettableTooltipClient
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;
    using ClientId = pz::Features::UpdateManager::ClientId;
    using InstallationState = ClientBuildCache::InstallationState;

    enum ButtonStatus : int
    {
        Download = 0,
        CancelDownload = 1,
        RunInstaller = 2,
        Waiting = 3
    };

    explicit VersionItem(BuildInfo const& build);
    ~VersionItem() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void setTooltip(juce::String const& text) override;
    void onMouseListenerMouseEnter() override;
    void onMouseListenerMouseExit() override;

    /** Reads the installed version and the installer file again and shows what follows from them. */
    void refreshVersionStatus();
    /** Texts, tooltips, the installed line and the status icon from the build and its state. */
    void updateLabelText();

    void setButtonStatus(ButtonStatus status);

    /** Works out where this build's installer is downloaded to, and whether a complete one is there
        to run without downloading: a file directly in the download folder, of the size the
        catalogue gives (a build without a size is always downloaded). */
    bool installerExists();

    void beginInstallation();
    void cancelDownloadInternal();
    void showKebabPopupMenu();

    /** The row menu as it stands now; its result goes to handleMenuResult. */
    juce::PopupMenu createKebabMenu();
    void handleMenuResult(int result);

    // The application's reports of the download of this row's build; other builds are ignored.
    void onDownloadStarted(juce::Uuid const& id);
    void onDownloadProgress(juce::Uuid const& id, float fraction);
    void onDownloadEnded(juce::Uuid const& id, bool cancelled);

    /** A size that is no size at all (negative, or beyond any installer) shows nothing. */
    static constexpr std::int64_t largestShownSize = std::int64_t(1) << 40;

    /** "N MB", or nothing for a size that is not shown. */
    static juce::String sizeText(std::int64_t bytes);
    /** "Released 5 Mar 2024", in local time. */
    static juce::String releaseText(juce::Time date);

    BuildInfo buildInfo;
    MultiButton actionButton;
    pz::View::Components::Button kebabButton;
    pz::View::Components::DrawableImage productIcon;
    pz::View::Components::DrawableImage statusIcon;
    juce::Label nameLabel;
    juce::Label installedVersionLabel;
    juce::Label versionLabel;
    juce::Label sizeLabel;
    juce::Label upToDateLabel;
    juce::File installerFile;
    juce::URL downloadUrl;
    float progress = 0.0f;
    bool hasReleaseDate = false;
    bool olderVersionInstalled = false;
    bool showStatusIcon = false;
    InstallationState installationState = ClientBuildCache::NotInstalled;

    static constexpr juce::uint32 upToDateArgb = 0xff35e081;
    static constexpr juce::uint32 updateAvailableArgb = 0xffffd618;

private:
    /** updateLabelText with the installed version already read (reading it is a file read). */
    void updateLabelText(juce::String const& installed);
    ClientId nameClientId() const;
    /** After a download ended: the file it wrote is there, of the catalogue's size if it gives one. */
    bool downloadedInstallerThere();
    bool isQueued() const;
    void leaveQueue();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VersionItem)
};
