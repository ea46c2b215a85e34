/*
 * Serves the versions catalogue on three paths behind an x-api-key check, with a switchable reply
 * that can be correct, late, redirected or malformed in various ways. Setters and serve() share
 * the reply settings under one mutex. serve() copies them out first, so a slow reply never blocks
 * the setters. catalogueText() picks the override or the data folder's file. It can rewrite the
 * program's own entry so the running build looks expired, then replaces {{base}} with the service
 * address.
 */
#include "VersionsRoutes.h"

#include "DemoService.h"
#include "app/Endpoints.h"
#include "app/JuceIncludes.h"
#include "app/SharedConstants.h"
#include "features/update/AppVersion.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace stowport::demo
{

namespace
{
std::string readFile(const std::filesystem::path& path)
{
    // A missing file yields an empty string, which the Hostile reply uses to fall back to the
    // sample data.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again; for example, replacing "a" by "aa" in "aa" gives "aaaa".
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

constexpr const char* json = "application/json";

/** The catalogue with the program's own entry changed so that the running build has expired. */
std::string withOwnBuildExpired(const std::string& text, VersionsRoutes::OwnBuild expiry,
                                const std::string& runningVersion)
{
    auto catalogue = juce::JSON::parse(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    auto* own = catalogue.getProperty("updates", {}).getProperty("stowport", {}).getDynamicObject();
    // A catalogue without an updates.stowport object, or one that does not parse, is served
    // unchanged.
    if (own == nullptr)
        return text;

    auto expiration = own->getProperty("expiration");
    if (expiration.getDynamicObject() == nullptr)
    {
        expiration = juce::var(new juce::DynamicObject());
        own->setProperty("expiration", expiration);
    }
    auto* fields = expiration.getDynamicObject();

    if (expiry == VersionsRoutes::OwnBuild::BelowMinimum)
    {
        juce::String newest;
        // The newest version is found by AppVersion comparison, not by text; for example, 1.10.0
        // beats 1.9.0 here although it sorts lower as a string.
        if (const auto* versions = own->getProperty("production").getProperty("versions", {}).getArray())
            for (const auto& version : *versions)
                if (const auto v = version.getProperty("version", {}).toString();
                    newest.isEmpty() || AppVersion(newest) < AppVersion(v))
                    newest = v;
        fields->setProperty("minSupportedVersion", newest);
    }
    else
    {
        auto terminal = fields->getProperty("terminalVersions");
        // A missing or non-array terminalVersions is replaced by a new array, and the running
        // version is appended to whatever list is there.
        if (terminal.getArray() == nullptr)
            terminal = juce::Array<juce::var>();
        terminal.getArray()->add(juce::String(runningVersion));
        fields->setProperty("terminalVersions", terminal);
    }

    return juce::JSON::toString(catalogue).toStdString();
}
} // namespace

VersionsRoutes::VersionsRoutes(DemoService& service)
    : owner(service), expectedKey(pz::App::Endpoints::defaults().versionsApiKey.toStdString())
{
}

void VersionsRoutes::setReply(Reply reply)
{
    const std::lock_guard<std::mutex> guard(lock);
    currentReply = reply;
}

void VersionsRoutes::setSlowDelayMs(int milliseconds)
{
    const std::lock_guard<std::mutex> guard(lock);
    slowDelayMs = milliseconds;
}

void VersionsRoutes::setCatalogue(std::optional<std::string> text)
{
    const std::lock_guard<std::mutex> guard(lock);
    catalogueOverride = std::move(text);
}

void VersionsRoutes::setApiKey(std::string key)
{
    const std::lock_guard<std::mutex> guard(lock);
    expectedKey = std::move(key);
}

void VersionsRoutes::setOwnBuild(OwnBuild expiry, std::string runningVersion)
{
    const std::lock_guard<std::mutex> guard(lock);
    ownBuild = expiry;
    ownVersion =
        runningVersion.empty() ? pz::App::applicationVersion.toStdString() : std::move(runningVersion);
}

std::string VersionsRoutes::apiKey() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return expectedKey;
}

std::string VersionsRoutes::catalogueText() const
{
    std::string text;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The override and the expiry settings are read under the lock together, so a served
        // catalogue never mixes two settings.
        text = catalogueOverride ? *catalogueOverride : readFile(owner.dataFolder() / "catalogue.json");
        if (ownBuild != OwnBuild::AsWritten)
            text = withOwnBuildExpired(text, ownBuild, ownVersion);
    }
    // The base address is substituted last, so it also reaches text that came from an override.
    replaceAll(text, "{{base}}", owner.baseUrl());
    return text;
}

void VersionsRoutes::registerRoutes(httplib::Server& server)
{
    for (const char* path : {releasePath, testPath, movedPath})
        server.Get(path, [this](const httplib::Request& request, httplib::Response& response)
                   { serve(request, response); });
}

void VersionsRoutes::serve(const httplib::Request& request, httplib::Response& response)
{
    Reply reply;
    int delay;
    std::string key;
    {
        // The settings are copied out so the lock is not held while sleeping for Slow or building
        // a large body.
        const std::lock_guard<std::mutex> guard(lock);
        reply = currentReply;
        delay = slowDelayMs;
        key = expectedKey;
    }

    // The key check comes first, so a wrong or absent key gets 403 whatever reply is set, even on
    // the moved path.
    if (request.get_header_value("x-api-key") != key)
    {
        response.status = 403;
        response.set_content(R"({"errorCode":403,"errors":[{"message":"Forbidden"}]})", json);
        return;
    }

    // The moved address always answers the catalogue, so a followed redirect would show.
    if (request.path == movedPath)
        reply = Reply::Catalogue;

    switch (reply)
    {
    case Reply::Catalogue:
        response.set_content(catalogueText(), json);
        return;
    case Reply::Empty:
        response.set_content("", json);
        return;
    case Reply::NotJson:
        response.set_content("<html><body>Bad Gateway</body></html>", "text/html");
        return;
    case Reply::ErrorCode:
        response.set_content(R"({"errorCode":403})", json);
        return;
    case Reply::ErrorsArray:
        response.set_content(
            R"({"errors":[{"message":""},{"message":"Catalogue temporarily unavailable"},{"message":"Later"}]})",
            json);
        return;
    case Reply::ErrorsObject:
        response.set_content(R"({"errors":{"message":"Catalogue temporarily unavailable"}})", json);
        return;
    case Reply::ErrorsNull:
    {
        auto text = catalogueText();
        const auto brace = text.find('{');
        // The field is inserted just after the first '{', giving {"errors":null,... at the top
        // level of a well-formed catalogue.
        if (brace != std::string::npos)
            text.insert(brace + 1, R"("errors":null,)");
        response.set_content(text, json);
        return;
    }
    case Reply::Slow:
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        response.set_content(catalogueText(), json);
        return;
    case Reply::Redirect:
        response.status = 302;
        response.set_header("Location", owner.baseUrl() + movedPath);
        return;
    case Reply::DeepNesting:
        // 500,000 opening then 500,000 closing brackets make 1,000,000 bytes of valid JSON nested
        // half a million deep.
        response.set_content(std::string(500000, '[') + std::string(500000, ']'), json);
        return;
    case Reply::Oversized:
    {
        auto text = catalogueText();
        const auto brace = text.find('{');
        if (brace != std::string::npos)
            text.insert(brace + 1, "\"padding\":\"" + std::string(20 * 1024 * 1024, 'x') + "\",");
        response.set_content(text, json);
        return;
    }
    case Reply::Truncated:
    {
        const auto text = catalogueText();
        // Integer halving cuts the text mid-way; for example, a 1001-byte catalogue is sent as its
        // first 500 bytes.
        response.set_content(text.substr(0, text.size() / 2), json);
        return;
    }
    case Reply::InvalidUtf8:
    {
        auto text = catalogueText();
        // Only values that follow the exact text "versionNameShort": " with one space get the
        // bytes; other spacing leaves the catalogue untouched.
        replaceAll(text, "\"versionNameShort\": \"", "\"versionNameShort\": \"\xff\xfe\xc3\x28");
        response.set_content(text, json);
        return;
    }
    case Reply::Hostile:
    {
        auto text = readFile(owner.dataFolder() / "hostile-catalogue.json");
        // An empty or missing file in the configured data folder falls back to the sample data
        // shipped with the sources.
        if (text.empty())
            text = readFile(DemoService::sampleDataFolder() / "hostile-catalogue.json");
        replaceAll(text, "{{base}}", owner.baseUrl());
        response.set_content(text, json);
        return;
    }
    }
}

} // namespace stowport::demo
