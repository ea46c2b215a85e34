#pragma once

namespace pz::Platform
{

/** The two builds of the program differ only in a few platform-bound steps. Both bodies of each
    step are compiled everywhere; this one constant decides which the running program uses. */
enum class Variant
{
    Windows,
    Mac
};

#if STOWPORT_VARIANT_MAC
inline constexpr Variant currentVariant = Variant::Mac;
#else
inline constexpr Variant currentVariant = Variant::Windows;
#endif

} // namespace pz::Platform
