#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"
#include "tnapi/WebApiResult.h"

namespace pz::App::DownloadFailure
{

/** The build as its row names it: the product's (or add-on's) name and the version. */
juce::String buildName(pz::Features::UpdateManager::BuildInfo const& build);

/** Why a download failed, in plain words, from the outcome its transfer ended with; `target` is
    the file it was to be saved as. */
juce::String reason(pz::TNAPI::WebApiResult result, juce::File const& target);

/** The whole notice: which build, why, and what the user can do. */
juce::String message(pz::Features::UpdateManager::BuildInfo const& build, pz::TNAPI::WebApiResult result,
                     juce::File const& target);

} // namespace pz::App::DownloadFailure
