#pragma once

#include "app/CommandLine.h"
#include "app/DownloadCoordinator.h"
#include "app/InstallWatch.h"
#include "app/JuceIncludes.h"
#include "app/MessagePresenter.h"
#include "app/SelfUpdate.h"
#include "app/UpdateCheckChain.h"
#include "app/Workers.h"
#include "features/account/SignInManager.h"
#include "features/update/ClientBuildCache.h"
#include "features/update/UpdateManager.h"
#include "mainwindow/MainView.h"
#include "platform/DisplayLoss.h"
#include "platform/InstallerProcess.h"
#include "platform/QuitSignals.h"
#include "tnapi/ApiClient.h"
#include "tnapi/ITNAPIProgressListener.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pz::Settings
{
class AppSettings;
}

class MainWindow;

/** The one application object: owns the window, the build cache and the download queue, listens
    to the web API client and the update service, and runs the program's timers.

    It keeps its members and its operations; the work of three of its concerns is done by helpers
    of its own: the chain of update checks (UpdateCheckChain), the downloads (DownloadCoordinator)
    and the installer launches with the install watch (InstallWatch). Work that can block runs as
    jobs of the object's workers, which `shutdown` drains before the settings store and the
    message manager go. */
class StowportApplication : public juce::JUCEApplication,
                            public pz::TNAPI::ApiClient::ITNAPILoginStateListener,
                            public pz::Features::UpdateManager::UpdateManagerListener,
                            public pz::TNAPI::ITNAPIProgressListener,
                            public juce::MultiTimer
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    /** Model listener: the views that follow the selected product's builds. */
    class AppListener
    {
    public:
        virtual ~AppListener() = default;
        virtual void OnModelChanged(ClientId clientId, std::vector<BuildInfo> const& builds) = 0;
        virtual void OnFileWatcherUpdate() = 0;
    };

    StowportApplication();
    ~StowportApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    /** Where the shell starts the program: the display and the per-user instance lock are checked
        here, before initialise, so a start that cannot go on leaves nothing behind. */
    bool initialiseApp() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    /** The desktop asks the program to end (a signal: logout, a closed session, Ctrl+C): it quits
        as a close request does, but without the question about a running download, which nobody
        is there to answer; the download is cancelled. */
    void quitWithoutAsking();
    /** The connection to the X server is gone (it ended or crashed): nothing can be drawn or asked
        any more, and the process ends as soon as this returns. The run ends as a request to end it
        does, as far as that needs no display: the download is cancelled and its partial file
        removed, and what the shutdown saves is saved, with the end marked as a clean one. */
    void displayLost();

    void timerCallback(int timerID) override;

    void DoUserLogin(int) override;
    void OnUserAttemptedAuthorization(int result, int loginRequest) override;
    void OnUserLogin(std::string const& userName, std::string const& password,
                     std::string const& userId) override;
    void OnAcquireRefreshToken(std::string const& token) override;
    void OnAcquireAccessToken(std::string const& token) override;
    void OnSignOut() override;

    bool UpdateItemData(pz::Features::UpdateManager::DownloadableItemData& item, bool showErrors) override;
    bool CheckBuildExpiration() override;
    void OnUpdateCheckCompleted(BuildInfo const& build, bool updateAvailable, bool showErrors) override;
    void OnAllUpdateChecksComplete(ClientId clientId, std::vector<BuildInfo> const& builds) override;

    void XferBegin(juce::Uuid const& id, pz::TNAPI::XferType type,
                   pz::TNAPI::XferDirection direction) override;
    void XferProgress(juce::Uuid const& id, juce::File const& file, pz::TNAPI::XferType type,
                      pz::TNAPI::XferDirection direction, float progress, bool& cancel) override;
    void XferEnd(juce::Uuid const& id, pz::TNAPI::XferType type, pz::TNAPI::XferDirection direction,
                 bool cancelled, pz::TNAPI::WebApiResult result) override;
    void XferRetry(juce::Uuid const& id, juce::File const& file, pz::TNAPI::XferType type,
                   pz::TNAPI::XferDirection direction, bool& cancel) override;

    // Selected product and model.
    static StowportApplication* getApp();
    /** The display name of a catalogue product; empty for ids without one. Views call it without an
        application object at hand. */
    static juce::String getProductName(int id);
    void setClientId(ClientId id);
    void updateModel(ClientId id);
    /** A copy of the build cache, for the views (message thread). */
    ClientBuildCache getBuildCache() const;

    // Command line.
    void parseCommandLine(const juce::String& text);
    bool hasCommandLineArg(std::string key) const;
    std::string getCommandLineArg(std::string key) const;

    // Update checks and the sign-in callbacks' follow-ups.
    void doUpdateCheck(ClientId id, bool showSpinner);
    /** Probes the web root; blocks. True when the caller may go on: only the probe that finds the
        internet gone answers false. */
    bool doInternetCheck();
    /** True when the web API client holds a sign-in; any thread (its view update is posted). */
    bool doLoginCheck();
    /** Empties the build cache, marks every product's check pending and checks the program itself. */
    void resetUpdateChecks();
    void onUpdateChecksComplete(ClientId selected);

    // Downloads, installer launch and install watch.
    void downloadInstaller(BuildInfo const& build, juce::File const& target);
    /** Starts the download, or puts it at the front of the queue while another one runs, so that
        the download queued last is the next to start. */
    void queueDownload(BuildInfo const& build, juce::File const& target);
    void cancelDownload();
    juce::File getInstallerDownloadFolder() const;
    juce::File getDerivedInstallerFile() const;
    bool runInstaller(juce::File const& installer, ClientId client);
    void runInstallerAfterDownloadCompletion(juce::Uuid id, juce::File installer);
    bool startClientInstall(juce::File const& installer, ClientId client,
                            ClientBuildCache::InstallationState state);
    ClientBuildCache::InstallationState getInstallationState(ClientId id) const;

    // Self-update and build expiry.
    void handleStowportUpdateCheck(BuildInfo const& build, bool updateAvailable, bool showErrors);
    void handleBuildExpired();
    /** The program's own installer was not downloaded whole, or could not be started. */
    void selfUpdateFailed();

    /** The version the program runs as (its one version text); tests set another before
        initialise. Read by the update checks' workers. */
    juce::String runningVersion;

    /** What stops the message loop; tests replace it so that their own loop keeps running. */
    std::function<void()> quitHandler = [] { juce::JUCEApplicationBase::quit(); };

    /** The main window's content, as the application sees it (or the stand-in a test installed). */
    MainView* getMainView();

    /** A test's stand-in for the main window's content; not owned. */
    MainView* viewOverride = nullptr;

    /** The install-watch timer of a product (see TimerIds). */
    static int installWatchTimerId(ClientId id);

    /** A notice attached to the main window's content; without icon unless one is given. */
    void showNotice(juce::String const& title, juce::String const& text,
                    pz::App::MessagePresenter::Icon icon = pz::App::MessagePresenter::Icon::None);

    /** The installers started, each collected when it ends (never through a shell). */
    pz::Platform::InstallerProcess installerProcess;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<pz::Features::Account::SignInManager> signInManager;
    bool buildExpiredHandled = false;
    pz::Settings::AppSettings* appSettings = nullptr;
    ClientId clientId = ClientId::None;
    bool showAddOns = true;
    bool showBeta = false;
    bool showEA = false;
    juce::String commandLine;
    std::map<std::string, std::string> commandLineArgs;
    std::map<ClientId, bool> clientChecksStarted{{ClientId::Pennic, false}};
    ClientBuildCache buildCache;
    juce::ListenerList<AppListener> appListeners;
    std::atomic<bool> internetReachable{true}; // also read and cleared by the checking jobs
    std::atomic<bool> loggedIn{false};         // written by the checking jobs
    BuildInfo currentDownload;
    bool buildExpired = false;
    bool selfUpdatePromptShown = false;
    BuildInfo latestOwnBuild;
    juce::File ownInstallerFile;
    std::map<ClientId, ClientBuildCache::InstallationState> pendingInstalls;
    std::deque<std::pair<BuildInfo, juce::File>> downloadQueue;
    std::shared_ptr<pz::TNAPI::ApiClient::AutoBroadcastXferScope> xferScope;
    std::vector<ClientId> clientOrder;

private:
    void storeRefreshToken(std::string const& token);
    /** Writes the selected product, the add-ons switch and the window's place (shutdown's step). */
    void saveRunState();

    // Declared before the helpers that use it; drained by shutdown (and the destructor) before
    // anything else goes.
    pz::App::Workers workers;
    pz::App::UpdateCheckChain checks{*this, workers};
    pz::App::DownloadCoordinator downloads{*this, checks};
    pz::App::InstallWatch installs{*this, workers};
    pz::App::SelfUpdate selfUpdate{*this};
    bool initialised = false;
    bool quitQuestionOpen = false; // the "Download In Progress" question of a quit request is open
    std::unique_ptr<pz::Platform::QuitSignals> quitSignals;
    std::unique_ptr<pz::Platform::DisplayLoss> displayLoss;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StowportApplication)
};
