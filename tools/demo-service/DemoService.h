#pragma once

// The local stand-in for every outside service the program talks to: the reachability root, the
// versions catalogue, the account service and web API, and the asset hosts. Tests run it in-process
// on an ephemeral port; the demo runs the same code as an executable.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stowport::demo
{

class AccountRoutes;
class AssetRoutes;
class VersionsRoutes;

/** One request as the service saw it. */
struct RequestRecord
{
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;              // query and form parameters, decoded
    std::vector<std::pair<std::string, std::string>> paramOrder; // the same, in the order sent
    std::multimap<std::string, std::string> headers;
    std::string body;

    std::string header(const std::string& name) const;
    std::string param(const std::string& name) const;
};

class DemoService
{
public:
    struct Options
    {
        std::string host = "127.0.0.1";
        int port = 0;                     // 0 picks a free port
        std::filesystem::path dataFolder; // catalogue and assets; empty for the built-in sample
    };

    enum class RootMode
    {
        Ok,          // GET / answers 200
        Unavailable, // GET / answers 503
        Refuse,      // the service stops listening: every connection is refused
        Stall        // GET / is held without an answer until the mode changes or the service stops
    };

    DemoService();
    explicit DemoService(Options options);
    ~DemoService();

    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    /** Binds and starts serving on a thread of its own; false when the port cannot be bound. */
    bool start();
    void stop();
    bool isListening() const { return listening.load(); }

    int port() const { return boundPort; }
    std::string baseUrl() const;
    const std::filesystem::path& dataFolder() const { return options.dataFolder; }

    /** Points this process's STOWPORT_* endpoint variables at the service. */
    void exportEndpoints() const;

    void setRootMode(RootMode mode);
    RootMode rootMode() const { return currentRootMode.load(); }
    /** Requests for GET / that a stalling root holds right now. */
    int heldRootRequests() const;

    AssetRoutes& assets() { return *assetRoutes; }
    VersionsRoutes& versions() { return *versionsRoutes; }
    AccountRoutes& account() { return *accountRoutes; }

    std::vector<RequestRecord> requests() const;
    std::vector<RequestRecord> requestsTo(const std::string& path) const;
    void clearRequests();

    /** The folder of the sample data shipped with the sources. */
    static std::filesystem::path sampleDataFolder();

private:
    void registerRoutes(httplib::Server& server);
    void record(const httplib::Request& request);
    bool bindAndServe();
    void waitWhileRootStalls();

    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;
    int boundPort = 0;
    std::atomic<bool> listening{false};
    std::atomic<RootMode> currentRootMode{RootMode::Ok};

    mutable std::mutex rootLock;
    std::condition_variable rootModeChanged;
    int rootRequestsHeld = 0;
    bool stopping = false;

    std::unique_ptr<AssetRoutes> assetRoutes;
    std::unique_ptr<VersionsRoutes> versionsRoutes;
    std::unique_ptr<AccountRoutes> accountRoutes;

    mutable std::mutex logLock;
    std::vector<RequestRecord> log;
};

} // namespace stowport::demo
