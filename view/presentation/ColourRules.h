#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Presentation
{

/** The program's arithmetic on 32-bit colours, done on the bytes so that results are exact
    (the framework's float versions can land one step off). */
class ColourRules
{
public:
    /** The alpha byte times f, rounded, at most 255. */
    static juce::Colour multiplyAlpha(juce::Colour c, float f)
    {
        const auto alpha = juce::jlimit(0, 255, juce::roundToInt(static_cast<float>(c.getAlpha()) * f));
        return c.withAlpha(static_cast<juce::uint8>(alpha));
    }

    /** Red, green and blue each times numerator / denominator, truncated; alpha unchanged. */
    static juce::Colour scaleRgb(juce::Colour c, int numerator, int denominator)
    {
        const auto scale = [=](juce::uint8 x)
        { return static_cast<juce::uint8>(x * numerator / denominator); };
        return juce::Colour(scale(c.getRed()), scale(c.getGreen()), scale(c.getBlue()), c.getAlpha());
    }

    /** Red, green and blue each moved towards white by numerator / denominator of the way:
        x + (255 - x) x numerator / denominator, truncated; alpha unchanged. */
    static juce::Colour lightened(juce::Colour c, int numerator, int denominator)
    {
        const auto lift = [=](juce::uint8 x)
        { return static_cast<juce::uint8>(x + (255 - x) * numerator / denominator); };
        return juce::Colour(lift(c.getRed()), lift(c.getGreen()), lift(c.getBlue()), c.getAlpha());
    }

    /** Each channel x becomes 255 - (255 - x) / (1 + amount), truncated; alpha unchanged. */
    static juce::Colour brighter(juce::Colour c, double amount)
    {
        const auto channel = [=](juce::uint8 x)
        { return static_cast<juce::uint8>(255.0 - (255.0 - x) / (1.0 + amount)); };
        return juce::Colour(channel(c.getRed()), channel(c.getGreen()), channel(c.getBlue()), c.getAlpha());
    }

    /** Each channel x becomes x / (1 + amount), truncated; alpha unchanged. */
    static juce::Colour darker(juce::Colour c, double amount)
    {
        const auto channel = [=](juce::uint8 x) { return static_cast<juce::uint8>(x / (1.0 + amount)); };
        return juce::Colour(channel(c.getRed()), channel(c.getGreen()), channel(c.getBlue()), c.getAlpha());
    }
};

} // namespace pz::View::Presentation
