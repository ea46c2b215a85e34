#pragma once

#include "app/JuceIncludes.h"

#include <typeinfo>

namespace pz::View
{

/** Readable class names from run-time type information, for naming views after their class. */
class TypeName
{
public:
    /** The demangled name of the type (g++ reports mangled names), without any "class " text. */
    static juce::String of(const std::type_info& type);
};

} // namespace pz::View
