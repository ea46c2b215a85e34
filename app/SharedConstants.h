/*
 * Holds the values that the program and its library both use: the program's name and version text,
 * the OAuth client identifiers, the web API's version segments, the address builders for the
 * versions service, and the browser sign-in's callback settings, colours and wordmark images. The
 * versions-service helpers come in pairs. One form takes an Endpoints value and may be called from
 * any thread; the other reads Endpoints::current() and stays on the message thread. Each address
 * is built by appending child path segments to the configured service address, so changing that
 * base moves every endpoint with it.
 */
#pragma once

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"

#include <memory>
#include <string>

// Constants shared by the library and the program. Only their values are ever used, so each is
// defined once (inline) rather than copied into every source file.

namespace pz::App
{
/** The program's version, the one text used wherever it appears. */
inline const juce::String applicationVersion = STOWPORT_VERSION_TEXT;
// Returned by StowportApplication::getApplicationName and used in the update dialogs' texts.
inline const juce::String applicationName = "Stowport";
} // namespace pz::App

namespace pz::TNAPI
{
/** OAuth client identifiers of the maker's products. */
namespace ClientIds
{
// Sent to the web API as the client id. setClientId always sends the program's own entry,
// whichever product is selected.
inline const std::string Pennic = "brevant_pennic";
inline const std::string Corvel = "brevant_corvel";
inline const std::string Wqd = "brevant_wqd";
inline const std::string Stowport = "brevant_stowport";
/** The account service's own client, which the user-name and password sign-in speaks as. */
inline const std::string Tonmere = "tonmere";
} // namespace ClientIds

/** Version segments of the web API. */
namespace TNAPIVersions
{
// Path segments that select a version of the web API's routes.
inline const juce::String V1_3 = "v1.3";
inline const juce::String V2_0 = "v2.0";
inline const juce::String V4_1 = "v4.1";
inline const juce::String V7_0 = "v7.0";
} // namespace TNAPIVersions
} // namespace pz::TNAPI

namespace pz::Utils::AwsApiResources
{
// The versions service as the given addresses name it (any thread), or as the settings and the
// environment name it now (message thread: the settings store belongs there).

/** The versions service's key (configurable; see Endpoints). */
inline juce::String AWS_API_KEY(const pz::App::Endpoints& endpoints)
{
    // Read from the configured endpoints rather than built in, so a configured key takes effect
    // without rebuilding.
    return endpoints.versionsApiKey;
}

inline juce::URL AWS_S3_URL_BASE(const pz::App::Endpoints& endpoints)
{
    // The root of the versions service: one child segment under the configured service address,
    // which the helpers below extend.
    return endpoints.versionsService.getChildURL("brevant-aws-api");
}

inline juce::URL URL_VERSIONS_API_BASE(const pz::App::Endpoints& endpoints)
{
    // The root plus a "versions" segment, shared by the release and test endpoints.
    return AWS_S3_URL_BASE(endpoints).getChildURL("versions");
}

inline juce::URL URL_VERSIONS_ENDPOINT(const pz::App::Endpoints& endpoints)
{
    // Example: for a root R, the release endpoint is R/versions/release.
    return URL_VERSIONS_API_BASE(endpoints).getChildURL("release");
}

inline juce::URL URL_VERSIONS_ENDPOINT_TEST(const pz::App::Endpoints& endpoints)
{
    // The same path as the release endpoint, ending in "test" instead.
    return URL_VERSIONS_API_BASE(endpoints).getChildURL("test");
}

// These overloads read Endpoints::current(), which consults the settings store, so they belong on
// the message thread.
inline juce::String AWS_API_KEY()
{
    return AWS_API_KEY(pz::App::Endpoints::current());
}

inline juce::URL URL_VERSIONS_ENDPOINT()
{
    return URL_VERSIONS_ENDPOINT(pz::App::Endpoints::current());
}

inline juce::URL URL_VERSIONS_ENDPOINT_TEST()
{
    return URL_VERSIONS_ENDPOINT_TEST(pz::App::Endpoints::current());
}
} // namespace pz::Utils::AwsApiResources

