#pragma once

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"
#include "app/Workers.h"
#include "platform/InstallerProcess.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pz::Features
{

class VersionsParser;

/** The update service: fetches the versions catalogue of one product, validates the reply, turns
    it into build records and reports them to its listeners.

    Each check is a job of the service's own workers, with a context of its own (product, builds,
    expiry data, latest-version texts, flags, the addresses it was started with), so that
    overlapping checks never share state. The "last check" members below are published from that
    context on the message thread when the check is reported, and are read there. A check touches
    the service only while it holds it (its job's owner lock), and its reports run only while the
    service lives. */
class UpdateManager
{
public:
    /** A catalogue product. 11 to 13 share the key of 10; 100 means no product. Unscoped, as
        product ids are compared with and stored as plain integers throughout the program. */
    enum ClientId : std::int32_t
    {
        Wqd = 0,
        Corvel = 1,
        Pennic = 2,
        Stowport = 3,
        CorvelMembership = 4,
        PennicMembership = 5,
        Ostinel = 6,
        Thrumwell = 7,
        Kadrenne = 8,
        WqdThemeEditor = 9,
        HelpDocs = 10,
        HelpDocsPennic = 11,
        HelpDocsCorvel = 12,
        HelpDocsWqd = 13,
        SarquelQxr = 14,
        Velisto = 15,
        CorePlugins = 16,
        VNPlugins = 17,
        TrellaneModules = 18,
        None = 100
    };

    /** The release channel of a catalogue entry; None for the product entry itself or an object
        member that is no known channel. */
    enum class UpdateType : std::int32_t
    {
        Beta = 0,
        EarlyAccess = 1,
        Production = 2,
        AddOns = 3,
        None = 100
    };

    /** One build: one version of one product on one channel. */
    struct BuildInfo
    {
        ClientId clientId = ClientId::None;
        UpdateType updateType = UpdateType::None;
        juce::String channelKey;
        juce::String itemKey;
        juce::Time releaseDate;
        juce::Uuid uuid;
        std::int64_t downloadSize = 0;
        std::int32_t versionStatus = 0; // 0 not parsed, 1 newer than installed, 2 not newer
        juce::String displayVersion;
        juce::String installedVersion;
        juce::String version;
        juce::String description;
        juce::String changelogId;
        bool promoEnabled = false;
        std::int32_t promoTimeout = 20;
        juce::String promoContentId;
        juce::URL downloadUrl;
        juce::URL linkGeneral;
        juce::URL linkWhatsNew;
        bool earlyAccessInstalled = false;
        bool isPremiumAddOn = false;
        std::int32_t itemStatus = 0; // 4 once the item's installer has been started
    };

    /** One installer download of an item: the transfer id, where from and where to. */
    struct ItemDownloadRequest
    {
        juce::Uuid id;
        juce::URL url;
        juce::File target;
    };

    /** One catalogue entry before it is parsed (UTF-8 texts). */
    struct DownloadableItemData
    {
        ClientId clientId = ClientId::None; // the product whose check found the entry
        UpdateType updateType = UpdateType::None;
        std::string channelKey;
        std::string itemKey;
        std::string installedVersion;
    };

    class UpdateManagerListener
    {
    public:
        virtual ~UpdateManagerListener() = default;

        /** Worker thread: fill in item.installedVersion; false drops the entry. */
        virtual bool UpdateItemData(DownloadableItemData& item, bool showErrors) = 0;
        /** Message thread, once per delivery before any build: true when the running build expired. */
        virtual bool CheckBuildExpiration() = 0;
        /** Message thread: one build of the check, or an empty build when it found nothing. */
        virtual void OnUpdateCheckCompleted(BuildInfo const& build, bool updateAvailable,
                                            bool showErrors) = 0;
        /** Message thread: always the last call of a check. */
        virtual void OnAllUpdateChecksComplete(ClientId clientId, std::vector<BuildInfo> const& builds) = 0;
    };

    /** Use GetInstance; tests may make services of their own. */
    UpdateManager();
    virtual ~UpdateManager();

    /** The process-wide service, created on the first call; null once it has been destroyed. */
    static UpdateManager* GetInstance();

    static juce::String getClientKey(ClientId id);
    static ClientId getClientIdForKey(juce::String const& key);

    /** The installed version of a product, empty when none can be found. Any thread. */
    static juce::String getInstalledProductVersion(ClientId id);

    void addListener(UpdateManagerListener* listener);
    void removeListener(UpdateManagerListener* listener);

    /** Starts a check of one product on a worker of its own, against the web API client's
        addresses; false when none was started (a transfer is active, the internet is unreachable
        or the product is None). */
    bool CheckForUpdate(ClientId clientId, std::int64_t checkTime, bool showErrors);

    /** True while a check started here has not delivered its last report. */
    bool isChecking() const;

    /** Ok, or the failure message shown to the user, for a reply of the versions service. */
    static juce::Result checkUpdateResponse(const juce::var& reply);

    /** checkUpdateResponse, with the failure shown (posted to the message thread) when asked. */
    static bool validateUpdateResponse(const juce::var& reply, bool showErrors);

    /** Replaces the platform's choice of download object for the checks started from now on
        (tests; an empty function restores the platform's). */
    void
    setDownloadChooser(std::function<juce::var(const juce::var& version, juce::String& shortName)> chooser);

    std::atomic<bool> useTestEndpoints{false};
    std::atomic<bool> updateAvailable{false};

    // The last reported check. Written and read on the message thread only.
    std::vector<BuildInfo> builds;
    juce::String latestVersion;
    juce::String latestProductionVersion;
    juce::String minSupportedVersion;
    juce::StringArray terminalVersions;
    ClientId currentClientId = ClientId::None;

    // --- per-item installer tasks (platform/windows/UpdateManagerItems.cpp) -------------------------
    // The item list and its download folder belong to the message thread, and so do these calls.

    /** A copy of the item's download URL; empty for an index beyond the list. */
    juce::URL getItemInstallerUrl(unsigned int index) const;

    /** Where the item's installer is saved: the item download folder (the platform's download
        folder when that is empty), named after the URL's last path segment; empty when the URL
        gives no usable name. */
    juce::File getItemInstallerFile(unsigned int index) const;

    /** Starts the item's installer unattended; true (and the item's status 4) when it is still
        running right after the start. */
    bool runItemInstaller(unsigned int index);

    /** Runs the item's installer once its download is no longer active, then calls `done` when the
        installer started. The end of the download is looked for on a timer while the service lives. */
    void installItemWhenDownloaded(unsigned int index, std::function<void()> done);

    /** Downloads the request's URL to its target as an installer transfer and returns when the
        transfer has ended, with its outcome. Refused while another transfer runs, whose state it
        would otherwise reset. */
    static juce::Result downloadItem(ItemDownloadRequest& request);

    std::vector<BuildInfo> items;
    std::string itemDownloadFolder; // UTF-8; empty for the platform's download folder

private:
    struct Check;

    void runRequestWorker(pz::App::Workers::Job& job, std::shared_ptr<Check> check);
    static juce::var getVersionsJson(pz::App::Workers::Job& job, const Check& check);
    void postNoResultReport(pz::App::Workers::Job& job, std::shared_ptr<Check> check);
    static void postWarning(const juce::String& title, const juce::String& message);

    bool askListenersForItem(DownloadableItemData& item, bool showErrors);
    void publish(const Check& check);
    void reportNoResult(const Check& check);
    void deliverResults(Check& check);

    /** Calls every listener; the caller holds listenerLock for reading. Readers on several threads
        may do this at once, so each walks its own copy of the list: the list's own iteration
        keeps shared state that concurrent walks would corrupt. */
    template <typename Callback> void callListeners(Callback&& callback)
    {
        const auto copy = listeners.getListeners();
        for (auto* listener : copy)
            callback(*listener);
    }

    juce::ListenerList<UpdateManagerListener> listeners;
    juce::ReadWriteLock listenerLock;

    std::mutex chooserLock;
    std::function<juce::var(const juce::var&, juce::String&)> downloadChooser;

    // Shared with the checks, so that a request still in flight after the service has gone can
    // let go of it.
    std::shared_ptr<std::recursive_mutex> requestMutex = std::make_shared<std::recursive_mutex>();

    // Item installers that were started, kept so that each one's exit is collected; started as
    // programs only, never through a shell.
    pz::Platform::InstallerProcess itemInstallers;

    static std::shared_ptr<UpdateManager> _instance;

    // The checks; declared last, so that they are drained before any other member goes.
    pz::App::Workers workers;

    JUCE_DECLARE_NON_COPYABLE(UpdateManager)
};

} // namespace pz::Features
