#pragma once

#include <cstddef>
#include <optional>

namespace pz::View::Components
{

/** The embedded artwork of the button presets: 16 x 16 single-colour icons in opaque black. */
class ButtonIcons
{
public:
    struct Resource
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    struct Pair
    {
        Resource image;
        Resource toggledImage;
    };

    /** The normal and toggled icon of a chevron or edge-arrow preset (classes 10 to 15). */
    static std::optional<Pair> forClass(int buttonClass);

    /** The circular symbol of the accent preset (class 16). */
    static Resource accentSymbol();
};

} // namespace pz::View::Components
