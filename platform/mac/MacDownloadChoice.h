#pragma once

#include "app/JuceIncludes.h"

namespace pz::Platform::Mac
{

/** The download object of a version object: "downloadMac", then "download"; void when neither
    is present. The machine's processor plays no part. */
juce::var chooseDownload(const juce::var& version);

} // namespace pz::Platform::Mac
