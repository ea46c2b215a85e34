#include "VersionsRoutes.h"

#include "DemoService.h"

namespace stowport::demo
{

VersionsRoutes::VersionsRoutes(DemoService& service) : owner(service)
{
}

void VersionsRoutes::registerRoutes(httplib::Server&)
{
}

} // namespace stowport::demo
