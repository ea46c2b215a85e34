#include "tnapi/ApiClient.h"

namespace pz::TNAPI
{

ApiClient& ApiClient::instance()
{
    static ApiClient client;
    return client;
}

} // namespace pz::TNAPI
