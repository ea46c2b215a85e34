#include "app/StowportApplication.h"

#include "app/AppSettings.h"
#include "app/DisplayCheck.h"
#include "app/Endpoints.h"
#include "app/InstanceLock.h"
#include "app/MessagePresenter.h"
#include "app/SharedConstants.h"
#include "app/TimerIds.h"
#include "features/update/Products.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"
#include "platform/VariantChoice.h"
#include "tnapi/SecretStore.h"

#include <cstdio>
#include <cstdlib>

using pz::App::MessagePresenter;
using pz::Features::UpdateManager;
using pz::TNAPI::ApiClient;
namespace TimerIds = pz::App::TimerIds;

namespace
{
// How long a run that lost its display waits for the cancelled download's attempt to end.
constexpr int displayLostWaitMs = 5000;
} // namespace

StowportApplication::StowportApplication() : runningVersion(pz::App::applicationVersion)
{
    buildCache.reset();
}

StowportApplication::~StowportApplication()
{
    // Also when shutdown never ran: no job may outlive the object it reports to.
    workers.drain();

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
    return runningVersion;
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

    // The framework learns the displays' scale by running helper commands from a fork of this
    // process. Done now, while the message thread is the only thread, the fork can never inherit a
    // lock another thread holds (a child stuck that way would hold the instance lock below for
    // good), nor the instance lock itself.
    juce::Desktop::getInstance().getDisplays();

    // Another instance of this user runs: this start ends quietly, leaving that one as it is.
    if (!pz::App::InstanceLock::acquireForProcess())
        return false;

    // JUCEApplication's own step only sets up the macOS menu bar.
    return JUCEApplicationBase::initialiseApp();
}

void StowportApplication::initialise(const juce::String& text)
{
    // Creating the settings store removes "NormalExit": until the store is saved at a normal end,
    // the file tells that the program did not end cleanly.
    appSettings = pz::Settings::AppSettings::getOrCreate();
    if (appSettings == nullptr || appSettings->getUserSettings() == nullptr)
        return;

    initialised = true;
    auto& settings = *appSettings->getUserSettings();

    // From here on a logout or a closed session ends the program through its normal shutdown.
    quitSignals = std::make_unique<pz::Platform::QuitSignals>([this](int) { quitWithoutAsking(); });
    // And so, as far as it can without a display, does the loss of the X server.
    displayLoss = std::make_unique<pz::Platform::DisplayLoss>([this] { displayLost(); });

    // The command line, and the products whose catalogues follow the program's own check.
    parseCommandLine(text);
    clientOrder.clear();
    clientChecksStarted.clear();
    for (auto id : pz::Platform::productOrder())
    {
        clientOrder.push_back(static_cast<ClientId>(id));
        clientChecksStarted[static_cast<ClientId>(id)] = false;
    }

    // The web API client, with the configured addresses and the stored account.
    auto& api = ApiClient::instance();
    api.InitInstance();
    api.SetEndpoints(pz::App::Endpoints::current());
    api.AddLoginStateListener(this);
    api.AddProgressListener(this);
    // The stored refresh token: the settings file's at once; one in the desktop's secret store
    // arrives from a worker, and the sign-in check waits for it.
    if (auto* tokens = appSettings->getRefreshTokenStore())
        checks.setStoredSignIn(tokens->loadRefreshToken([](std::string const& token)
                                                        { ApiClient::instance().SetRefreshToken(token); }));
    else
        api.SetRefreshToken(settings.getValue(pz::TNAPI::SecretStore::settingsKey).toStdString());
    api.SetUserName(settings.getValue("UserName").toStdString());
    api.SetUserId(settings.getValue("UserId").toStdString());

    // The selected product: the stored value (with the retired ids mapped), unless the command
    // line names one.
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

    // The window and the display options.
    showAddOns = settings.getBoolValue(pz::Settings::AppSettingKey::ShowAddOns, true);
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
    appSettings->whenCannotSave(
        [this](juce::File const& file, juce::String const& why)
        {
            showNotice("Settings Cannot Be Saved",
                       "Stowport cannot save its settings in \"" + file.getFullPathName() + "\": " + why +
                           ".\n\nIt goes on as it is, but what you choose now is forgotten when it ends, and "
                           "you may have to sign in again at the next start.",
                       MessagePresenter::Icon::Warning);
        });
    showBeta = settings.getBoolValue(pz::Settings::AppSettingKey::ShowBeta, false);
    showEA = settings.getBoolValue(pz::Settings::AppSettingKey::ShowEA, false);

    if (auto* service = UpdateManager::GetInstance())
        service->addListener(this);

    // An expired build stops here; otherwise the program checks itself first.
    if ((settings.getIntValue("VersionData", 0) & 0x10) != 0)
        handleBuildExpired();

    if (!buildExpiredHandled)
        doUpdateCheck(ClientId::Stowport, false);

    // The periodic refresh of the installed states.
    startTimer(TimerIds::refresh, TimerIds::intervalMs);
}

