#pragma once

// Skeleton of the browser sign-in driver; the application only owns and deletes it so far.

#include "app/JuceIncludes.h"

namespace pz::Features::Account
{

class SignInManager
{
public:
    virtual ~SignInManager() = default;
};

} // namespace pz::Features::Account
