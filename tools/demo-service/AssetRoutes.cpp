/*
 * Serves the demo service's asset downloads, with per-name switchable failures, pacing and holds.
 * A request to serve() takes a snapshot of the asset's behaviour and source under the lock, counts
 * the request, and answers 404, 500 or an XML error at once when the behaviour says so. Otherwise
 * it builds a content provider that streams the file, or generated bytes, in pieces. It can cut
 * the body short, drop the connection, slow its rate, or stop at hold points until resume(). The
 * lock guards the behaviours, sizes and counters, and a generation counter wakes held bodies.
 * releaseAll() frees every held body so the server can stop, and registerRoutes() clears it again.
 */
#include "AssetRoutes.h"

#include "DemoService.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace stowport::demo
{

namespace
{
// Largest piece one provider call writes; paced bodies use smaller pieces.
constexpr std::size_t chunkSize = 64 * 1024;

// Generated content is the alphabet repeated by offset, so any offset can be produced without
// state: offset 27 gives 'B'.
char generatedByte(std::int64_t offset)
{
    return static_cast<char>('A' + offset % 26);
}

// Rejects empty names, absolute paths and any "." or ".." component; "a/../b" is refused.
bool safeName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;

    const std::filesystem::path path(name);
    return std::none_of(path.begin(), path.end(),
                        [](const auto& part) { return part == ".." || part == "."; });
}

bool isInstallerName(const std::string& name)
{
    // Matches names such as "tool-1.2.3-linux64.sh": letters, a dash, a version starting with a
    // digit, a dash, letters or digits, then ".sh".
    static const std::regex pattern(R"([A-Za-z]+-[0-9][0-9.]*-[A-Za-z0-9]+\.sh)");
    return std::regex_match(name, pattern);
}

/** The port of an address of the kernel's TCP table ("0100007F:1F90"), or -1. */
long portOf(const std::string& address)
{
    const auto colon = address.rfind(':');
    // The port is the hex after the last colon, read in base 16: "1F90" gives 8080.
    return colon == std::string::npos ? -1 : std::strtol(address.c_str() + colon + 1, nullptr, 16);
}

/** Whether the client of a loopback connection has read every byte the server sent on it: the
    server's send queue and the client's receive queue in the kernel's table are both empty (a
    connection missing from the table has nothing queued). */
bool clientHasReadEverything(int serverPort, int clientPort)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column heads

    bool drained = true;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        // Lines that don't split into these five fields are skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues))
            continue;

        // The queues field holds the send and receive queues in hex, separated by a colon.
        const auto colon = queues.find(':');
        if (colon == std::string::npos)
            continue;
        const auto sendQueue = std::strtoul(queues.c_str(), nullptr, 16);
        const auto receiveQueue = std::strtoul(queues.c_str() + colon + 1, nullptr, 16);

        // The server's end counts its send queue and the client's end its receive queue. Any
        // non-empty queue makes the result false.
        if (portOf(local) == serverPort && portOf(remote) == clientPort)
            drained = drained && sendQueue == 0;
        else if (portOf(local) == clientPort && portOf(remote) == serverPort)
            drained = drained && receiveQueue == 0;
    }
    return drained;
}

/** Waits, for a bounded time, until the client has read every byte sent on the connection. */
void waitUntilClientHasRead(int serverPort, int clientPort)
{
    // Polls every millisecond and gives up after ten seconds, so a client that never reads delays
    // a hold by ten seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!clientHasReadEverything(serverPort, clientPort) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

AssetRoutes::AssetRoutes(DemoService& service) : owner(service) {}

void AssetRoutes::setDefaultBehaviour(const Behaviour& behaviour)
{
    const std::lock_guard<std::mutex> guard(lock);
    defaultBehaviour = behaviour;
}

void AssetRoutes::setBehaviour(const std::string& name, const Behaviour& behaviour)
{
    const std::lock_guard<std::mutex> guard(lock);
    behaviours[name] = behaviour;
}

void AssetRoutes::clearBehaviours()
{
    const std::lock_guard<std::mutex> guard(lock);
    behaviours.clear();
    defaultBehaviour = {};
}

void AssetRoutes::addGeneratedAsset(const std::string& name, std::int64_t size)
{
    const std::lock_guard<std::mutex> guard(lock);
    generated[name] = size;
}

void AssetRoutes::resume()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Bumping the generation wakes every body waiting on the old one. A body that pauses later
        // waits for the next resume().
        ++resumeGeneration;
    }
    resumed.notify_all();
}

bool AssetRoutes::isPaused() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return pausedBodies > 0;
}

// Counts every hold ever reached, including ones already resumed; nothing shown resets it.
int AssetRoutes::holdsReached() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return holds;
}

