#pragma once

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"

#include <string>

namespace pz::Features::Account
{

/** The small HTML page the browser shows after the loopback sign-in: the product's wordmark, a
    heading and a message, green for success and red for failure. */
class SignInResultPage
{
public:
    /** The HTTP head sent before the page; no length, the connection closes after the page. */
    static constexpr const char* httpHead =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n";

    /** The whole reply (head and document) for the product of `clientId`, with the addresses
        given (any thread) or configured now (message thread). */
    static std::string reply(std::string const& clientId, bool succeeded,
                             pz::App::Endpoints const& endpoints);
    static std::string reply(std::string const& clientId, bool succeeded);

    /** The HTML document alone. */
    static std::string document(std::string const& clientId, bool succeeded,
                                pz::App::Endpoints const& endpoints);
    static std::string document(std::string const& clientId, bool succeeded);

    /** The text with the characters that mean something in HTML written as entities, so that it
        can stand in an element or a quoted attribute. */
    static std::string escaped(std::string const& text);

    /** The product name shown for a client identifier ("Brevant" for unknown ones). */
    static std::string productName(std::string const& clientId);
};

} // namespace pz::Features::Account
