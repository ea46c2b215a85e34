/*
 * Runs update checks against the versions catalogue on the manager's workers and reports their
 * outcome to registered listeners. CheckForUpdate fixes the settings in a shared Check whose job
 * fetches and validates the catalogue, lets the listeners accept or reject each update item and
 * fills in one build per accepted item. The job then posts either deliverResults or a no-result
 * report. Both first publish the check's data into the manager's own fields, which the listeners
 * read while they are called. The listener list is guarded by a read-write lock, and the requests
 * by a mutex the check shares.
 */
#include "features/update/UpdateManager.h"

#include "app/MessagePresenter.h"
#include "app/MessageThread.h"
#include "app/SharedConstants.h"
#include "features/update/Products.h"
#include "features/update/VersionsParser.h"
#include "platform/Platform.h"
#include "platform/Variant.h"
#include "platform/mac/MacInstalledVersion.h"
#include "platform/windows/WindowsInstalledVersion.h"
#include "tnapi/ApiClient.h"
#include "tnapi/BoundedJson.h"
#include "tnapi/HttpTransport.h"
#include "tnapi/Networking.h"

#include <optional>

namespace pz::Features
{

/** Everything one check owns, shared by its job and its posted reports. */
struct UpdateManager::Check
{
    // A null chooser is replaced by the platform's own, so the parser always has one.
    Check(ClientId id, std::int64_t time, bool show, bool testEndpoints, pz::App::Endpoints addresses,
          std::shared_ptr<std::recursive_mutex> mutex, VersionsParser::DownloadChooser chooser)
        : clientId(id), checkTime(time), showErrors(show), useTestEndpoints(testEndpoints),
          endpoints(std::move(addresses)), requestMutex(std::move(mutex)),
          parser(id, chooser != nullptr ? std::move(chooser) : VersionsParser::platformDownloadChooser())
    {
    }

    // Fixed when the check starts, so later changes to the manager's endpoint flag or chooser
    // never reach a running check.
    const ClientId clientId;
    const std::int64_t checkTime;
    const bool showErrors;
    const bool useTestEndpoints;
    const pz::App::Endpoints endpoints;
    const std::shared_ptr<std::recursive_mutex> requestMutex;

    VersionsParser parser;
    // Filled by the job and read by the posted reports; the shared pointer keeps them alive until
    // the last report has run.
    std::vector<BuildInfo> builds;
    bool updateAvailable = false;
};

std::shared_ptr<UpdateManager> UpdateManager::_instance;

namespace
{
using pz::TNAPI::ApiClient;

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

juce::String readInstalledProductVersion(UpdateManager::ClientId id)
{
    const auto key = UpdateManager::getClientKey(id);

    // The macOS reader also gets the applications folder and the numeric id; the Windows reader
    // gets only the shared data folder and the key.
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
        return pz::Platform::Mac::getInstalledProductVersion(
            pz::Platform::sharedDataFolder(),
            juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory), static_cast<int>(id),
            key, simulateFileDelay);
    else
        return pz::Platform::Windows::getInstalledProductVersion(pz::Platform::sharedDataFolder(), key,
                                                                 simulateFileDelay);
}

juce::String fromUtf8(const std::string& text)
{
    // The byte length is passed explicitly, so the whole string is converted.
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}
} // namespace

UpdateManager::UpdateManager() = default;

UpdateManager::~UpdateManager()
{
    // The jobs capture this manager; they are drained before its listener list is cleared.
    workers.drain();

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
    return Products::key(id);
}

UpdateManager::ClientId UpdateManager::getClientIdForKey(juce::String const& key)
{
    return Products::forKey(key);
}

