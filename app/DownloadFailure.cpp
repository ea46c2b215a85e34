/*
 * Builds the notice shown when an installer download fails. message joins the build's name from
 * buildName with the reason from reason, which reads the transfer's outcome either as an HTTP
 * status or as one of the client's own result codes.
 */
#include "app/DownloadFailure.h"

#include "app/StowportApplication.h"
#include "tnapi/ApiClient.h"

namespace pz::App::DownloadFailure
{

namespace
{
using pz::Features::UpdateManager;
namespace Results = pz::TNAPI::Results;
} // namespace

juce::String buildName(UpdateManager::BuildInfo const& build)
{
    // An add-on with a key is named after the product its key maps to; any other build is named
    // after its own clientId.
    const auto product = build.updateType == UpdateManager::UpdateType::AddOns && build.itemKey.isNotEmpty()
                             ? UpdateManager::getClientIdForKey(build.itemKey)
                             : build.clientId;
    auto name = StowportApplication::getProductName(static_cast<int>(product));
    if (name.isEmpty())
        name = build.displayVersion;

    const auto version = build.version.isNotEmpty() ? build.version : build.displayVersion;
    // The version is left off when empty or equal to the name, so a build named only by its
    // display version is not named twice: name "2.1" with version "2.1" gives "2.1".
    return version.isEmpty() || version == name ? name : name + " " + version;
}

juce::String reason(pz::TNAPI::WebApiResult result, juce::File const& target)
{
    const auto status = " (HTTP " + juce::String(result) + ")";
    // The HTTP checks come before the client's own codes, and 404 and 410 come before the 300 to
    // 499 range, which would otherwise take them.
    if (result == 404 || result == 410)
        return "the installer was not found on the server" + status;
    if (result >= 500 && result <= 599)
        return "the server reported an error" + status;
    if (result >= 300 && result <= 499)
        return "the server refused it" + status;

    switch (result)
    {
    case Results::noUsableReply:
        return "the connection to the server failed or was lost";
    case Results::downloadStalled:
        // The stall timeout is in milliseconds and rounds up to whole seconds: 30001 ms reads as
        // 31 seconds.
        return "nothing arrived from the server for " +
               juce::String((pz::TNAPI::ApiClient::instance().downloadStallTimeoutMs.load() + 999) / 1000) +
               " seconds";
    case Results::downloadIncomplete:
        return "the file that arrived was incomplete";
    case Results::downloadNotAnInstaller:
        return "the server sent an empty file or an error page instead of the installer";
    case Results::downloadNotWritten:
        return "it could not be saved in " + target.getParentDirectory().getFullPathName() +
               " (the disk may be full or the folder not writable)";
    default:
        return "of an unexpected error (code " + juce::String(result) + ")";
    }
}

juce::String message(UpdateManager::BuildInfo const& build, pz::TNAPI::WebApiResult result,
                     juce::File const& target)
{
    return buildName(build) + " could not be downloaded: " + reason(result, target) +
           ".\n\nPlease try again. Nothing was installed.";
}

} // namespace pz::App::DownloadFailure
