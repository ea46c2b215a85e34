#pragma once

#include <httplib.h>

namespace stowport::demo
{

class DemoService;

/** The versions endpoints of the demo service. */
class VersionsRoutes
{
public:
    explicit VersionsRoutes(DemoService& owner);

    void registerRoutes(httplib::Server& server);

private:
    DemoService& owner;
};

} // namespace stowport::demo
