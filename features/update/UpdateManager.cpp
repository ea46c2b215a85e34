#include "features/update/UpdateManager.h"

namespace pz::Features
{

UpdateManager* UpdateManager::GetInstance()
{
    static auto instance = std::make_shared<UpdateManager>();
    return instance.get();
}

} // namespace pz::Features