int AssetRoutes::requestCount(const std::string& name) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = requests.find(name);
    return found != requests.end() ? found->second : 0;
}

void AssetRoutes::releaseAll()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Makes current waiters end their bodies and later waits return at once, until
        // registerRoutes() clears it.
        releasing = true;
        ++resumeGeneration;
    }
    resumed.notify_all();
}

std::string AssetRoutes::urlFor(const std::string& name) const
{
    return owner.baseUrl() + "/assets/" + name;
}

std::string AssetRoutes::redirectingUrlFor(const std::string& name, int hops) const
{
    return owner.baseUrl() + "/redirect/" + std::to_string(hops) + "/" + name;
}

// Called by serve() with the lock held, since it reads the generated sizes. Generated names come
// first, then files under assets, then the installer template.
std::optional<AssetRoutes::Source> AssetRoutes::findSource(const std::string& name) const
{
    if (!safeName(name))
        return std::nullopt;

    if (const auto found = generated.find(name); found != generated.end())
        return Source{{}, found->second, true};

    auto file = owner.dataFolder() / "assets" / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
    {
        file = owner.dataFolder() / installerTemplate;
        // The template stands in for any missing asset whose name looks like an installer.
        if (!isInstallerName(name) || !std::filesystem::is_regular_file(file, error))
            return std::nullopt;
    }

    return Source{file, static_cast<std::int64_t>(std::filesystem::file_size(file, error)), false};
}

bool AssetRoutes::waitWhilePaused()
{
    std::unique_lock<std::mutex> guard(lock);
    if (releasing)
        return false;

    // The generation is taken under the lock, so only a resume() after this point ends the wait.
    // The predicate also covers spurious wake-ups.
    const auto generation = resumeGeneration;
    ++pausedBodies;
    ++holds;
    resumed.wait(guard, [&] { return resumeGeneration != generation; });
    --pausedBodies;
    // False after releaseAll(), which makes the provider return false and drop the connection.
    return !releasing;
}

void AssetRoutes::registerRoutes(httplib::Server& server)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Allows bodies to be held again after an earlier releaseAll().
        releasing = false;
    }

    server.Get(R"(/assets/(.+))", [this](const httplib::Request& request, httplib::Response& response)
               { serve(request.matches[1].str(), request.local_port, request.remote_port, response); });

    // /redirect/<n>/<name>: the first of n redirects that end at /assets/<name>.
    server.Get(R"(/redirect/([0-9]{1,3})/(.+))",
               [](const httplib::Request& request, httplib::Response& response)
               {
                   // At most three digits, so the number fits an int. /redirect/3/x leads to
                   // /redirect/2/x, then /redirect/1/x, then /assets/x; a count of 0 or 1 goes
                   // straight to the asset.
                   const int hops = std::stoi(request.matches[1].str());
                   const auto name = request.matches[2].str();
                   response.set_redirect(hops <= 1 ? "/assets/" + name
                                                   : "/redirect/" + std::to_string(hops - 1) + "/" + name);
               });
}

