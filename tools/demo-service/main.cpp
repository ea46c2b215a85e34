// The demo service as a program: serves a catalogue and installers from a data folder on loopback,
// so the program can be run and tried without any outside service.

#include "AssetRoutes.h"
#include "DemoService.h"
#include "VersionsRoutes.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Raised by the signal handler and polled by the main loop every 100 ms. It is a volatile
// sig_atomic_t so the handler's write is one the loop is allowed to read.
volatile std::sig_atomic_t stopRequested = 0;

// Only raises the flag. The loop then ends and service.stop() runs on the main thread, not inside
// the handler.
void onSignal(int)
{
    stopRequested = 1;
}

void printHelp()
{
    std::cout << "Usage: stowport-demo-service [options]\n"
                 "Serves the outside services of Stowport on 127.0.0.1.\n\n"
                 "  --port N             port to listen on (default 0: any free port)\n"
                 "  --data DIR           data folder with catalogue.json and assets/ (default: the sample)\n"
                 "  --root MODE          reachability root: ok (default) or 503\n"
                 "  --asset-failure F    none, 404, 500, close, truncate or xml\n"
                 "  --close-at X         fraction of the body after which 'close' drops the connection\n"
                 "  --no-length          send assets chunked, without Content-Length\n"
                 "  --rate BYTES         pace asset bodies at BYTES per second\n"
                 "  --full-speed NAME    serve the asset NAME unpaced (may be given more than once)\n"
                 "  --pause-at X         hold asset bodies at fraction X until the service is stopped\n"
                 "  --versions-reply R   catalogue (default), empty, not-json, error-code, errors-array,\n"
                 "                       errors-object, errors-null, slow, redirect, deep-nesting,\n"
                 "                       oversized, truncated, invalid-utf8 or hostile\n"
                 "  --expired HOW        make the program's own build expired: minimum (the minimum\n"
                 "                       supported version is its newest build) or terminal (its\n"
                 "                       version is listed as terminal)\n"
                 "  --port-file FILE     write the chosen port to FILE once listening\n"
                 "  --request-log FILE   append each request's method and path to FILE as it comes\n"
                 "  --help               show this text\n";
}

// Maps an --asset-failure word to a Failure value. An unknown word returns false and leaves
// failure unchanged, so main can report the word and exit with 2.
bool parseFailure(const std::string& text, stowport::demo::AssetRoutes::Failure& failure)
{
    using F = stowport::demo::AssetRoutes::Failure;
    if (text == "none")
        failure = F::None;
    else if (text == "404")
        failure = F::NotFound;
    else if (text == "500")
        failure = F::ServerError;
    else if (text == "close")
        failure = F::CloseEarly;
    else if (text == "truncate")
        failure = F::Truncate;
    else if (text == "xml")
        failure = F::XmlBody;
    else
        return false;
    return true;
}
// Looks up a --versions-reply word in a fixed table by exact, case-sensitive match. The matching
// entry sets reply; no match returns false and leaves reply untouched.
bool parseVersionsReply(const std::string& text, stowport::demo::VersionsRoutes::Reply& reply)
{
    using R = stowport::demo::VersionsRoutes::Reply;
    static const std::pair<const char*, R> names[] = {
        {"catalogue", R::Catalogue},      {"empty", R::Empty},
        {"not-json", R::NotJson},         {"error-code", R::ErrorCode},
        {"errors-array", R::ErrorsArray}, {"errors-object", R::ErrorsObject},
        {"errors-null", R::ErrorsNull},   {"slow", R::Slow},
        {"redirect", R::Redirect},        {"deep-nesting", R::DeepNesting},
        {"oversized", R::Oversized},      {"truncated", R::Truncated},
        {"invalid-utf8", R::InvalidUtf8}, {"hostile", R::Hostile}};

    for (const auto& [name, value] : names)
        if (text == name)
        {
            reply = value;
            return true;
        }

    return false;
}
} // namespace

