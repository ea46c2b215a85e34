/*
 * Turns a type_info into a readable name: demangled when the ABI call succeeds, otherwise the raw
 * name, with any "class " text removed.
 */
#include "view/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace pz::View
{

juce::String TypeName::of(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);

    const juce::String name(status == 0 && demangled != nullptr ? demangled.get() : type.name());
    return name.replace("class ", "");
}

} // namespace pz::View