void AssetRoutes::serve(const std::string& name, int serverPort, int clientPort, httplib::Response& response)
{
    Behaviour behaviour;
    std::optional<Source> source;
    int requestNumber = 0;
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto found = behaviours.find(name);
        // The behaviour is copied, so changes made during the download don't affect this request.
        behaviour = found != behaviours.end() ? found->second : defaultBehaviour;
        source = findSource(name);
        // Counted before any failure check, so refused requests count too; the first request of a
        // name is number 1.
        requestNumber = ++requests[name];
    }

    if (!source || behaviour.failure == Failure::NotFound)
    {
        response.status = 404;
        response.set_content("<html><body>Not Found</body></html>", "text/html");
        return;
    }

    if (behaviour.failure == Failure::ServerError)
    {
        response.status = 500;
        response.set_content("<html><body>Internal Server Error</body></html>", "text/html");
        return;
    }

    // Answers 200 with an XML error for the first xmlBodyCount requests of the name, then
    // normally. With a count of 2, requests 1 and 2 get XML and request 3 gets the body.
    if (behaviour.failure == Failure::XmlBody && requestNumber <= behaviour.xmlBodyCount)
    {
        response.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Error><Code>SlowDown</Code><Message>Please try again.</Message></Error>\n",
                             "application/xml");
        return;
    }

    const std::int64_t fileSize = source->size;
    std::int64_t bodySize = fileSize;
    std::int64_t stopAt = fileSize;

    // Truncate shrinks both the sent and the announced size: 1000 bytes less 100 gives 900, never
    // below 0. CloseEarly only stops sending, at 1000 × 0.5 = 500 bytes.
    if (behaviour.failure == Failure::Truncate)
        bodySize = stopAt = std::max<std::int64_t>(0, fileSize - behaviour.truncateBytes);
    else if (behaviour.failure == Failure::CloseEarly)
        stopAt = static_cast<std::int64_t>(static_cast<double>(fileSize) * behaviour.closeAtFraction);

    // Where the body is held until resume(), in order: at the pause point as it stands, and at each
    // of the holds after which the client is first let read everything sent.
    struct Hold
    {
        std::int64_t at = 0;
        bool untilClientHasRead = false;
    };
    std::vector<Hold> holdPoints;
    // A negative fraction means no pause point. This hold, unlike holdAtBytes, doesn't wait for
    // the client to read.
    if (behaviour.pauseAtFraction >= 0.0)
        holdPoints.push_back(
            {static_cast<std::int64_t>(static_cast<double>(fileSize) * behaviour.pauseAtFraction), false});
    for (const auto at : behaviour.holdAtBytes)
        holdPoints.push_back({at, true});
    // The stable sort keeps the pause point ahead of a hold at the same offset.
    std::stable_sort(holdPoints.begin(), holdPoints.end(),
                     [](const Hold& a, const Hold& b) { return a.at < b.at; });

    struct BodyState
    {
        std::ifstream in;
        std::size_t holdsPassed = 0;
        std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    };
    // Shared, since the provider is copied into the response's provider. Its stream, hold progress
    // and start time last across all calls for this body.
    auto state = std::make_shared<BodyState>();
    if (!source->generated)
        state->in.open(source->file, std::ios::binary);

    auto provide = [this, state, source = *source, stopAt, holdPoints, behaviour, serverPort,
                    clientPort](std::size_t offset, httplib::DataSink& sink) -> bool
    {
        const auto position = static_cast<std::int64_t>(offset);
        if (position >= stopAt)
        {
            // CloseEarly ends with a connection failure before the full size; every other body
            // finishes normally here.
            if (stopAt < source.size && behaviour.failure == Failure::CloseEarly)
                return false; // drop the connection in the middle of the body
            sink.done();
            return true;
        }

        // A loop, since several holds can share an offset. The index advances before waiting, so
        // each hold is taken once.
        while (state->holdsPassed < holdPoints.size() && position >= holdPoints[state->holdsPassed].at)
        {
            const auto hold = holdPoints[state->holdsPassed++];
            if (!waitWhilePaused())
                return false;
            if (hold.untilClientHasRead)
                waitUntilClientHasRead(serverPort, clientPort);
        }

        // A paced body flows about ten times a second, as a slow link delivers, not in bursts.
        auto piece = static_cast<std::int64_t>(chunkSize);
        if (behaviour.bytesPerSecond > 0)
            piece = std::clamp<std::int64_t>(behaviour.bytesPerSecond / 10, 1, piece);
        auto length = std::min<std::int64_t>(piece, stopAt - position);
        // Ends the piece at the next hold, so a later call starts exactly there. From 64 with a
        // hold at 100, the piece is 36 bytes.
        if (state->holdsPassed < holdPoints.size())
            length =
                std::min(length, std::max<std::int64_t>(1, holdPoints[state->holdsPassed].at - position));

        std::vector<char> buffer(static_cast<std::size_t>(length));
        if (source.generated)
        {
            for (std::int64_t i = 0; i < length; ++i)
                buffer[static_cast<std::size_t>(i)] = generatedByte(position + i);
        }
        else
        {
            // Seeks to the offset httplib passes, rather than relying on the stream's position.
            state->in.seekg(position);
            state->in.read(buffer.data(), length);
            // A short read, as when the file shrank, drops the connection.
            if (state->in.gcount() != length)
                return false;
        }

        if (behaviour.bytesPerSecond > 0)
        {
            // The send time follows the total bytes since the start. At 10000 bytes/s, the piece
            // ending at byte 3000 goes out 300 ms after the body began.
            const auto due = state->started + std::chrono::microseconds((position + length) * 1000000 /
                                                                        behaviour.bytesPerSecond);
            std::this_thread::sleep_until(due);
        }

        return sink.write(buffer.data(), buffer.size());
    };

    if (behaviour.sendLength)
    {
        // CloseEarly announces the whole size, so the client sees a body that ends short of its
        // Content-Length.
        const auto announced = behaviour.failure == Failure::CloseEarly ? fileSize : bodySize;
        response.set_content_provider(static_cast<std::size_t>(announced), "application/octet-stream",
                                      [provide](std::size_t offset, std::size_t, httplib::DataSink& sink)
                                      { return provide(offset, sink); });
    }
    else
    {
        // Without sendLength the body is chunked and carries no Content-Length.
        response.set_chunked_content_provider("application/octet-stream",
                                              [provide](std::size_t offset, httplib::DataSink& sink)
                                              { return provide(offset, sink); });
    }
}

} // namespace stowport::demo
