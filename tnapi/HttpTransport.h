#pragma once

#include "tnapi/HttpRequest.h"

namespace pz::TNAPI
{

/** The program's one way of sending HTTP requests: libcurl's easy interface, run on the calling
    thread (a job of the caller's workers; never the message thread when a worker can do it).

    A request sent from a job ends as soon as the job is asked to stop (the reply is then
    `cancelled` and not `answered`). Downloads to a file are HttpDownloadTask's. */
class HttpTransport
{
public:
    /** Sends the request and reads the whole reply. */
    static HttpResponse send(HttpRequest const& request);

    /** Sends the request and reads only the first reply's status: the body is never read. */
    static HttpResponse probe(HttpRequest const& request);
};

} // namespace pz::TNAPI
