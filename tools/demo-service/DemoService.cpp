/*
 * Runs the local HTTP service on a thread of its own, hands the asset, versions and account route
 * groups a shared server, and logs each request it sees. start() or setRootMode() bind through
 * bindAndServe(), and stop() tears down in a fixed order: it wakes held requests, stops the
 * server, then joins its thread. The root mode is shared with GET / handlers under rootLock, so a
 * stalled root can be held and woken. The request log sits behind its own mutex and is read back
 * as copies.
 */
#include "DemoService.h"

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "VersionsRoutes.h"

#include <chrono>
#include <cstdlib>

namespace stowport::demo
{

std::string RequestRecord::header(const std::string& name) const
{
    // Header names compare case-insensitively; the first match wins, and a missing header gives an
    // empty string.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;

    return {};
}

std::string RequestRecord::param(const std::string& name) const
{
    const auto found = params.find(name);
    // Parameters can repeat, so this returns the value of one entry with that key; use paramOrder
    // to see every value.
    return found != params.end() ? found->second : std::string();
}

DemoService::DemoService() : DemoService(Options()) {}

DemoService::DemoService(Options opts) : options(std::move(opts))
{
    // Options are moved in first so that the route objects below, which keep a reference to this
    // service, find the data folder already settled.
    if (options.dataFolder.empty())
        options.dataFolder = sampleDataFolder();

    assetRoutes = std::make_unique<AssetRoutes>(*this);
    versionsRoutes = std::make_unique<VersionsRoutes>(*this);
    accountRoutes = std::make_unique<AccountRoutes>(*this);
}

DemoService::~DemoService()
{
    // Stopping here joins the server thread before the route objects go, so no handler outlives
    // what it uses.
    stop();
}

std::filesystem::path DemoService::sampleDataFolder()
{
    return STOWPORT_DEMO_DATA_DIR;
}

std::string DemoService::baseUrl() const
{
    return "http://" + options.host + ":" + std::to_string(boundPort);
}

void DemoService::exportEndpoints() const
{
    const auto base = baseUrl();
    // All four endpoint variables get the same base address, overwriting any value already in the
    // environment.
    for (const char* name :
         {"STOWPORT_ACCOUNT_URL", "STOWPORT_API_URL", "STOWPORT_WEB_ROOT", "STOWPORT_VERSIONS_URL"})
        ::setenv(name, base.c_str(), 1);
}

bool DemoService::start()
{
    // A second start while listening keeps the running server and its port.
    if (listening)
        return true;

    return bindAndServe();
}

bool DemoService::bindAndServe()
{
    {
        const std::lock_guard<std::mutex> guard(rootLock);
        // A restart must clear the flag a previous stop() set, or stalled roots would pass
        // straight through.
        stopping = false;
    }

    server = std::make_unique<httplib::Server>();
    server->set_keep_alive_max_count(100);
    server->set_read_timeout(5, 0);
    registerRoutes(*server);

    // The first start picks the port; a restart after a refusal takes the same one again.
    if (boundPort == 0 && options.port == 0)
    {
        boundPort = server->bind_to_any_port(options.host);
        if (boundPort <= 0)
        {
            // A failed ephemeral bind leaves the port at zero, so the next attempt picks a fresh
            // one.
            boundPort = 0;
            return false;
        }
    }
    else
    {
        // Once a port is known it is reused, so URLs handed out before a Refuse keep working after
        // the service comes back.
        const int wanted = boundPort != 0 ? boundPort : options.port;
        if (!server->bind_to_port(options.host, wanted))
            return false;
        boundPort = wanted;
    }

    listening = true;
    serverThread = std::thread([this] { server->listen_after_bind(); });

    // A stop() before the accept loop runs would be lost and leave the thread waiting forever.
    for (int i = 0; i < 2000 && !server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    return true;
}

void DemoService::stop()
{
    {
        const std::lock_guard<std::mutex> guard(rootLock);
        // The flag is set under rootLock so a request entering waitWhileRootStalls either sees it
        // or is already waiting and gets the notify.
        stopping = true;
    }
    rootModeChanged.notify_all();
    // Held asset and account bodies are released before server->stop(), because the join below
    // waits for handler threads that would otherwise never return.
    assetRoutes->releaseAll();
    accountRoutes->releaseAll();

    if (server != nullptr)
        server->stop();

    if (serverThread.joinable())
        serverThread.join();

    server.reset();
    listening = false;
}

void DemoService::setRootMode(RootMode mode)
{
    RootMode previous;
    {
        const std::lock_guard<std::mutex> guard(rootLock);
        // Exchanging under rootLock keeps the mode change and the wake-up ordered with the
        // waiters' predicate check.
        previous = currentRootMode.exchange(mode);
    }
    rootModeChanged.notify_all();

    // Only a move into or out of Refuse changes the socket; for example, Stall to Ok just wakes
    // held requests, while Ok to Refuse stops listening.
    if (mode == RootMode::Refuse && previous != RootMode::Refuse)
        stop();
    else if (mode != RootMode::Refuse && previous == RootMode::Refuse)
        bindAndServe();
}

int DemoService::heldRootRequests() const
{
    const std::lock_guard<std::mutex> guard(rootLock);
    return rootRequestsHeld;
}

void DemoService::waitWhileRootStalls()
{
    std::unique_lock<std::mutex> guard(rootLock);
    if (currentRootMode.load() != RootMode::Stall || stopping)
        return;

    // The count is taken and released under rootLock, which heldRootRequests() reads.
    ++rootRequestsHeld;
    // The predicate guards against spurious wake-ups: the request stays held until the mode leaves
    // Stall or the service stops.
    rootModeChanged.wait(guard, [this] { return currentRootMode.load() != RootMode::Stall || stopping; });
    --rootRequestsHeld;
}

void DemoService::record(const httplib::Request& request)
{
    RequestRecord entry;
    entry.method = request.method;
    entry.path = request.path;
    entry.body = request.body;

    for (const auto& [key, value] : request.headers)
        entry.headers.emplace(key, value);

    // httplib keeps parameters sorted; the order they were sent in comes from the raw text.
    auto addPairs = [&entry](const std::string& text)
    {
        httplib::Params ordered;
        std::size_t start = 0;
        // Pairs are split on '&' and empty ones skipped; for example "b=2&&a=1&a" records (b,2),
        // (a,1), (a,"") in that order, and a trailing '&' ends the loop at an empty pair.
        while (start <= text.size() && !text.empty())
        {
            const auto end = text.find('&', start);
            const auto pair = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!pair.empty())
            {
                const auto eq = pair.find('=');
                const auto key = httplib::detail::decode_url(pair.substr(0, eq), true);
                const auto value = eq == std::string::npos
                                       ? std::string()
                                       : httplib::detail::decode_url(pair.substr(eq + 1), true);
                entry.paramOrder.emplace_back(key, value);
                entry.params.emplace(key, value);
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    };

    const auto query = request.target.find('?');
    if (query != std::string::npos)
        addPairs(request.target.substr(query + 1));

    // Form bodies are parsed only when the Content-Type says urlencoded, so JSON or other bodies
    // add no parameters.
    if (request.get_header_value("Content-Type").find("application/x-www-form-urlencoded") !=
        std::string::npos)
        addPairs(request.body);

    const std::lock_guard<std::mutex> lock(logLock);
    log.push_back(std::move(entry));
}

std::vector<RequestRecord> DemoService::requests() const
{
    const std::lock_guard<std::mutex> lock(logLock);
    return log;
}

std::vector<RequestRecord> DemoService::requestsTo(const std::string& path) const
{
    std::vector<RequestRecord> matching;
    const std::lock_guard<std::mutex> lock(logLock);
    for (const auto& entry : log)
        if (entry.path == path)
            matching.push_back(entry);

    return matching;
}

void DemoService::clearRequests()
{
    const std::lock_guard<std::mutex> lock(logLock);
    log.clear();
}

void DemoService::registerRoutes(httplib::Server& srv)
{
    // After routing, so that the body of a form has been read; also runs for unknown paths.
    srv.set_post_routing_handler([this](const httplib::Request& request, httplib::Response&)
                                 { record(request); });

    srv.Get("/",
            [this](const httplib::Request&, httplib::Response& response)
            {
                // The stall comes before the Unavailable check, so a held request released by
                // switching to Unavailable answers 503.
                waitWhileRootStalls();
                if (currentRootMode.load() == RootMode::Unavailable)
                {
                    response.status = 503;
                    response.set_content("Service Unavailable", "text/plain");
                    return;
                }
                response.set_content("<!doctype html><title>Demo service</title>", "text/html");
            });

    assetRoutes->registerRoutes(srv);
    versionsRoutes->registerRoutes(srv);
    accountRoutes->registerRoutes(srv);
}

} // namespace stowport::demo
