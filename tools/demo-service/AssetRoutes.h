#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace stowport::demo
{

class DemoService;

/** Serves installer files under /assets/<name> from the data folder's "assets" folder (or from
    generated content), with switchable pacing, pauses and failures. An installer name that has no
    file of its own ("<key>-<version>-<variant>.sh") gets the data folder's one stand-in installer
    script, which learns its product and version from the name it is run under. */
class AssetRoutes
{
public:
    enum class Failure
    {
        None,
        NotFound,    // 404 with a small HTML body
        ServerError, // 500 with a small HTML body
        CloseEarly,  // full Content-Length announced, connection closed at closeAtFraction
        Truncate,    // a consistent reply that is truncateBytes shorter than the file
        XmlBody      // an XML error document with status 200, for the first xmlBodyCount requests
    };

    struct Behaviour
    {
        Failure failure = Failure::None;
        bool sendLength = true; // false: chunked, no Content-Length
        double closeAtFraction = 0.5;
        std::int64_t truncateBytes = 1;
        int xmlBodyCount = 1;
        std::int64_t bytesPerSecond = 0; // 0: as fast as possible
        double pauseAtFraction = -1.0;   // >= 0: hold the body there until resume()
        // Further byte offsets at which the body is held until resume(). After each of these
        // holds the server first waits (on loopback) until the client has read every byte sent,
        // then sends the bytes up to the next hold or the end in one write, which the client
        // receives in one piece: its next read starts exactly at the hold.
        std::vector<std::int64_t> holdAtBytes;
    };

    /** The stand-in installer script, in the data folder. */
    static constexpr const char* installerTemplate = "installer-template.sh";

    explicit AssetRoutes(DemoService& owner);

    /** Behaviour of every asset without one of its own. */
    void setDefaultBehaviour(const Behaviour& behaviour);
    /** Behaviour of one asset (its name below /assets/). */
    void setBehaviour(const std::string& name, const Behaviour& behaviour);
    void clearBehaviours();

    /** An asset of the given size whose bytes are generated, not read from a file. */
    void addGeneratedAsset(const std::string& name, std::int64_t size);

    /** Lets paused bodies go on; also makes later pauses pass through until setBehaviour again. */
    void resume();
    /** True while some body is held at its pause point. */
    bool isPaused() const;
    /** How many times a body has been held (at a pause point or a hold), since the start. */
    int holdsReached() const;
    /** Number of GET requests an asset has had. */
    int requestCount(const std::string& name) const;

    /** Wakes every held body so the server can stop. */
    void releaseAll();

    std::string urlFor(const std::string& name) const;

    /** An address that reaches the asset through a chain of `hops` redirects (302 each). */
    std::string redirectingUrlFor(const std::string& name, int hops) const;

    void registerRoutes(httplib::Server& server);

private:
    struct Source
    {
        std::filesystem::path file;
        std::int64_t size = 0;
        bool generated = false;
    };

    std::optional<Source> findSource(const std::string& name) const;
    void serve(const std::string& name, int serverPort, int clientPort, httplib::Response& response);
    bool waitWhilePaused();

    DemoService& owner;
    mutable std::mutex lock;
    std::condition_variable resumed;
    Behaviour defaultBehaviour;
    std::map<std::string, Behaviour> behaviours;
    std::map<std::string, std::int64_t> generated;
    std::map<std::string, int> requests;
    int pausedBodies = 0;
    int holds = 0;
    std::uint64_t resumeGeneration = 0;
    bool releasing = false;
};

} // namespace stowport::demo
