#include "AccountRoutes.h"

#include "DemoService.h"

namespace stowport::demo
{

AccountRoutes::AccountRoutes(DemoService& service) : owner(service)
{
}

void AccountRoutes::registerRoutes(httplib::Server&)
{
}

} // namespace stowport::demo
