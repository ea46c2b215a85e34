#include "features/update/UpdateManager.h"

#include "app/MessagePresenter.h"
#include "app/SharedConstants.h"
#include "features/update/KeyConstants.h"
#include "features/update/VersionsParser.h"
#include "platform/Platform.h"
#include "platform/Variant.h"
#include "platform/mac/MacInstalledVersion.h"
#include "platform/windows/WindowsInstalledVersion.h"
#include "tnapi/ApiClient.h"
#include "tnapi/Networking.h"

#include <optional>

namespace pz::Features
{

/** Everything one check owns, shared by its worker and its posted closures. */
struct UpdateManager::Check
{
    Check(ClientId id, std::int64_t time, bool show, bool testEndpoints,
          std::shared_ptr<std::recursive_mutex> mutex, VersionsParser::DownloadChooser chooser)
        : clientId(id), checkTime(time), showErrors(show), useTestEndpoints(testEndpoints),
          requestMutex(std::move(mutex)),
          parser(id, chooser != nullptr ? std::move(chooser) : VersionsParser::platformDownloadChooser())
    {
    }

    const ClientId clientId;
    const std::int64_t checkTime;
    const bool showErrors;
    const bool useTestEndpoints;
    const std::shared_ptr<std::recursive_mutex> requestMutex;

    VersionsParser parser;
    std::vector<BuildInfo> builds;
    bool updateAvailable = false;

    /** Counts the check as under way for as long as its worker or a posted report holds it. */
    struct Running
    {
        explicit Running(std::shared_ptr<std::atomic<int>> count) : counter(std::move(count)) { ++*counter; }
        ~Running() { --*counter; }
        const std::shared_ptr<std::atomic<int>> counter;
    };

    std::optional<Running> running;
};

std::shared_ptr<UpdateManager> UpdateManager::_instance;

namespace
{
using pz::TNAPI::ApiClient;

struct ProductKey
{
    UpdateManager::ClientId id;
    const char* key;
};

// The order in which a key is looked up; the three local-help ids share "helpDocs" and are never
// the answer for it.
constexpr ProductKey lookupOrder[] = {
    {UpdateManager::ClientId::Wqd, KeyConstants::Wqd},
    {UpdateManager::ClientId::Corvel, KeyConstants::Corvel},
    {UpdateManager::ClientId::Pennic, KeyConstants::Pennic},
    {UpdateManager::ClientId::CorvelMembership, KeyConstants::CorvelMembership},
    {UpdateManager::ClientId::PennicMembership, KeyConstants::PennicMembership},
    {UpdateManager::ClientId::Stowport, KeyConstants::Stowport},
    {UpdateManager::ClientId::Ostinel, KeyConstants::Ostinel},
    {UpdateManager::ClientId::Thrumwell, KeyConstants::Thrumwell},
    {UpdateManager::ClientId::Velisto, KeyConstants::Velisto},
    {UpdateManager::ClientId::WqdThemeEditor, KeyConstants::WqdThemeEditor},
    {UpdateManager::ClientId::Kadrenne, KeyConstants::Kadrenne},
    {UpdateManager::ClientId::SarquelQxr, KeyConstants::SarquelQxr},
    {UpdateManager::ClientId::HelpDocs, KeyConstants::HelpDocs},
    {UpdateManager::ClientId::CorePlugins, KeyConstants::CorePlugins},
    {UpdateManager::ClientId::VNPlugins, KeyConstants::VNPlugins},
    {UpdateManager::ClientId::TrellaneModules, KeyConstants::TrellaneModules},
};

/** The window boxes are shown over: the first desktop window that is a document window. */
juce::Component* firstDocumentWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(desktop.getComponent(i)))
            return window;

    return nullptr;
}

void simulateFileDelay()
{
    ApiClient::SIMULATE_CONNECTION_DELAY("getInstalledProductVersion",
                                         ApiClient::instance().simulatedDelayMs);
}

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}
} // namespace

UpdateManager::UpdateManager() = default;

UpdateManager::~UpdateManager()
{
    const juce::ScopedWriteLock lock(listenerLock);
    listeners.clear();
}

