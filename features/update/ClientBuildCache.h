#pragma once

// Skeleton of the build cache: only what the application object's construction uses so far.

#include "features/update/UpdateManager.h"

#include <map>

class ClientBuildCache
{
public:
    enum InstallationState : int
    {
        NotInstalled = 0,
        OlderInstalled = 1,
        SameInstalled = 2,
        NewerInstalled = 3
    };

    void reset() { builds.clear(); }

private:
    std::map<pz::Features::UpdateManager::ClientId, std::vector<pz::Features::UpdateManager::BuildInfo>> builds;
};
