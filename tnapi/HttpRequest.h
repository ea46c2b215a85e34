#pragma once

#include "app/JuceIncludes.h"

#include <cstddef>
#include <string>

namespace pz::TNAPI
{

/** One HTTP request as the program sends it: what the framework's input-stream options said,
    in one value. */
struct HttpRequest
{
    juce::URL url;

    /** The URL's parameters go into a form body (application/x-www-form-urlencoded) instead of the
        address. Data the URL carries for upload (`juce::URL::withPOSTData`) is always a body. */
    bool parametersInBody = false;

    /** The request command, sent as written; empty: POST when there is a body, else GET. */
    juce::String method;

    /** Extra header lines, "Name: value" each, separated by line breaks. */
    juce::String headers;

    /** The connection time-out. A reply that then stays below 100 bytes a second for as long ends
        too. Both in whole seconds, rounded up; 0 leaves them to libcurl (no speed limit). */
    int timeoutMs = 0;

    /** When above 0, the time a reply may stay below 100 bytes a second (whole seconds, rounded
        up) instead of `timeoutMs`. */
    int stallTimeoutMs = 0;

    /** Redirects that are followed; one more is a failure. 0 follows none: the redirect is then
        the reply. */
    int maxRedirects = 5;

    /** Schemes a redirect may lead to (libcurl's list form). */
    juce::String redirectSchemes = "http,https";

    /** A body longer than this ends the transfer unanswered (`tooLarge`); 0: no limit. */
    std::size_t maxBodyBytes = 0;
};

/** What came back for one request. */
struct HttpResponse
{
    /** A reply arrived and was read to its end, whatever its status. */
    bool answered = false;

    /** The status of the last reply; 0 when none arrived. */
    int status = 0;

    /** The body's bytes. */
    std::string body;

    /** The request was ended by a stop request of the job that sent it. */
    bool cancelled = false;

    /** The body went past the request's `maxBodyBytes`; it was not read to its end. */
    bool tooLarge = false;

    /** Why nothing (complete) arrived, in libcurl's words; empty when answered. */
    juce::String error;

    /** The body as text, read the way the framework's streams read it (UTF-8, or UTF-16 with a
        byte-order mark). */
    juce::String text() const
    {
        return juce::String::createStringFromData(body.data(), static_cast<int>(body.size()));
    }
};

} // namespace pz::TNAPI
