#include "app/StowportApplication.h"

#include "app/AppSettings.h"
#include "app/DisplayCheck.h"
#include "app/InstallerFiles.h"
#include "app/InstanceLock.h"
#include "app/MessagePresenter.h"
#include "app/SharedConstants.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"
#include "platform/VariantChoice.h"
#include "platform/mac/MacInstaller.h"
#include "platform/windows/WindowsInstaller.h"
#include "tnapi/Networking.h"
#include "tnapi/SecretStore.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

using pz::App::MessagePresenter;
using pz::Features::UpdateManager;
using pz::TNAPI::ApiClient;

namespace
{
constexpr int watchIntervalMs = 5000;
constexpr int internetTimerId = 0;
constexpr int refreshTimerId = 2;
constexpr int ownInstallerPollMs = 150;

bool isSuccess(pz::TNAPI::WebApiResult result)
{
    return result == 0 || (result >= 200 && result <= 204);
}
} // namespace

StowportApplication::StowportApplication()
{
    buildCache.reset();
}

StowportApplication::~StowportApplication()
{
    shared->alive = false;
    xferScope.reset();
    downloadQueue.clear();
    appListeners.clear();

    ApiClient::instance().RemoveProgressListener(this);

    if (auto* service = UpdateManager::GetInstance())
        service->removeListener(this);
}

const juce::String StowportApplication::getApplicationName()
{
    return pz::App::applicationName;
}

const juce::String StowportApplication::getApplicationVersion()
{
    return pz::App::applicationVersion;
}

bool StowportApplication::moreThanOneInstanceAllowed()
{
    // The shell's own lock is one file for the whole machine, owned by whoever started first; the
    // program keeps one instance per user with a lock of its own instead (initialiseApp).
    return true;
}

void StowportApplication::anotherInstanceStarted(const juce::String&) {}

bool StowportApplication::initialiseApp()
{
    // Nothing of the program exists yet (no window, no worker, no settings store), and the window
    // system has not touched the display: it opens it on first use.
    if (const auto display = pz::App::DisplayCheck::probe(); display.failed())
    {
        std::fprintf(stderr, "%s\n", display.getErrorMessage().toRawUTF8());
        setApplicationReturnValue(1);
        return false;
    }

    // Another instance of this user runs: this start ends quietly, leaving that one as it is.
    if (!pz::App::InstanceLock::acquireForProcess())
        return false;

    // JUCEApplication's own step only sets up the macOS menu bar.
    return JUCEApplicationBase::initialiseApp();
}

void StowportApplication::initialise(const juce::String& text)
{
    // 1. Settings (creating the store removes "NormalExit").
    appSettings = pz::Settings::AppSettings::getOrCreate();
    if (appSettings == nullptr || appSettings->getUserSettings() == nullptr)
        return;

    initialised = true;
    auto& settings = *appSettings->getUserSettings();

    // 2.-3. Command line and the products that follow the program's own check.
    parseCommandLine(text);
    clientOrder.clear();
    clientChecksStarted.clear();
    for (auto id : pz::Platform::productOrder())
    {
        clientOrder.push_back(static_cast<ClientId>(id));
        // Each product that can get a tab has its catalogue fetched after the program's own.
        clientChecksStarted[static_cast<ClientId>(id)] = false;
    }

    // 4.-5. Web API client with the stored account.
    auto& api = ApiClient::instance();
    api.InitInstance();
    api.AddLoginStateListener(this);
    api.AddProgressListener(this);
    api.SetRefreshToken(pz::TNAPI::SecretStore(settings).loadRefreshToken());
    api.SetUserName(settings.getValue("UserName").toStdString());
    api.SetUserId(settings.getValue("UserId").toStdString());

    // 6. Selected product: stored value (with the retired ids mapped), unless the command line names one.
    auto selected =
        settings.getIntValue(pz::Settings::AppSettingKey::ClientId, pz::Platform::defaultClientId());
    if (selected == 4)
        selected = 1;
    else if (selected == 5)
        selected = 2;

    if (hasCommandLineArg("clientId"))
    {
        const auto requested = std::atoi(getCommandLineArg("clientId").c_str());
        if (static_cast<unsigned int>(requested) < 100u)
            selected = requested;
    }

    setClientId(static_cast<ClientId>(selected));

    // 7.-9. Window and display options.
    showAddOns = settings.getBoolValue(pz::Settings::AppSettingKey::ShowAddOns, true);
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
    showBeta = settings.getBoolValue(pz::Settings::AppSettingKey::ShowBeta, false);
    showEA = settings.getBoolValue(pz::Settings::AppSettingKey::ShowEA, false);

    // 10. Update service.
    if (auto* service = UpdateManager::GetInstance())
        service->addListener(this);

    // 11.-12. Expiry, then the program's own update check.
    if ((settings.getIntValue("VersionData", 0) & 0x10) != 0)
        handleBuildExpired();

    if (!buildExpiredHandled)
        doUpdateCheck(ClientId::Stowport, false);

    // 13. Periodic refresh of the installed states.
    startTimer(2, 5000);
}