namespace pz::Features::Account
{
/** The OAuth redirect address of the browser sign-in, and the address its listener binds. */
inline const juce::URL callbackUri("http://localhost:4342/callback");
// The listener binds this loopback address on callbackPort, the same port that callbackUri names,
// so the browser's redirect reaches it.
inline const juce::String localHost = "127.0.0.1";
inline constexpr int callbackPort = 4342;

// Colours of the sign-in result page (CSS).
inline const std::string backgroundColor = "#000";
// CSS hex colours for the result page: a background, a text colour, and a bright and a dark shade
// each of green and of red.
inline const std::string textColor1 = "#fff";
inline const std::string brandGreen = "#35E081";
inline const std::string brandDarkGreen = "#1C2D1A";
inline const std::string brandRed = "#FE585D";
inline const std::string brandDarkRed = "#560E32";

// Wordmarks of the sign-in result page: plain placeholder artwork as SVG data URIs.
inline const std::string wqdSvgDataUri =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 429 60'%3E%3Cpath "
    "fill='%23fff' d='M4 32h14v20h-14z'/%3E%3Cpath fill='%23fff' d='M26 25h14v27h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M48 18h14v34h-14z'/%3E%3Cpath fill='%23fff' d='M70 11h14v41h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M92 28h14v24h-14z'/%3E%3Cpath fill='%23fff' d='M114 21h14v31h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M136 14h14v38h-14z'/%3E%3Cpath fill='%23fff' d='M158 31h14v21h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M180 24h14v28h-14z'/%3E%3Cpath fill='%23fff' d='M202 17h14v35h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M224 10h14v42h-14z'/%3E%3Cpath fill='%23fff' d='M246 27h14v25h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M268 20h14v32h-14z'/%3E%3C/svg%3E%0A";

// Each image is a complete data URI, already percent-encoded, so it can go straight into an img
// src or a CSS url() without further escaping.
inline const std::string plixSvgDataUri =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 596 59'%3E%3Cpath "
    "fill='%23fff' d='M4 31h14v20h-14z'/%3E%3Cpath fill='%23fff' d='M26 24h14v27h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M48 17h14v34h-14z'/%3E%3Cpath fill='%23fff' d='M70 10h14v41h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M92 27h14v24h-14z'/%3E%3Cpath fill='%23fff' d='M114 20h14v31h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M136 13h14v38h-14z'/%3E%3Cpath fill='%23fff' d='M158 30h14v21h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M180 23h14v28h-14z'/%3E%3Cpath fill='%23fff' d='M202 16h14v35h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M224 9h14v42h-14z'/%3E%3Cpath fill='%23fff' d='M246 26h14v25h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M268 19h14v32h-14z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 "
    "0.53)' d='M300 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M340 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M380 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M420 12h30v36h-30z'/%3E%3C/svg%3E%0A";

inline const std::string corvelSvgDataUri =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 657 60'%3E%3Cpath "
    "fill='%23fff' d='M4 32h14v20h-14z'/%3E%3Cpath fill='%23fff' d='M26 25h14v27h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M48 18h14v34h-14z'/%3E%3Cpath fill='%23fff' d='M70 11h14v41h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M92 28h14v24h-14z'/%3E%3Cpath fill='%23fff' d='M114 21h14v31h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M136 14h14v38h-14z'/%3E%3Cpath fill='%23fff' d='M158 31h14v21h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M180 24h14v28h-14z'/%3E%3Cpath fill='%23fff' d='M202 17h14v35h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M224 10h14v42h-14z'/%3E%3Cpath fill='%23fff' d='M246 27h14v25h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M268 20h14v32h-14z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 "
    "0.53)' d='M300 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M340 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M380 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M420 12h30v36h-30z'/%3E%3Cpath fill='%2335E081' style='fill:color(display-p3 0.30 0.86 0.53)' "
    "d='M460 12h30v36h-30z'/%3E%3C/svg%3E%0A";

// The Red variants share the viewBox of the plain images beside them, so either can take the same
// place on the page at the same size.
inline const std::string plixSvgDataUriRed =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 596 59'%3E%3Cpath "
    "fill='%23fff' d='M4 31h14v20h-14z'/%3E%3Cpath fill='%23fff' d='M26 24h14v27h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M48 17h14v34h-14z'/%3E%3Cpath fill='%23fff' d='M70 10h14v41h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M92 27h14v24h-14z'/%3E%3Cpath fill='%23fff' d='M114 20h14v31h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M136 13h14v38h-14z'/%3E%3Cpath fill='%23fff' d='M158 30h14v21h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M180 23h14v28h-14z'/%3E%3Cpath fill='%23fff' d='M202 16h14v35h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M224 9h14v42h-14z'/%3E%3Cpath fill='%23fff' d='M246 26h14v25h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M268 19h14v32h-14z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 "
    "0.38)' d='M300 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M340 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M380 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M420 12h30v36h-30z'/%3E%3C/svg%3E%0A";

inline const std::string corvelSvgDataUriRed =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 657 60'%3E%3Cpath "
    "fill='%23fff' d='M4 32h14v20h-14z'/%3E%3Cpath fill='%23fff' d='M26 25h14v27h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M48 18h14v34h-14z'/%3E%3Cpath fill='%23fff' d='M70 11h14v41h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M92 28h14v24h-14z'/%3E%3Cpath fill='%23fff' d='M114 21h14v31h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M136 14h14v38h-14z'/%3E%3Cpath fill='%23fff' d='M158 31h14v21h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M180 24h14v28h-14z'/%3E%3Cpath fill='%23fff' d='M202 17h14v35h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M224 10h14v42h-14z'/%3E%3Cpath fill='%23fff' d='M246 27h14v25h-14z'/%3E%3Cpath "
    "fill='%23fff' d='M268 20h14v32h-14z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 "
    "0.38)' d='M300 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M340 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M380 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M420 12h30v36h-30z'/%3E%3Cpath fill='%23FE585D' style='fill:color(display-p3 0.93 0.38 0.38)' "
    "d='M460 12h30v36h-30z'/%3E%3C/svg%3E%0A";
} // namespace pz::Features::Account

namespace pz::PlixShared
{
/** Attached to button-bar buttons that carry a command id; this program never sets one. */
inline std::shared_ptr<juce::ApplicationCommandManager> s_appCmdMgr;
} // namespace pz::PlixShared
