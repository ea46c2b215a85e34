/*
 * Supplies the default dpi adapter, an identity implementation that reports 96 dpi and returns
 * every length and border unchanged.
 */
#include "view/utils/IDpi.h"

namespace pz::View::Utils
{

namespace
{
class IdentityDpi final : public IDpi
{
public:
    int GetDpiEx() const override { return 96; }
    int AdjustEx(int length) const override { return length; }
    float AdjustEx(float length) const override { return length; }
    juce::BorderSize<float> AdjustEx(const juce::BorderSize<float>& border) const override { return border; }

    juce::BorderSize<float> AdjustEx(const std::optional<juce::BorderSize<float>>& border) const override
    {
        // An empty optional becomes a border of 0 on every side.
        return border.value_or(juce::BorderSize<float>(0.0f));
    }
};
} // namespace

const IDpi& IDpi::GetDefault()
{
    // Built on the first call and shared; the returned reference stays valid for the rest of the
    // process.
    static const IdentityDpi identity;
    return identity;
}

} // namespace pz::View::Utils
