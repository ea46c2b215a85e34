#pragma once

#include "app/JuceIncludes.h"

#include <map>
#include <string>

namespace pz::Features::Account
{

/** What the browser sent to the loopback listener: the first line of the request head, split into
    method, path and decoded query parameters. Nothing else of the request is looked at. */
class CallbackRequest
{
public:
    /** The most a request head may take, "\r\n\r\n" included. */
    static constexpr int maxHeadBytes = 8192;

    /** Where the head ends (just past "\r\n\r\n"), or -1 while it is incomplete. */
    static int headLength(std::string const& received);

    /** Parses a complete head; an unparsable one gives an empty method. */
    static CallbackRequest parse(std::string const& head);

    /** The first value of a query parameter, decoded; empty when absent. */
    std::string param(std::string const& name) const;
    bool hasParam(std::string const& name) const;

    std::string method;
    std::string path;

    /** Some decoded parameter name or value holds a control character (a NUL among them): no
        browser sends that, so the request is no callback. */
    bool controlCharacters = false;

private:
    std::map<std::string, std::string> params;
};

} // namespace pz::Features::Account