juce::String UpdateManager::getInstalledProductVersion(ClientId id)
{
    // Every row of a product's builds asks: within a snapshot of the machine, the file is read once.
    if (const auto* snapshot = pz::Platform::FactsSnapshot::current())
        return snapshot->remembered("installed-version:" + juce::String(static_cast<int>(id)),
                                    [id] { return readInstalledProductVersion(id); });

    // Outside a snapshot the file is read on every call; inside one the memo key holds the numeric
    // id, so products sharing a catalogue key, such as the local-help ones, are remembered apart.
    return readInstalledProductVersion(id);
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
    // A running transfer, an unreachable network or the None product refuse the check before any
    // state is touched, and the caller gets false.
    if (ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
        return false;

    if (!pz::Utils::Networking::IsInternetReachable() || clientId == ClientId::None)
        return false;

    // Cleared before the job starts, so it reads false until a check delivers.
    updateAvailable = false;

    VersionsParser::DownloadChooser chooser;
    {
        // Copied under its lock so that a concurrent setDownloadChooser cannot change it mid-copy.
        const std::lock_guard<std::mutex> guard(chooserLock);
        chooser = downloadChooser;
    }

    auto check =
        std::make_shared<Check>(clientId, checkTime, showErrors, useTestEndpoints.load(),
                                ApiClient::instance().GetEndpoints(), requestMutex, std::move(chooser));
    // The job holds the check by shared pointer and the manager by raw pointer; the caller learns
    // whether the workers accepted it.
    return workers.start([this, check](pz::App::Workers::Job& job) { runRequestWorker(job, check); });
}

bool UpdateManager::isChecking() const
{
    return !workers.isIdle();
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

    // Three outcomes fail: no reply (code 1, "No Response"), a non-zero errorCode (that code, no
    // error text), and any errors member at all (code 0). For errors [{message:""},{message:"Bad
    // key"}] the text ends "Error: Bad key"; an errors member that is empty or not a list still
    // fails, with no error text.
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

    // Only the warning depends on showErrors; the result is false either way.
    if (showErrors)
        postWarning("Update Check Error", result.getErrorMessage());

    return false;
}

void UpdateManager::postWarning(const juce::String& title, const juce::String& message)
{
    // Shown later on the message thread, so title and message are captured by value.
    pz::App::MessageThread::post(
        [title, message]
        {
            pz::App::MessagePresenter::get().showNotice(
                {pz::App::MessagePresenter::Icon::Warning, title, message, firstDocumentWindow()});
        });
}

juce::var UpdateManager::getVersionsJson(pz::App::Workers::Job& job, const Check& check)
{
    // Deferred so that the endpoint text is built before the shared mutex is taken, and so the
    // handler can tell whether it holds it.
    std::unique_lock<std::recursive_mutex> lock(*check.requestMutex, std::defer_lock);

    try
    {
        const auto endpoint = check.useTestEndpoints
                                  ? pz::Utils::AwsApiResources::URL_VERSIONS_ENDPOINT_TEST(check.endpoints)
                                  : pz::Utils::AwsApiResources::URL_VERSIONS_ENDPOINT(check.endpoints);
        // Held through the request, so checks sharing this mutex send one request at a time; the
        // unique_lock releases it on return.
        lock.lock();

        auto& api = ApiClient::instance();
        ApiClient::SIMULATE_CONNECTION_DELAY("getVersionsJson", api.simulatedDelayMs);

        // A GET with the key header; a redirect is not followed (its own reply is read instead).
        pz::TNAPI::HttpRequest request;
        request.url = endpoint;
        request.headers = "x-api-key: " + pz::Utils::AwsApiResources::AWS_API_KEY(check.endpoints) + "\r\n";
        request.timeoutMs = api.tokenTimeoutMs;
        request.maxRedirects = 0;
        request.maxBodyBytes = pz::TNAPI::BoundedJson::maxCatalogueBytes;

        // A reply past the size or nesting bounds is no catalogue: it fails as one that is not JSON.
        juce::var reply;
        // An unanswered request leaves the reply void, which validation reports as "No Response"
        // with code 1.
        if (const auto response = pz::TNAPI::HttpTransport::send(request); response.answered)
            reply = pz::TNAPI::BoundedJson::parse(response.body);

        // A service that is going reports nothing, not even a failure.
        if (job.shouldStop() || !job.lockOwner() || !validateUpdateResponse(reply, check.showErrors))
            return {};

        return reply;
    }
    catch (const std::exception& e)
    {
        // Released before the warning is posted, so another check's request is not held up by it.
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
    // Every listener is asked, even after one has rejected the item, and each may change it; a
    // single false rejects it.
    callListeners(
        [&](UpdateManagerListener& listener)
        {
            if (!listener.UpdateItemData(item, showErrors))
                useItem = false;
        });
    return useItem;
}

void UpdateManager::runRequestWorker(pz::App::Workers::Job& job, std::shared_ptr<Check> check)
{
    const auto reply = getVersionsJson(job, *check);
    // When the job is told to stop or its lockOwner test fails, nothing is reported, not even a
    // no-result.
    if (job.shouldStop() || !job.lockOwner())
        return;

    if (reply.isVoid())
    {
        // A failed or invalid fetch still reaches the listeners, as a no-result report.
        postNoResultReport(job, check);
        return;
    }

    auto& parser = check->parser;
    // The expiry data is read before the items, so it is published even when no item follows.
    parser.readExpiration(reply);

    std::vector<DownloadableItemData> entries;
    parser.getUpdateItems(reply, entries);
    if (entries.empty())
    {
        postNoResultReport(job, check);
        return;
    }

    for (const auto& entry : entries)
    {
        auto item = entry;
        // Each item gets the checked product before listeners see it, whatever the parser set.
        item.clientId = check->clientId;
        {
            // Ownership is tested afresh for every item and held across the listener call.
            const auto held = job.lockOwner();
            if (!held || job.shouldStop())
                return;

            if (!askListenersForItem(item, check->showErrors))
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

        // A build whose details could not be read is kept anyway, with the fields set above, after
        // the optional warning.
        check->builds.push_back(std::move(build));
    }

    // Delivery runs later through the job's post; the check travels with it by shared pointer.
    job.post([this, check] { deliverResults(*check); });
}

void UpdateManager::postNoResultReport(pz::App::Workers::Job& job, std::shared_ptr<Check> check)
{
    job.post(
        [this, check = std::move(check)]
        {
            // Publishing first overwrites the manager's fields with this check's data, even though
            // it found no builds.
            publish(*check);
            reportNoResult(*check);
        });
}

void UpdateManager::publish(const Check& check)
{
    // Every field a listener may read during the reports that follow is overwritten with this
    // check's values.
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

    // Each listener gets its no-result completion and then its all-complete before the next one is
    // called; on a suppressed delivery the build list passed here is full.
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
    // The listeners' expiry test reads this check's expiry data and product: they are published
    // before it is asked.
    publish(check);

    bool expired = false;
    std::optional<BuildInfo> lastEarlyAccess, lastProduction;

    {
        const juce::ScopedReadLock lock(listenerLock);
        callListeners(
            [&](UpdateManagerListener& listener)
            {
                // The listener is called before the ||, so every listener is asked even after one
                // has reported expiry.
                expired = listener.CheckBuildExpiration() || expired;

                // The scan runs inside the listener loop, once per listener; with no listener no
                // update is found and no fallback build is picked.
                for (const auto& build : check.builds)
                {
                    // Types that come after Production in the enum are skipped.
                    if (static_cast<int>(build.updateType) > static_cast<int>(UpdateType::Production))
                        continue;

                    if (build.versionStatus == 1 && build.displayVersion.isNotEmpty())
                        check.updateAvailable = true;

                    // The last matching build in list order wins.
                    if (build.updateType == UpdateType::EarlyAccess)
                        lastEarlyAccess = build;
                    else if (build.updateType == UpdateType::Production)
                        lastProduction = build;
                }
            });
    }

    // Set again because publish ran before the scan changed it.
    updateAvailable = check.updateAvailable;

    const auto now = juce::Time::currentTimeMillis() / 1000;
    // Both sides are in seconds: a quiet check whose checkTime lies an hour ahead, with nothing
    // expired, gives only a no-result report, although its builds are already published.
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
        // With no update, a live early-access build that is installed is reported; otherwise the
        // last production build, if there is one.
        if (lastEarlyAccess && lastEarlyAccess->versionStatus != 0 &&
            lastEarlyAccess->displayVersion.isNotEmpty() && lastEarlyAccess->earlyAccessInstalled)
            tellAll(*lastEarlyAccess, false, check.showErrors);
        else if (lastProduction)
            tellAll(*lastProduction, false, check.showErrors);
    }

    // A production build with status 0 is reported with errors shown, whatever the check's
    // setting, and may be reported twice.
    if (lastProduction && lastProduction->versionStatus == 0)
        tellAll(*lastProduction, false, true);

    // Every build then goes out with the check's overall update flag.
    for (const auto& build : check.builds)
        tellAll(BuildInfo(build), check.updateAvailable, check.showErrors);

    const juce::ScopedReadLock lock(listenerLock);
    // The all-complete call comes last, after every per-build report.
    callListeners([&](UpdateManagerListener& listener)
                  { listener.OnAllUpdateChecksComplete(check.clientId, check.builds); });
}

} // namespace pz::Features
