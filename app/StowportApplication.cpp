#include "app/StowportApplication.h"

#include "app/AppSettings.h"
#include "app/MessagePresenter.h"
#include "app/SharedConstants.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"
#include "platform/VariantChoice.h"
#include "tnapi/SecretStore.h"

#include <cstdlib>

using pz::Features::UpdateManager;
using pz::TNAPI::ApiClient;

StowportApplication::StowportApplication()
{
    buildCache.reset();
}

StowportApplication::~StowportApplication()
{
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
    return false;
}

void StowportApplication::anotherInstanceStarted(const juce::String&)
{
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
    for (auto id : pz::Platform::productOrder())
        clientOrder.push_back(static_cast<ClientId>(id));

    // 4.-5. Web API client with the stored account.
    auto& api = ApiClient::instance();
    api.InitInstance();
    api.AddLoginStateListener(this);
    api.AddProgressListener(this);
    api.SetRefreshToken(pz::TNAPI::SecretStore(settings).loadRefreshToken());
    api.SetUserName(settings.getValue("UserName").toStdString());
    api.SetUserId(settings.getValue("UserId").toStdString());

    // 6. Selected product: stored value (with the retired ids mapped), unless the command line names one.
    auto selected = settings.getIntValue(pz::Settings::AppSettingKey::ClientId, pz::Platform::defaultClientId());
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
                settings->setValue(pz::Settings::AppSettingKey::WindowState, mainWindow->getWindowStateAsString());
        }
    }

    stopTimer(2);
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

namespace
{
// The main component gains its spinner with the main window; until then there is nothing to hide.
template <typename Content>
void hideActivitySpinner(Content& content)
{
    if constexpr (requires { content.showActivitySpinner(false); })
        content.showActivitySpinner(false);
}
} // namespace

void StowportApplication::updateModel(ClientId id)
{
    juce::MessageManager::callAsync([window = juce::Component::SafePointer<MainWindow>(mainWindow.get())] {
        if (window != nullptr)
            if (auto* content = dynamic_cast<MainComponent*>(window->getContentComponent()))
                hideActivitySpinner(*content);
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

// --- driven by the update-check, download and expiry parts of the program ------------------------

void StowportApplication::doUpdateCheck(ClientId, bool)
{
}

void StowportApplication::handleBuildExpired()
{
}

void StowportApplication::cancelDownload()
{
}

void StowportApplication::timerCallback(int)
{
}

void StowportApplication::DoUserLogin(int)
{
}

void StowportApplication::OnUserAttemptedAuthorization(int, int)
{
}

void StowportApplication::OnUserLogin(std::string const&, std::string const&, std::string const&)
{
}

void StowportApplication::OnAcquireRefreshToken(std::string const&)
{
}

void StowportApplication::OnAcquireAccessToken(std::string const&)
{
}

void StowportApplication::OnSignOut()
{
}

bool StowportApplication::UpdateItemData(pz::Features::UpdateManager::DownloadableItemData&, bool)
{
    return true;
}

bool StowportApplication::CheckBuildExpiration()
{
    return false;
}

void StowportApplication::OnUpdateCheckCompleted(BuildInfo const&, bool, bool)
{
}

void StowportApplication::OnAllUpdateChecksComplete(ClientId, std::vector<BuildInfo> const&)
{
}

void StowportApplication::XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection)
{
}

void StowportApplication::XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType,
                                       pz::TNAPI::XferDirection, float, bool&)
{
}

void StowportApplication::XferEnd(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection, bool,
                                  pz::TNAPI::WebApiResult)
{
}

void StowportApplication::XferRetry(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType,
                                    pz::TNAPI::XferDirection, bool&)
{
}