int main(int argc, char* argv[])
{
    stowport::demo::DemoService::Options options;
    stowport::demo::AssetRoutes::Behaviour behaviour;
    // Kept as text until every argument is read, then checked once against "ok" and "503". Only
    // "503" changes the service's root mode.
    std::string rootMode = "ok";
    auto versionsReply = stowport::demo::VersionsRoutes::Reply::Catalogue;
    std::string portFile;
    std::string requestLog;
    // Names from --full-speed, in the order given. Each later gets its own copy of the default
    // asset behaviour with pacing turned off.
    std::vector<std::string> fullSpeed;
    auto ownBuild = stowport::demo::VersionsRoutes::OwnBuild::AsWritten;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Returns the argument after the option and advances i past it, so the loop never reads a
        // value as an option. An option given last, with nothing after it, ends the program with
        // code 2.
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
            {
                std::cerr << "stowport-demo-service: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };

        // std::stoi, stod and stoll throw on text that doesn't start with a number or is out of
        // range. The catch below turns either case into "bad value" and exit code 2.
        try
        {
            if (arg == "--help" || arg == "-h")
            {
                printHelp();
                return 0;
            }
            else if (arg == "--port")
                options.port = std::stoi(value());
            else if (arg == "--data")
                options.dataFolder = value();
            else if (arg == "--root")
                rootMode = value();
            else if (arg == "--asset-failure")
            {
                if (!parseFailure(value(), behaviour.failure))
                {
                    // value() has already advanced i, so argv[i] here is the rejected word, not
                    // the option.
                    std::cerr << "stowport-demo-service: unknown asset failure '" << argv[i] << "'\n";
                    return 2;
                }
            }
            else if (arg == "--versions-reply")
            {
                if (!parseVersionsReply(value(), versionsReply))
                {
                    std::cerr << "stowport-demo-service: unknown versions reply '" << argv[i] << "'\n";
                    return 2;
                }
            }
            else if (arg == "--close-at")
                behaviour.closeAtFraction = std::stod(value());
            else if (arg == "--no-length")
                behaviour.sendLength = false;
            else if (arg == "--rate")
                behaviour.bytesPerSecond = std::stoll(value());
            else if (arg == "--pause-at")
                behaviour.pauseAtFraction = std::stod(value());
            else if (arg == "--expired")
            {
                const auto how = value();
                if (how == "minimum")
                    ownBuild = stowport::demo::VersionsRoutes::OwnBuild::BelowMinimum;
                else if (how == "terminal")
                    ownBuild = stowport::demo::VersionsRoutes::OwnBuild::Terminal;
                else
                {
                    std::cerr << "stowport-demo-service: --expired takes minimum or terminal\n";
                    return 2;
                }
            }
            else if (arg == "--port-file")
                portFile = value();
            else if (arg == "--request-log")
                requestLog = value();
            else if (arg == "--full-speed")
                fullSpeed.push_back(value());
            else
            {
                std::cerr << "stowport-demo-service: unknown option '" << arg << "' (see --help)\n";
                return 2;
            }
        }
        catch (const std::exception&)
        {
            std::cerr << "stowport-demo-service: bad value for " << arg << "\n";
            return 2;
        }
    }

    if (rootMode != "ok" && rootMode != "503")
    {
        std::cerr << "stowport-demo-service: --root takes ok or 503\n";
        return 2;
    }

    // An empty dataFolder is passed on unchecked. A folder that is given must be an existing
    // directory before the service is built.
    if (!options.dataFolder.empty() && !std::filesystem::is_directory(options.dataFolder))
    {
        std::cerr << "stowport-demo-service: no data folder at " << options.dataFolder << "\n";
        return 2;
    }

    stowport::demo::DemoService service(options);
    // The default is set before the per-name entries. Every --full-speed entry is built from this
    // same behaviour value.
    service.assets().setDefaultBehaviour(behaviour);
    for (const auto& name : fullSpeed)
    {
        // With --rate 50000 --full-speed a.zip, a.zip keeps the failure, length and pause settings
        // but gets bytesPerSecond 0, which the help text calls unpaced.
        auto unpaced = behaviour;
        unpaced.bytesPerSecond = 0;
        service.assets().setBehaviour(name, unpaced);
    }
    service.versions().setReply(versionsReply);
    service.versions().setOwnBuild(ownBuild);
    if (rootMode == "503")
        service.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);

    // options.port still holds what was asked for. With the default 0 the message shows 0, not a
    // real port.
    if (!service.start())
    {
        std::cerr << "stowport-demo-service: cannot listen on port " << options.port << "\n";
        return 1;
    }

    if (!portFile.empty())
    {
        // Written only after start() succeeds, so a script that waits for this file reads a port
        // that is already listening. The temporary stream closes at the end of the statement.
        std::ofstream(portFile) << service.port() << "\n";
    }

    // One service answers for every outside service, so all four variables carry the same base
    // URL.
    std::cout << "Demo service listening on " << service.baseUrl() << "\n"
              << "  STOWPORT_ACCOUNT_URL=" << service.baseUrl() << "\n"
              << "  STOWPORT_API_URL=" << service.baseUrl() << "\n"
              << "  STOWPORT_WEB_ROOT=" << service.baseUrl() << "\n"
              << "  STOWPORT_VERSIONS_URL=" << service.baseUrl() << std::endl;

    // Installed only after start(). A signal that arrives earlier still gets the default action.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The log lets a script wait for what the program asked for (the demo's walk does).
    std::size_t logged = 0;
    // Each pass appends only the requests added since the last one. If requests() holds 5 entries
    // and logged is 3, entries 3 and 4 are written and logged becomes 5. The file is reopened in
    // append mode for each batch, so a script can read it between passes.
    while (!stopRequested)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (requestLog.empty())
            continue;
        const auto requests = service.requests();
        if (requests.size() <= logged)
            continue;
        std::ofstream log(requestLog, std::ios::app);
        for (; logged < requests.size(); ++logged)
            log << requests[logged].method << " " << requests[logged].path << "\n";
    }

    // Reached only after SIGINT or SIGTERM. The service is stopped before main returns 0.
    service.stop();
    return 0;
}
