#pragma once

#include "platform/Variant.h"
#include "platform/mac/MacVariant.h"
#include "platform/windows/WindowsVariant.h"

namespace pz::Platform
{

/** The running variant's default product and product order. */
inline int defaultClientId()
{
    return currentVariant == Variant::Mac ? Mac::defaultClientId : Windows::defaultClientId;
}

inline const std::vector<int>& productOrder()
{
    return currentVariant == Variant::Mac ? Mac::productOrder : Windows::productOrder;
}

} // namespace pz::Platform
