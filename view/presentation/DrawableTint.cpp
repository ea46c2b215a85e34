/*
 * Keeps the colour a drawable was last tinted in its own component properties, so every holder of
 * a shared drawable sees it. apply reads that colour, replaces it and stores the new one, and
 * copyOf carries it to a copy.
 */
#include "view/presentation/DrawableTint.h"

namespace pz::View::Presentation
{

namespace
{
const juce::Identifier rememberedColourProperty("rememberedColour");
constexpr juce::uint32 artworkColour = 0xff000000;
} // namespace

juce::Colour DrawableTint::rememberedColour(const juce::Drawable& drawable)
{
    if (const auto* value = drawable.getProperties().getVarPointer(rememberedColourProperty))
        return juce::Colour(static_cast<juce::uint32>(static_cast<juce::int64>(*value)));

    return juce::Colour(artworkColour);
}

bool DrawableTint::apply(juce::Drawable& drawable, juce::Colour wanted)
{
    const auto current = rememberedColour(drawable);
    if (current == wanted)
        return false;

    // replaceColour matches only the exact old colour, so the colour must be remembered after
    // every recolour or the next apply would look for a colour that is gone.
    drawable.replaceColour(current, wanted);
    remember(drawable, wanted);
    return true;
}

std::unique_ptr<juce::Drawable> DrawableTint::copyOf(const juce::Drawable& source)
{
    auto copy = source.createCopy();
    if (copy != nullptr)
        remember(*copy, rememberedColour(source));

    return copy;
}

void DrawableTint::remember(juce::Drawable& drawable, juce::Colour colour)
{
    drawable.getProperties().set(rememberedColourProperty, static_cast<juce::int64>(colour.getARGB()));
}

} // namespace pz::View::Presentation
