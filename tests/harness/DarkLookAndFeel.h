#pragma once

#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

namespace stowport::test
{

/** The shared look and feel (or a test's own kind of it) in the Dark scheme, as JUCE's default for
    as long as it lives. On its way out it also drops the image cache, whose pictures were tinted for
    this look. */
template <typename LookAndFeelType> class DarkDefault
{
public:
    DarkDefault()
    {
        lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
        juce::LookAndFeel::setDefaultLookAndFeel(&lf);
    }

    ~DarkDefault()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        pz::View::Presentation::ImageCache::deleteInstance();
    }

    DarkDefault(const DarkDefault&) = delete;
    DarkDefault& operator=(const DarkDefault&) = delete;

    LookAndFeelType lf;
};

using DarkDefaultLookAndFeel = DarkDefault<pz::View::Presentation::PlixSharedLookAndFeel>;

} // namespace stowport::test
