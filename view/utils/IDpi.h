#pragma once

#include "app/JuceIncludes.h"

#include <optional>

namespace pz::View::Utils
{

/** Turns lengths given at 96 dpi into the lengths to draw. The drawing helpers of the look and feel
    take one by reference; the program draws at 96 dpi, so the one instance it uses (GetDefault)
    returns every length unchanged. */
class IDpi
{
public:
    virtual ~IDpi() = default;

    virtual int GetDpiEx() const = 0;
    virtual int AdjustEx(int length) const = 0;
    virtual float AdjustEx(float length) const = 0;
    virtual juce::BorderSize<float> AdjustEx(const juce::BorderSize<float>& border) const = 0;

    /** An empty border counts as 0 on every side. */
    virtual juce::BorderSize<float> AdjustEx(const std::optional<juce::BorderSize<float>>& border) const = 0;

    /** The process-wide 96-dpi adapter. */
    static const IDpi& GetDefault();
};

} // namespace pz::View::Utils
