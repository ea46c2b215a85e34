#pragma once

#include <httplib.h>

namespace stowport::demo
{

class DemoService;

/** The account endpoints of the demo service. */
class AccountRoutes
{
public:
    explicit AccountRoutes(DemoService& owner);

    void registerRoutes(httplib::Server& server);

private:
    DemoService& owner;
};

} // namespace stowport::demo
