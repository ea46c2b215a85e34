#pragma once

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>

namespace stowport::demo
{

class DemoService;

/** The versions endpoints of the demo service: GET /brevant-aws-api/versions/release and .../test
    answer the catalogue of the data folder (catalogue.json) when the "x-api-key" header carries
    the expected key, with every "{{base}}" in it replaced by the service's own address. The reply
    can be switched to one of the bad answers the program has to cope with. */
class VersionsRoutes
{
public:
    enum class Reply
    {
        Catalogue,    // the catalogue
        Empty,        // 200 with an empty body
        NotJson,      // 200 with an HTML page
        ErrorCode,    // {"errorCode":403}
        ErrorsArray,  // "errors": an empty message, then "Catalogue temporarily unavailable"
        ErrorsObject, // "errors": an object, not an array
        ErrorsNull,   // the catalogue with "errors": null in front
        Slow,         // the catalogue after slowDelayMs
        Redirect,     // 302 to .../versions/moved, which would answer the catalogue
        DeepNesting,  // 1 MB of 500,000 nested arrays
        Oversized,    // a valid catalogue padded past any sane size (20 MiB)
        Truncated,    // the catalogue cut off in the middle
        InvalidUtf8,  // the catalogue with bytes that are no UTF-8 in its texts
        Hostile       // the data folder's hostile-catalogue.json (see there)
    };

    /** What the served catalogue says of the program's own build. */
    enum class OwnBuild
    {
        AsWritten,    // the catalogue's own expiry data
        BelowMinimum, // the minimum supported version becomes the program's newest build
        Terminal      // the running build's version is added to the terminal versions
    };

    static constexpr const char* releasePath = "/brevant-aws-api/versions/release";
    static constexpr const char* testPath = "/brevant-aws-api/versions/test";
    static constexpr const char* movedPath = "/brevant-aws-api/versions/moved";

    explicit VersionsRoutes(DemoService& owner);

    void setReply(Reply reply);
    void setSlowDelayMs(int milliseconds);

    /** Serves this text instead of the data folder's catalogue ("{{base}}" is still replaced);
        an empty optional goes back to the file. */
    void setCatalogue(std::optional<std::string> json);

    /** Makes the running program's own build expired (or not) in the served catalogue. Terminal
        lists `runningVersion` as it stands (the program's own version text by default). */
    void setOwnBuild(OwnBuild expiry, std::string runningVersion = {});

    /** The key the "x-api-key" header must carry (the program's built-in key unless changed). */
    void setApiKey(std::string key);
    std::string apiKey() const;

    /** The catalogue as it is served. */
    std::string catalogueText() const;

    void registerRoutes(httplib::Server& server);

private:
    void serve(const httplib::Request& request, httplib::Response& response);

    DemoService& owner;
    mutable std::mutex lock;
    Reply currentReply = Reply::Catalogue;
    int slowDelayMs = 2000;
    std::optional<std::string> catalogueOverride;
    OwnBuild ownBuild = OwnBuild::AsWritten;
    std::string ownVersion;
    std::string expectedKey;
};

} // namespace stowport::demo
