/*
 * Declares the callbacks a transfer's observer receives, keyed by the transfer's Uuid and
 * described by type and direction. A transfer reports its begin, repeated progress and retry
 * reports, and an end that carries whether it was cancelled and its WebApiResult. Progress and
 * retry callbacks take a `cancel` flag by reference, which the listener may set.
 */
#pragma once

#include "app/JuceIncludes.h"
#include "tnapi/WebApiResult.h"

namespace pz::TNAPI
{

enum XferType : int
{
    InstallerDownload = 11
};

enum XferDirection : int
{
    Download = 0
};

/** Transfer listener of the web API client; every call arrives on the message thread. */
class ITNAPIProgressListener
{
public:
    virtual ~ITNAPIProgressListener() = default;
    virtual void XferBegin(juce::Uuid const& id, XferType type, XferDirection direction) = 0;
    virtual void XferProgress(juce::Uuid const& id, juce::File const& file, XferType type,
                              XferDirection direction, float progress, bool& cancel) = 0;
    virtual void XferRetry(juce::Uuid const& id, juce::File const& file, XferType type,
                           XferDirection direction, bool& cancel) = 0;
    virtual void XferEnd(juce::Uuid const& id, XferType type, XferDirection direction, bool cancelled,
                         WebApiResult result) = 0;
};

} // namespace pz::TNAPI
