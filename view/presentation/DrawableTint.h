#pragma once

#include "app/JuceIncludes.h"

#include <memory>

namespace pz::View::Presentation
{

/** The colour a single-colour drawable's artwork currently has. Embedded artwork is drawn in opaque
    black; a user that wants it in another colour recolours the drawable in place, and since cached
    drawables are shared, the colour they were last given travels with the drawable itself (in its
    component properties) so that every holder sees the same one. */
class DrawableTint
{
public:
    /** The remembered colour: opaque black until the drawable is first recoloured. */
    static juce::Colour rememberedColour(const juce::Drawable& drawable);

    /** Replaces the remembered colour by the wanted one in all fills and strokes and remembers it.
        Does nothing when the drawable already has that colour; returns whether it recoloured. */
    static bool apply(juce::Drawable& drawable, juce::Colour wanted);

    /** An owned copy that remembers the same colour as its source. */
    static std::unique_ptr<juce::Drawable> copyOf(const juce::Drawable& source);

private:
    static void remember(juce::Drawable& drawable, juce::Colour colour);
};

} // namespace pz::View::Presentation