void StowportApplication::systemRequestedQuit()
{
    if (ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
    {
        const bool quit = pz::App::MessagePresenter::get().askYesNo(
            {pz::App::MessagePresenter::Icon::Warning, "Download In Progress",
             "An item is currently being downloaded. Do you really want to quit Brevant Stowport?", nullptr});
        if (!quit)
            return;

        cancelDownload();
    }

    if (quitHandler)
        quitHandler();
}

void StowportApplication::shutdown()
{
    if (appSettings != nullptr && initialised)
    {
        if (auto* settings = appSettings->getUserSettings())
        {
            settings->setValue(pz::Settings::AppSettingKey::ClientId, static_cast<int>(clientId));
            settings->setValue(pz::Settings::AppSettingKey::ShowAddOns, showAddOns);
            appSettings->saveIfNeeded();

            // Written after the save on purpose: it reaches the file with the store's final save.
            if (mainWindow != nullptr)
                settings->setValue(pz::Settings::AppSettingKey::WindowState,
                                   mainWindow->getWindowStateAsString());
        }
    }

    // Results of checks, probes and sign-ins still under way are dropped from now on.
    shared->alive = false;
    for (int id = 0; id <= installWatchTimerId(ClientId::Corvel); ++id)
        stopTimer(id);

    signInManager.reset();
    ApiClient::instance().RemoveLoginStateListener(this);
    mainWindow.reset();
}

StowportApplication* StowportApplication::getApp()
{
    auto* application = dynamic_cast<juce::JUCEApplication*>(juce::JUCEApplicationBase::getInstance());
    return dynamic_cast<StowportApplication*>(application);
}

juce::String StowportApplication::getProductName(int id) const
{
    static const char* const names[] = {"Brevant by Tonmere",
                                        "Brevant Corvel",
                                        "Brevant Pennic",
                                        "Brevant Stowport",
                                        "",
                                        "",
                                        "Brevant Ostinel",
                                        "Brevant Thrumwell",
                                        "Brevant Kadrenne",
                                        "Theme Editor",
                                        "Local Help",
                                        "Brevant Pennic Local Help",
                                        "Brevant Corvel Local Help",
                                        "Wqd Local Help",
                                        "Sarquel QX-R Brevant",
                                        "Arnvik Velisto Trial",
                                        "Brevant Core Plugins",
                                        "Vantic Plugins",
                                        "Additional Trellane Modules"};

    if (id < 0 || id >= static_cast<int>(std::size(names)))
        return {};

    return names[id];
}

void StowportApplication::setClientId(ClientId id)
{
    clientId = id;

    auto& api = ApiClient::instance();

    // Product codes of the products that have one (0 to 3).
    static const char* const productCodes[] = {"KTMV100", "KVRL100", "KPNC100", "QDR100"};
    const auto index = static_cast<int>(id);
    const bool hasCode = index >= 0 && index < static_cast<int>(std::size(productCodes));
    const char* productCode = hasCode ? productCodes[index] : "";

    // Whatever product is shown, the program signs in as itself with its own credential.
    const auto endpoints = pz::App::Endpoints::current();
    api.SetClientId(pz::TNAPI::ClientIds::Stowport);
    api.SetProductCode(productCode);
    api.SetClientSecret((api.useTestApi ? endpoints.testClientSecret : endpoints.clientSecret).toStdString());

    updateModel(id);
}

void StowportApplication::updateModel(ClientId id)
{
    post(
        [](StowportApplication& self)
        {
            if (auto* view = self.getMainView())
                view->showActivitySpinner(false);
        });

    // Add-ons follow their product's builds; the combined list is rebuilt on every update.
    const std::vector<BuildInfo>* list = &buildCache.getBuilds(id);
    const auto slot = static_cast<int>(id);
    if (showAddOns && slot >= 0 && slot <= 2)
    {
        auto& combined = buildCache.clientBuildsWithAddOns[static_cast<std::size_t>(slot)];
        combined = *list;
        const auto& addOns = buildCache.getAddOnBuilds(id);
        combined.insert(combined.end(), addOns.begin(), addOns.end());
        list = &combined;
    }

    // g++ 12 takes the list's registration of its own stack iterator for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdangling-pointer")
    appListeners.call([id, list](AppListener& listener) { listener.OnModelChanged(id, *list); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

ClientBuildCache StowportApplication::getBuildCache() const
{
    return buildCache;
}

void StowportApplication::parseCommandLine(const juce::String& text)
{
    commandLine = text;
    commandLineArgs = pz::App::CommandLine::parse(text);
}

bool StowportApplication::hasCommandLineArg(std::string key) const
{
    return pz::App::CommandLine::has(commandLineArgs, key);
}

std::string StowportApplication::getCommandLineArg(std::string key) const
{
    return pz::App::CommandLine::get(commandLineArgs, key);
}

// --- threads ------------------------------------------------------------------------------------

void StowportApplication::post(std::shared_ptr<Shared> state, StowportApplication* app,
                               std::function<void(StowportApplication&)> work)
{
    juce::MessageManager::callAsync(
        [state = std::move(state), app, work = std::move(work)]
        {
            if (state->alive)
                work(*app);
        });
}

void StowportApplication::post(std::function<void(StowportApplication&)> work)
{
    post(shared, this, std::move(work));
}

void StowportApplication::onMessageThread(std::function<void(StowportApplication&)> work)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (shared->alive)
            work(*this);
        return;
    }

    post(std::move(work));
}

MainView* StowportApplication::getMainView()
{
    if (viewOverride != nullptr)
        return viewOverride;

    return mainWindow != nullptr ? dynamic_cast<MainView*>(mainWindow->getContentComponent()) : nullptr;
}

void StowportApplication::showNotice(juce::String const& title, juce::String const& text)
{
    auto* view = getMainView();
    MessagePresenter::get().showNotice(
        {MessagePresenter::Icon::None, title, text, view != nullptr ? view->getMessageParent() : nullptr});
}

// --- update checks ------------------------------------------------------------------------------

bool StowportApplication::checkInternet(std::shared_ptr<Shared> state, StowportApplication* app)
{
    const bool reachable = pz::Utils::Networking::IsInternetReachable();

    // Only the probe that finds the internet gone blocks its caller; while the program already
    // knows it is offline, a failed probe lets the caller go on.
    if (!reachable && state->internetReachable.exchange(false))
    {
        post(state, app,
             [](StowportApplication& self)
             {
                 if (auto* view = self.getMainView())
                     view->setInternetStatus(false);

                 self.startTimer(internetTimerId, watchIntervalMs);
                 self.showNotice(
                     "Cannot Reach Internet",
                     "The requested service requires an internet connection. Please check your internet "
                     "connection, or firewall settings, and try again.");
             });
        return false;
    }

    post(state, app,
         [](StowportApplication& self)
         {
             if (auto* view = self.getMainView())
                 view->setInternetStatus(true);
         });
    return true;
}

bool StowportApplication::doInternetCheck()
{
    return checkInternet(shared, this);
}

bool StowportApplication::checkLogin(std::shared_ptr<Shared> state, StowportApplication* app)
{
    auto& api = ApiClient::instance();
    const auto signedIn = [&api]
    { return !api.getStoredRefreshToken().empty() && !api.getStoredUserName().empty(); };

    const bool before = signedIn();
    api.GetAuthCredentials();
    const bool now = signedIn();
    state->loggedIn = now;

    const bool expired = !now && before && !api.GetUserId().empty();
    post(state, app,
         [expired](StowportApplication& self)
         {
             if (auto* view = self.getMainView())
                 view->setLoginStatus(false, expired);
         });
    return now;
}

bool StowportApplication::doLoginCheck()
{
    return checkLogin(shared, this);
}

void StowportApplication::whenOnline(bool needSignIn, std::function<void(StowportApplication&)> next,
                                     std::function<void(StowportApplication&)> otherwise)
{
    std::thread(
        [state = shared, app = this, needSignIn, next = std::move(next), otherwise = std::move(otherwise)]
        {
            const bool ok =
                state->alive && checkInternet(state, app) && (!needSignIn || checkLogin(state, app));
            if (ok)
                post(state, app, next);
            else if (otherwise)
                post(state, app, otherwise);
        })
        .detach();
}

void StowportApplication::doUpdateCheck(ClientId id, bool showSpinner)
{
    selfUpdatePromptShown = false;

    // Read here: the settings belong to the message thread.
    const bool useTestEndpoints = appSettings != nullptr && appSettings->GetUseTestEndpoints() != 0;

    // The probe and the sign-in check can block for seconds, so they run on the checking thread too.
    std::thread(
        [state = shared, app = this, id, showSpinner, useTestEndpoints]
        {
            if (!state->alive)
                return;

            if (!checkInternet(state, app))
            {
                // The chain of checks ends here: nothing may stay covered by "Getting updates...".
                post(state, app,
                     [](StowportApplication& self)
                     {
                         if (auto* view = self.getMainView())
                             view->showActivitySpinner(false);
                     });
                return;
            }

            runCheckingBody(state, app, id, showSpinner, useTestEndpoints);
        })
        .detach();
}

void StowportApplication::runCheckingBody(std::shared_ptr<Shared> state, StowportApplication* app,
                                          ClientId id, bool showSpinner, bool useTestEndpoints)
{
    const auto hideSpinner = [state, app]
    {
        post(state, app,
             [](StowportApplication& self)
             {
                 if (auto* view = self.getMainView())
                     view->showActivitySpinner(false);
             });
    };

    // Without a sign-in nothing is requested; the main window shows its sign-in prompt.
    if (!checkLogin(state, app))
    {
        hideSpinner();
        return;
    }

    // The application may have shut down while the checks ran: then no new request is started.
    auto* service = UpdateManager::GetInstance();
    if (service == nullptr || !state->alive)
    {
        hideSpinner();
        return;
    }

    service->useTestEndpoints = useTestEndpoints;

    if (showSpinner)
        post(state, app,
             [](StowportApplication& self)
             {
                 if (auto* view = self.getMainView())
                     view->showActivitySpinner(true);
             });

    if (!service->CheckForUpdate(id, static_cast<std::int64_t>(std::time(nullptr)), showSpinner))
        hideSpinner();
}

void StowportApplication::resetUpdateChecks()
{
    buildCache.reset();
    for (auto& entry : clientChecksStarted)
        entry.second = false;

    doUpdateCheck(ClientId::Stowport, true);
}

void StowportApplication::timerCallback(int timerID)
{
    if (timerID == refreshTimerId)
    {
        // g++ 12 takes the list's registration of its own stack iterator for a dangling pointer.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdangling-pointer")
        appListeners.call([](AppListener& listener) { listener.OnFileWatcherUpdate(); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        return;
    }

    if (timerID == internetTimerId)
    {
        if (internetReachable)
        {
            backOnline();
            return;
        }

        // The probe can take seconds: it runs on a worker, one at a time.
        if (internetProbeRunning)
            return;

        internetProbeRunning = true;
        std::thread(
            [state = shared, app = this]
            {
                const bool reachable = pz::Utils::Networking::IsInternetReachable();
                post(state, app,
                     [reachable](StowportApplication& self)
                     {
                         self.internetProbeRunning = false;
                         if (!reachable || !self.isTimerRunning(internetTimerId))
                             return;

                         self.internetReachable = true;
                         self.backOnline();
                     });
            })
            .detach();
        return;
    }

    const auto product = timerID == installWatchTimerId(ClientId::Corvel)
                             ? ClientId::Corvel
                             : static_cast<ClientId>(timerID - 1);
    if (timerID == 1 || (timerID >= 3 && timerID <= installWatchTimerId(ClientId::Corvel)))
        watchInstall(product, timerID);
}

void StowportApplication::backOnline()
{
    if (auto* view = getMainView())
        view->setInternetStatus(true);

    stopTimer(internetTimerId);
    doUpdateCheck(ClientId::Stowport, false);
}

bool StowportApplication::UpdateItemData(pz::Features::UpdateManager::DownloadableItemData& item, bool)
{
    using UpdateType = UpdateManager::UpdateType;

    switch (item.updateType)
    {
    case UpdateType::Production:
        // The product's own installed version decides whether a build is newer; the program's
        // version only speaks for the program itself.
        item.installedVersion = item.clientId == ClientId::Stowport
                                    ? pz::App::applicationVersion.toStdString()
                                    : UpdateManager::getInstalledProductVersion(item.clientId).toStdString();
        return true;

    case UpdateType::AddOns:
        item.installedVersion =
            UpdateManager::GetInstance() != nullptr
                ? UpdateManager::getInstalledProductVersion(
                      UpdateManager::getClientIdForKey(juce::String::fromUTF8(item.itemKey.c_str())))
                      .toStdString()
                : std::string();
        return true;

    case UpdateType::Beta:
    case UpdateType::EarlyAccess:
    case UpdateType::None:
        break;
    }

    return false;
}

bool StowportApplication::CheckBuildExpiration()
{
    return false;
}

void StowportApplication::OnUpdateCheckCompleted(BuildInfo const& build, bool updateAvailable,
                                                 bool showErrors)
{
    if (build.clientId != ClientId::Stowport)
        return;

    onMessageThread([build, updateAvailable, showErrors](StowportApplication& self)
                    { self.handleStowportUpdateCheck(build, updateAvailable, showErrors); });
}

void StowportApplication::OnAllUpdateChecksComplete(ClientId, std::vector<BuildInfo> const& builds)
{
    onMessageThread(
        [builds](StowportApplication& self)
        {
            using UpdateType = UpdateManager::UpdateType;

            for (const auto& build : builds)
            {
                if (build.versionStatus == 0 || build.displayVersion.isEmpty() ||
                    build.updateType == UpdateType::None)
                    continue;
                if (build.updateType == UpdateType::AddOns && build.itemKey == "demoProjects")
                    continue;

                self.buildCache.cacheBuild(build, self.showBeta, self.showEA);
            }

            if (self.buildExpired)
            {
                if (auto* view = self.getMainView())
                    view->showActivitySpinner(false);
                return;
            }

            for (auto& [id, started] : self.clientChecksStarted)
            {
                if (!started)
                {
                    started = true;
                    self.doUpdateCheck(id, false);
                    return;
                }
            }

            self.onUpdateChecksComplete(self.clientId);
        });
}

void StowportApplication::onUpdateChecksComplete(ClientId selected)
{
    std::vector<ClientId> withBuilds;
    for (auto id : clientOrder)
        if (!buildCache.getBuilds(id).empty())
            withBuilds.push_back(id);

    auto* view = getMainView();
    if (withBuilds.empty())
    {
        if (view != nullptr)
            view->showActivitySpinner(false);

        showNotice("No Products Available",
                   "No products available in " + getApplicationName() + " catalog. Please try again later.");
        return;
    }

    if (view != nullptr)
        view->setClientTabs(withBuilds);

    const bool keep = std::find(withBuilds.begin(), withBuilds.end(), selected) != withBuilds.end();
    setClientId(keep ? selected : withBuilds.front());
    updateModel(clientId);
}

// --- sign-in callbacks --------------------------------------------------------------------------

void StowportApplication::DoUserLogin(int tag)
{
    onMessageThread(
        [tag](StowportApplication& self)
        {
            self.whenOnline(
                false,
                [tag](StowportApplication& app)
                {
                    if (app.signInManager == nullptr)
                        app.signInManager = std::make_unique<pz::Features::Account::SignInManager>(tag);

                    app.signInManager->clientId = pz::TNAPI::ClientIds::Stowport;
                    app.signInManager->loginRequest = tag;

                    auto* view = app.getMainView();
                    app.signInManager->start(view != nullptr ? view->getMessageParent() : nullptr);
                });
        });
}

void StowportApplication::OnUserLogin(std::string const& userName, std::string const&,
                                      std::string const& userId)
{
    // The password is neither kept nor passed on.
    onMessageThread(
        [userName, userId](StowportApplication& self)
        {
            self.whenOnline(false,
                            [userName, userId](StowportApplication& app)
                            {
                                if (app.appSettings != nullptr)
                                    if (auto* settings = app.appSettings->getUserSettings())
                                    {
                                        settings->setValue("UserName", juce::String(userName));
                                        settings->setValue("UserId", juce::String(userId));
                                    }

                                app.doUpdateCheck(ClientId::Stowport, false);
                            });
        });
}

void StowportApplication::OnAcquireRefreshToken(std::string const& token)
{
    onMessageThread(
        [token](StowportApplication& self)
        {
            self.storeRefreshToken(token);
            if (auto* view = self.getMainView())
                view->setLoginStatus(false, false);
        });
}

void StowportApplication::OnAcquireAccessToken(std::string const&) {}

void StowportApplication::OnUserAttemptedAuthorization(int, int) {}

void StowportApplication::OnSignOut()
{
    onMessageThread(
        [](StowportApplication& self)
        {
            self.storeRefreshToken({});
            if (auto* view = self.getMainView())
                view->setLoginStatus(false, false);
        });
}

void StowportApplication::storeRefreshToken(std::string const& token)
{
    if (appSettings != nullptr)
        appSettings->SetApiRefreshToken(token);
}

// --- downloads ----------------------------------------------------------------------------------

void StowportApplication::queueDownload(BuildInfo const& build, juce::File const& target)
{
    if (downloadStarting || xferScope != nullptr ||
        ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
    {
        downloadQueue.emplace_back(build, target);
        return;
    }

    downloadInstaller(build, target);
}

void StowportApplication::downloadInstaller(BuildInfo const& build, juce::File const& target)
{
    // The name comes from the catalogue's URL: only a legal name inside the download folder is used.
    if (!pz::App::InstallerFiles::isInstallerInFolder(target, getInstallerDownloadFolder()))
        return;

    if (downloadStarting)
    {
        downloadQueue.emplace_back(build, target);
        return;
    }

    downloadStarting = true;
    const auto generation = ++downloadGeneration;

    whenOnline(
        true,
        [build, target, generation](StowportApplication& app)
        {
            if (generation != app.downloadGeneration)
                return;

            app.downloadStarting = false;
            app.startDownload(build, target);
        },
        [generation](StowportApplication& app)
        {
            if (generation == app.downloadGeneration)
                app.downloadStarting = false;
        });
}

void StowportApplication::startDownload(BuildInfo const& build, juce::File const& target)
{
    currentDownload = build;
    currentDownloadFile = target;

    auto& api = ApiClient::instance();
    api.InitInstance();

    if (xferScope == nullptr)
        xferScope = std::make_shared<ApiClient::AutoBroadcastXferScope>(
            build.uuid, pz::TNAPI::InstallerDownload, pz::TNAPI::Download);

    target.getParentDirectory().createDirectory();

    auto url = build.downloadUrl;
    api.DownloadAssetWithUrl(url, build.uuid, pz::TNAPI::InstallerDownload, target, false,
                             build.downloadSize > 0 ? build.downloadSize : -1);
}

void StowportApplication::cancelDownload()
{
    // A download whose checks are still running never starts.
    if (downloadStarting)
    {
        downloadStarting = false;
        ++downloadGeneration;
    }

    ApiClient::instance().SetXferCancelled(true);
    xferScope.reset();
    reportDownload(DownloadStatus::Ended, 0.0f, true);
}

void StowportApplication::reportDownload(DownloadStatus status, float progress, bool cancelled)
{
    if (auto* view = getMainView())
        view->updateDownloadStatus(currentDownload, status, progress, cancelled);
}

bool StowportApplication::downloadSucceeded(pz::TNAPI::WebApiResult result) const
{
    if (!isSuccess(result) || !currentDownloadFile.existsAsFile())
        return false;

    return currentDownload.downloadSize <= 0 || currentDownloadFile.getSize() == currentDownload.downloadSize;
}

void StowportApplication::XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection)
{
    if (xferScope == nullptr)
        xferScope = std::make_shared<ApiClient::AutoBroadcastXferScope>(
            currentDownload.uuid, pz::TNAPI::InstallerDownload, pz::TNAPI::Download);

    reportDownload(DownloadStatus::Started, 0.0f, false);
}

void StowportApplication::XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType,
                                       pz::TNAPI::XferDirection, float progress, bool& cancel)
{
    if (cancel)
        cancelDownload();

    // Reported at once: a posted report could arrive after the transfer's end.
    reportDownload(DownloadStatus::InProgress, progress, cancel);

    // The client reports the whole only once the file is complete and in place; letting the
    // transfer go then brings its end, with the download's real outcome.
    if (progress >= 1.0f)
        xferScope.reset();
}

void StowportApplication::XferRetry(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType,
                                    pz::TNAPI::XferDirection, bool&)
{
}

void StowportApplication::XferEnd(juce::Uuid const& id, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                                  bool cancelled, pz::TNAPI::WebApiResult result)
{
    xferScope.reset();

    const bool succeeded = !cancelled && downloadSucceeded(result);
    if (succeeded)
        currentDownloadFile.setExecutePermission(true); // only a verified download may be run

    // A failed download ends like a cancelled one: the row offers it again and nothing is launched.
    reportDownload(DownloadStatus::Ended, 0.0f, !succeeded);

    if (succeeded && id == latestOwnBuild.uuid)
    {
        if (appSettings != nullptr)
            if (auto* settings = appSettings->getUserSettings())
                settings->setValue(pz::Settings::AppSettingKey::InstallerPath,
                                   getDerivedInstallerFile().getFullPathName());

        runInstallerAfterDownloadCompletion(id, ownInstallerFile);
    }

    startNextQueuedDownload();
}

void StowportApplication::startNextQueuedDownload()
{
    if (downloadQueue.empty())
        return;

    const auto next = downloadQueue.front();
    downloadQueue.pop_front();
    downloadInstaller(next.first, next.second);
}

// --- installers ---------------------------------------------------------------------------------

juce::File StowportApplication::getInstallerDownloadFolder() const
{
    const auto facts = pz::Platform::currentFacts();
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
        return pz::Platform::Mac::installerDownloadFolder(facts);
    else
        return pz::Platform::Windows::installerDownloadFolder(facts);
}

juce::File StowportApplication::getDerivedInstallerFile() const
{
    return pz::App::InstallerFiles::fileInFolder(getInstallerDownloadFolder(), latestOwnBuild.downloadUrl);
}

bool StowportApplication::runInstaller(juce::File const& installer, ClientId client)
{
    // Only a file the program downloaded itself, by a legal name, is ever started.
    if (!pz::App::InstallerFiles::isInstallerInFolder(installer, getInstallerDownloadFolder()) ||
        !installer.existsAsFile())
        return false;

    juce::StringArray command;
    bool ownInstaller = false;
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
    {
        ownInstaller = pz::Platform::Mac::sameFile(installer, ownInstallerFile);
        command = pz::Platform::Mac::installerCommand(installer);
    }
    else
    {
        const bool installed = getInstallationState(client) != ClientBuildCache::NotInstalled;
        ownInstaller = pz::Platform::Windows::sameFile(installer, ownInstallerFile);
        command = pz::Platform::Windows::installerCommand(installer, installed, ownInstaller);
    }

    // No pipes: an installer that writes a lot must never block on output nobody reads.
    if (!installerProcess.start(command, 0) || !installerProcess.isRunning())
        return false;

    if (ownInstaller)
    {
        // The program's own installer replaces it: give the installer a moment, then quit.
        juce::Timer::callAfterDelay(1000,
                                    [state = shared, app = this]
                                    {
                                        if (state->alive)
                                            app->systemRequestedQuit();
                                    });
    }

    return true;
}

void StowportApplication::runInstallerAfterDownloadCompletion(juce::Uuid id, juce::File installer)
{
    if (ApiClient::instance().IsXferActive(false, id))
    {
        juce::Timer::callAfterDelay(ownInstallerPollMs,
                                    [state = shared, app = this, id, installer]
                                    {
                                        if (state->alive)
                                            app->runInstallerAfterDownloadCompletion(id, installer);
                                    });
        return;
    }

    runInstaller(installer, ClientId::None);
}

bool StowportApplication::startClientInstall(juce::File const& installer, ClientId client,
                                             ClientBuildCache::InstallationState state)
{
    if (!runInstaller(installer, client))
        return false;

    pendingInstalls.emplace(client, state);
    if (client != ClientId::None)
        startTimer(installWatchTimerId(client), watchIntervalMs);

    return true;
}

int StowportApplication::installWatchTimerId(ClientId id)
{
    return id == ClientId::Corvel ? static_cast<int>(ClientId::None) + 1 : static_cast<int>(id) + 1;
}

ClientBuildCache::InstallationState StowportApplication::getInstallationState(ClientId id) const
{
    return buildCache.getInstallationState(id);
}

void StowportApplication::watchInstall(ClientId product, int timerId)
{
    const auto cached = getInstallationState(product);
    const auto& builds = buildCache.getBuilds(product);

    auto now = ClientBuildCache::NotInstalled;
    if (!builds.empty() && builds.front().versionStatus != 0 && builds.front().displayVersion.isNotEmpty() &&
        UpdateManager::GetInstance() != nullptr)
        now = ClientBuildCache::computeInstallationState(product, builds.front());

    if (now == cached)
        return;

    const auto selected = clientId;
    buildCache.installationStates[product] = now;
    stopTimer(timerId);
    updateModel(product);
    if (selected != product)
        updateModel(selected);
}

// --- self-update --------------------------------------------------------------------------------

void StowportApplication::handleStowportUpdateCheck(BuildInfo const& build, bool, bool)
{
    if (UpdateManager::GetInstance() == nullptr)
        return;

    latestOwnBuild = build;
    ownInstallerFile = getDerivedInstallerFile();
}

void StowportApplication::handleBuildExpired() {}