UpdateManager* UpdateManager::GetInstance()
{
    // Function-local initialisation: the one thread-safe first creation, and no lock afterwards.
    static const bool created = []
    {
        _instance = std::make_shared<UpdateManager>();
        return true;
    }();
    juce::ignoreUnused(created);
    return _instance.get();
}

juce::String UpdateManager::getClientKey(ClientId id)
{
    switch (id)
    {
    case ClientId::Wqd:
        return KeyConstants::Wqd;
    case ClientId::Corvel:
        return KeyConstants::Corvel;
    case ClientId::Pennic:
        return KeyConstants::Pennic;
    case ClientId::Stowport:
        return KeyConstants::Stowport;
    case ClientId::CorvelMembership:
        return KeyConstants::CorvelMembership;
    case ClientId::PennicMembership:
        return KeyConstants::PennicMembership;
    case ClientId::Ostinel:
        return KeyConstants::Ostinel;
    case ClientId::Thrumwell:
        return KeyConstants::Thrumwell;
    case ClientId::Kadrenne:
        return KeyConstants::Kadrenne;
    case ClientId::WqdThemeEditor:
        return KeyConstants::WqdThemeEditor;
    case ClientId::HelpDocs:
    case ClientId::HelpDocsPennic:
    case ClientId::HelpDocsCorvel:
    case ClientId::HelpDocsWqd:
        return KeyConstants::HelpDocs;
    case ClientId::SarquelQxr:
        return KeyConstants::SarquelQxr;
    case ClientId::Velisto:
        return KeyConstants::Velisto;
    case ClientId::CorePlugins:
        return KeyConstants::CorePlugins;
    case ClientId::VNPlugins:
        return KeyConstants::VNPlugins;
    case ClientId::TrellaneModules:
        return KeyConstants::TrellaneModules;
    case ClientId::None:
        break;
    }

    return {};
}

UpdateManager::ClientId UpdateManager::getClientIdForKey(juce::String const& key)
{
    for (const auto& entry : lookupOrder)
        if (key == entry.key)
            return entry.id;

    return ClientId::None;
}

juce::String UpdateManager::getInstalledProductVersion(ClientId id)
{
    const auto key = getClientKey(id);

    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
        return pz::Platform::Mac::getInstalledProductVersion(
            pz::Platform::sharedDataFolder(),
            juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory), static_cast<int>(id),
            key, simulateFileDelay);
    else
        return pz::Platform::Windows::getInstalledProductVersion(pz::Platform::sharedDataFolder(), key,
                                                                 simulateFileDelay);
}

void UpdateManager::addListener(UpdateManagerListener* listener)
{
    const juce::ScopedWriteLock lock(listenerLock);
    listeners.add(listener);
}

void UpdateManager::removeListener(UpdateManagerListener* listener)
{
    const juce::ScopedWriteLock lock(listenerLock);
    listeners.remove(listener);
}

