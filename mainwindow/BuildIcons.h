#pragma once

#include "app/JuceIncludes.h"

#include <cstddef>
#include <memory>
#include <optional>

/** The artwork of the builds list, embedded in the program, and the copies the rows show. */
class BuildIcons
{
public:
    struct Resource
    {
        const void* data;
        size_t size;
    };

    /** Product icon of a build: add-ons by their puzzle piece, products by their own picture. */
    static Resource productIcon(int clientId, bool addOn);
    /** The colour an add-on's puzzle piece is shown in, by the product it belongs to. */
    static juce::Colour addOnTint(int clientId);

    static Resource installedIcon();
    static Resource updateAvailableIcon();
    static Resource kebabIcon();
    /** The ring with a cross of the cancel buttons. */
    static Resource cancelIcon();

    /** A copy of the artwork for the caller to show, tinted when a colour is given; null when the
        artwork cannot be read. Its strokes come as filled outlines, and artwork of filled shapes
        only comes as one drawable that shares them with the other copies: the same picture, much
        cheaper to copy. */
    static std::unique_ptr<juce::Drawable> copyOf(Resource resource, std::optional<juce::Colour> tint = {});
};