void StowportApplication::systemRequestedQuit()
{
    // Further close requests while the question is open wait for its answer.
    if (quitQuestionOpen)
        return;

    if (ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
    {
        quitQuestionOpen = true;
        const bool quit = pz::App::MessagePresenter::get().askYesNo(
            {pz::App::MessagePresenter::Icon::Warning, "Download In Progress",
             "An item is currently being downloaded. Do you really want to quit Brevant Stowport?", nullptr});
        quitQuestionOpen = false;
        if (!quit)
            return;

        cancelDownload();
    }

    if (quitHandler)
        quitHandler();
}

void StowportApplication::quitWithoutAsking()
{
    if (ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
        cancelDownload();

    if (quitHandler)
        quitHandler();
}

void StowportApplication::displayLost()
{
    if (!initialised)
        return;

    if (ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
        cancelDownload();

    saveRunState();
    workers.drain();

    // The cancelled attempt removes its partial file as it ends, which it does at its next turn.
    ApiClient::instance().waitForDownloadAttempts(displayLostWaitMs);

    // The store's own last save, which marks the end as a clean one; the framework's clean-up that
    // would make it never comes.
    appSettings = nullptr;
    delete pz::Settings::AppSettings::getInstance();
}

void StowportApplication::saveRunState()
{
    if (appSettings == nullptr || !initialised)
        return;

    appSettings->whenCannotSave(nullptr);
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

void StowportApplication::shutdown()
{
    saveRunState();

    // An open "Update Required" dialog goes unanswered.
    selfUpdate.close();

    // Checks, probes and sign-ins still under way end here (or are left to end without touching
    // the object); from now on their results are dropped.
    workers.drain();
    for (int id = 0; id <= TimerIds::last; ++id)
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

// --- selected product and model ----------------------------------------------------------------

juce::String StowportApplication::getProductName(int id)
{
    return pz::Features::Products::displayName(id);
}

void StowportApplication::setClientId(ClientId id)
{
    clientId = id;

    // Whatever product is shown, the program signs in as itself with its own credential.
    auto& api = ApiClient::instance();
    const auto endpoints = pz::App::Endpoints::current();
    api.SetClientId(pz::TNAPI::ClientIds::Stowport);
    api.SetProductCode(pz::Features::Products::productCode(id).toStdString());
    api.SetClientSecret((api.useTestApi ? endpoints.testClientSecret : endpoints.clientSecret).toStdString());

    updateModel(id);
}

void StowportApplication::updateModel(ClientId id)
{
    workers.post(
        [this]
        {
            if (auto* view = getMainView())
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

// --- command line ------------------------------------------------------------------------------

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

// --- views -------------------------------------------------------------------------------------

MainView* StowportApplication::getMainView()
{
    if (viewOverride != nullptr)
        return viewOverride;

    return mainWindow != nullptr ? dynamic_cast<MainView*>(mainWindow->getContentComponent()) : nullptr;
}

void StowportApplication::showNotice(juce::String const& title, juce::String const& text,
                                     MessagePresenter::Icon icon)
{
    auto* view = getMainView();
    MessagePresenter::get().showNotice(
        {icon, title, text, view != nullptr ? view->getMessageParent() : nullptr});
}

// --- update checks and timers ------------------------------------------------------------------

void StowportApplication::doUpdateCheck(ClientId id, bool showSpinner)
{
    selfUpdatePromptShown = false;
    checks.start(id, showSpinner);
}

bool StowportApplication::doInternetCheck()
{
    return checks.checkInternet(nullptr);
}

bool StowportApplication::doLoginCheck()
{
    return checks.checkLogin(nullptr);
}

void StowportApplication::resetUpdateChecks()
{
    checks.restart();
}

void StowportApplication::onUpdateChecksComplete(ClientId selected)
{
    checks.publishTabs(selected);
}

void StowportApplication::timerCallback(int timerID)
{
    if (timerID == TimerIds::refresh)
    {
        // g++ 12 takes the list's registration of its own stack iterator for a dangling pointer.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdangling-pointer")
        appListeners.call([](AppListener& listener) { listener.OnFileWatcherUpdate(); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        return;
    }

    if (timerID == TimerIds::internetRecheck)
    {
        checks.recheckInternet();
        return;
    }

    installs.check(timerID);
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
                                    ? runningVersion.toStdString()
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
    return selfUpdate.checkExpiration();
}

void StowportApplication::OnUpdateCheckCompleted(BuildInfo const& build, bool updateAvailable,
                                                 bool showErrors)
{
    if (build.clientId != ClientId::Stowport)
        return;

    workers.call([this, build, updateAvailable, showErrors]
                 { handleStowportUpdateCheck(build, updateAvailable, showErrors); });
}

void StowportApplication::OnAllUpdateChecksComplete(ClientId, std::vector<BuildInfo> const& builds)
{
    workers.call([this, builds] { checks.checkCompleted(builds); });
}

// --- sign-in callbacks --------------------------------------------------------------------------

void StowportApplication::DoUserLogin(int tag)
{
    workers.call(
        [this, tag]
        {
            checks.whenOnline(
                false,
                [tag](StowportApplication& app)
                {
                    if (app.signInManager == nullptr)
                        app.signInManager = std::make_unique<pz::Features::Account::SignInManager>(tag);

                    app.signInManager->clientId = pz::TNAPI::ClientIds::Stowport;
                    app.signInManager->loginRequest = tag;

                    // Its notices and dialogs belong to the main window, not to the window's content.
                    app.signInManager->start(static_cast<juce::Component*>(app.mainWindow.get()));
                });
        });
}

void StowportApplication::OnUserLogin(std::string const& userName, std::string const&,
                                      std::string const& userId)
{
    // The password is neither kept nor passed on.
    workers.call(
        [this, userName, userId]
        {
            checks.whenOnline(false,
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
    workers.call(
        [this, token]
        {
            storeRefreshToken(token);
            if (auto* view = getMainView())
                view->setLoginStatus(false, false);
        });
}

void StowportApplication::OnAcquireAccessToken(std::string const&) {}

void StowportApplication::OnUserAttemptedAuthorization(int, int) {}

void StowportApplication::OnSignOut()
{
    workers.call(
        [this]
        {
            storeRefreshToken({});
            if (auto* view = getMainView())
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
    downloads.queue(build, target);
}

void StowportApplication::downloadInstaller(BuildInfo const& build, juce::File const& target)
{
    downloads.download(build, target);
}

void StowportApplication::cancelDownload()
{
    downloads.cancel();
}

void StowportApplication::XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection)
{
    downloads.begun();
}

void StowportApplication::XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType,
                                       pz::TNAPI::XferDirection, float progress, bool& cancel)
{
    downloads.progressed(progress, cancel);
}

void StowportApplication::XferRetry(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType,
                                    pz::TNAPI::XferDirection, bool&)
{
}

void StowportApplication::XferEnd(juce::Uuid const& id, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                                  bool cancelled, pz::TNAPI::WebApiResult result)
{
    if (!cancelled && pz::TNAPI::Results::isSuccess(result))
        installs.downloadEnded(currentDownload);

    downloads.ended(id, cancelled, result);
}

// --- installers and install watch ---------------------------------------------------------------

juce::File StowportApplication::getInstallerDownloadFolder() const
{
    return installs.downloadFolder();
}

juce::File StowportApplication::getDerivedInstallerFile() const
{
    return installs.derivedInstallerFile();
}

bool StowportApplication::runInstaller(juce::File const& installer, ClientId client)
{
    return installs.run(installer, client);
}

void StowportApplication::runInstallerAfterDownloadCompletion(juce::Uuid id, juce::File installer)
{
    installs.runAfterTransfer(id, installer);
}

bool StowportApplication::startClientInstall(juce::File const& installer, ClientId client,
                                             ClientBuildCache::InstallationState state)
{
    return installs.startClientInstall(installer, client, state);
}

int StowportApplication::installWatchTimerId(ClientId id)
{
    return TimerIds::installWatch(id);
}

ClientBuildCache::InstallationState StowportApplication::getInstallationState(ClientId id) const
{
    return buildCache.getInstallationState(id);
}

// --- self-update --------------------------------------------------------------------------------

void StowportApplication::handleStowportUpdateCheck(BuildInfo const& build, bool updateAvailable,
                                                    bool showErrors)
{
    selfUpdate.checkCompleted(build, updateAvailable, showErrors);
}

void StowportApplication::handleBuildExpired()
{
    selfUpdate.showExpiredDialog();
}

void StowportApplication::selfUpdateFailed()
{
    selfUpdate.updateFailed();
}