bool UpdateManager::CheckForUpdate(ClientId clientId, std::int64_t checkTime, bool showErrors)
{
    if (ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
        return false;

    if (!pz::Utils::Networking::IsInternetReachable() || clientId == ClientId::None)
        return false;

    updateAvailable = false;

    VersionsParser::DownloadChooser chooser;
    {
        const std::lock_guard<std::mutex> guard(chooserLock);
        chooser = downloadChooser;
    }

    auto check = std::make_shared<Check>(clientId, checkTime, showErrors, useTestEndpoints.load(),
                                         requestMutex, std::move(chooser));
    check->running.emplace(checksUnderWay);
    std::thread(runRequestWorker, weak_from_this(), std::move(check)).detach();
    return true;
}

bool UpdateManager::isChecking() const
{
    return checksUnderWay->load() > 0;
}

void UpdateManager::setDownloadChooser(
    std::function<juce::var(const juce::var& version, juce::String& shortName)> chooser)
{
    const std::lock_guard<std::mutex> guard(chooserLock);
    downloadChooser = std::move(chooser);
}

juce::Result UpdateManager::checkUpdateResponse(const juce::var& reply)
{
    int code = 0;
    juce::String errorText;

    if (reply.isVoid())
    {
        code = 1;
        errorText = "No Response";
    }
    else if (const int errorCode = reply.getProperty("errorCode", 0); errorCode != 0)
    {
        code = errorCode;
    }
    else
    {
        const auto errors = reply.getProperty("errors", {});
        if (errors.isVoid())
            return juce::Result::ok();

        if (auto* list = errors.getArray())
        {
            for (const auto& element : *list)
            {
                const auto message = element.getProperty("message", {}).toString();
                if (message.isNotEmpty())
                {
                    errorText = message;
                    break;
                }
            }
        }
    }

    auto message =
        "Update check request failed or timed out (" + juce::String(code) + ").\nPlease try again later.";
    if (errorText.isNotEmpty())
        message << "\n\nError: " << errorText;

    return juce::Result::fail(message);
}

bool UpdateManager::validateUpdateResponse(const juce::var& reply, bool showErrors)
{
    const auto result = checkUpdateResponse(reply);
    if (result.wasOk())
        return true;

    if (showErrors)
        postWarning("Update Check Error", result.getErrorMessage());

    return false;
}

void UpdateManager::postWarning(const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync(
        [title, message]
        {
            pz::App::MessagePresenter::get().showNotice(
                {pz::App::MessagePresenter::Icon::Warning, title, message, firstDocumentWindow()});
        });
}

juce::var UpdateManager::getVersionsJson(const std::weak_ptr<UpdateManager>& service, const Check& check)
{
    std::unique_lock<std::recursive_mutex> lock(*check.requestMutex, std::defer_lock);

    try
    {
        const auto endpoint = check.useTestEndpoints
                                  ? pz::Utils::AwsApiResources::URL_VERSIONS_ENDPOINT_TEST()
                                  : pz::Utils::AwsApiResources::URL_VERSIONS_ENDPOINT();
        lock.lock();

        auto& api = ApiClient::instance();
        ApiClient::SIMULATE_CONNECTION_DELAY("getVersionsJson", api.simulatedDelayMs);

        const auto options =
            juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                .withExtraHeaders("x-api-key: " + pz::Utils::AwsApiResources::AWS_API_KEY() + "\r\n")
                .withConnectionTimeoutMs(api.tokenTimeoutMs)
                .withNumRedirectsToFollow(0);

        juce::var reply;
        if (const auto stream = endpoint.createInputStream(options))
        {
            const auto body = stream->readEntireStreamAsString();
            if (body.isNotEmpty())
                reply = juce::JSON::parse(body);
        }

        if (service.expired() || !validateUpdateResponse(reply, check.showErrors))
            return {};

        return reply;
    }
    catch (const std::exception& e)
    {
        if (lock.owns_lock())
            lock.unlock();

        if (check.showErrors)
            postWarning("getVersionsJson Exception", "getVersionsJson: " + juce::String(e.what()));

        return {};
    }
}

bool UpdateManager::askListenersForItem(DownloadableItemData& item, bool showErrors)
{
    bool useItem = true;
    const juce::ScopedReadLock lock(listenerLock);
    callListeners(
        [&](UpdateManagerListener& listener)
        {
            if (!listener.UpdateItemData(item, showErrors))
                useItem = false;
        });
    return useItem;
}

void UpdateManager::runRequestWorker(std::weak_ptr<UpdateManager> service, std::shared_ptr<Check> check)
{
    const auto reply = getVersionsJson(service, *check);
    if (reply.isVoid())
    {
        postNoResultReport(service, check);
        return;
    }

    if (service.expired())
        return;

    auto& parser = check->parser;
    parser.readExpiration(reply);

    std::vector<DownloadableItemData> entries;
    parser.getUpdateItems(reply, entries);
    if (entries.empty())
    {
        postNoResultReport(service, check);
        return;
    }

    for (const auto& entry : entries)
    {
        auto item = entry;
        item.clientId = check->clientId;
        {
            const auto self = service.lock();
            if (self == nullptr)
                return;

            if (!self->askListenersForItem(item, check->showErrors))
                continue;
        }

        BuildInfo build;
        build.clientId = check->clientId;
        build.updateType = item.updateType;
        build.channelKey = fromUtf8(item.channelKey);
        build.itemKey = fromUtf8(item.itemKey);
        build.installedVersion = fromUtf8(item.installedVersion);

        try
        {
            parser.getLatestBuildInfo(reply, build);
        }
        catch (const std::exception& e)
        {
            if (check->showErrors)
                postWarning("Update Check Exception", "getLatestBuildInfo: " + juce::String(e.what()));
        }

        check->builds.push_back(std::move(build));
    }

    juce::MessageManager::callAsync(
        [service, check]
        {
            if (const auto self = service.lock())
                self->deliverResults(*check);
        });
}

void UpdateManager::postNoResultReport(std::weak_ptr<UpdateManager> service, std::shared_ptr<Check> check)
{
    juce::MessageManager::callAsync(
        [service = std::move(service), check = std::move(check)]
        {
            if (const auto self = service.lock())
            {
                self->publish(*check);
                self->reportNoResult(*check);
            }
        });
}

void UpdateManager::publish(const Check& check)
{
    currentClientId = check.clientId;
    builds = check.builds;
    latestVersion = check.parser.latestVersion;
    latestProductionVersion = check.parser.latestProductionVersion;
    minSupportedVersion = check.parser.minSupportedVersion;
    terminalVersions = check.parser.terminalVersions;
    updateAvailable = check.updateAvailable;
}

void UpdateManager::reportNoResult(const Check& check)
{
    BuildInfo empty;
    empty.clientId = check.clientId;

    const juce::ScopedReadLock lock(listenerLock);
    callListeners(
        [&](UpdateManagerListener& listener)
        {
            listener.OnUpdateCheckCompleted(empty, false, check.showErrors);
            listener.OnAllUpdateChecksComplete(check.clientId, check.builds);
        });
}

void UpdateManager::deliverResults(Check& check)
{
    bool expired = false;
    std::optional<BuildInfo> lastEarlyAccess, lastProduction;

    {
        const juce::ScopedReadLock lock(listenerLock);
        callListeners(
            [&](UpdateManagerListener& listener)
            {
                expired = listener.CheckBuildExpiration() || expired;

                for (const auto& build : check.builds)
                {
                    if (static_cast<int>(build.updateType) > static_cast<int>(UpdateType::Production))
                        continue;

                    if (build.versionStatus == 1 && build.displayVersion.isNotEmpty())
                        check.updateAvailable = true;

                    if (build.updateType == UpdateType::EarlyAccess)
                        lastEarlyAccess = build;
                    else if (build.updateType == UpdateType::Production)
                        lastProduction = build;
                }
            });
    }

    publish(check);

    const auto now = juce::Time::currentTimeMillis() / 1000;
    if (now < check.checkTime && !expired && !check.showErrors)
    {
        reportNoResult(check);
        return;
    }

    auto tellAll = [this](const BuildInfo& build, bool available, bool showErrors)
    {
        const juce::ScopedReadLock lock(listenerLock);
        callListeners([&](UpdateManagerListener& listener)
                      { listener.OnUpdateCheckCompleted(build, available, showErrors); });
    };

    if (!check.updateAvailable)
    {
        if (lastEarlyAccess && lastEarlyAccess->versionStatus != 0 &&
            lastEarlyAccess->displayVersion.isNotEmpty() && lastEarlyAccess->earlyAccessInstalled)
            tellAll(*lastEarlyAccess, false, check.showErrors);
        else if (lastProduction)
            tellAll(*lastProduction, false, check.showErrors);
    }

    if (lastProduction && lastProduction->versionStatus == 0)
        tellAll(*lastProduction, false, true);

    for (const auto& build : check.builds)
        tellAll(BuildInfo(build), check.updateAvailable, check.showErrors);

    const juce::ScopedReadLock lock(listenerLock);
    callListeners([&](UpdateManagerListener& listener)
                  { listener.OnAllUpdateChecksComplete(check.clientId, check.builds); });
}

} // namespace pz::Features
