#pragma once

#include "app/JuceIncludes.h"

#include <memory>

namespace pz::View::Components
{
class Button;
} // namespace pz::View::Components

namespace pz::View::Presentation
{

class LookAndFeel;

/** The shared look and feel's drawing of the toolkit's button: the background of every button type
    (check and radio marks, the switch, the corner hot-spot) and the image and caption layout. */
class ButtonPainter
{
public:
    static void drawBackground(juce::Graphics& g, const Components::Button& button, bool isMouseOver,
                               bool isButtonDown);

    static void drawContent(const LookAndFeel& lf, juce::Graphics& g, const Components::Button& button,
                            const std::unique_ptr<juce::Drawable>& image, const juce::String& text);

    /** Where the image and the caption go; a caption rectangle is empty when no caption is drawn. */
    struct ContentLayout
    {
        juce::Rectangle<float> image;
        juce::Rectangle<float> text;
        bool drawImage = false;
        bool drawText = false;
    };

    static ContentLayout layoutContent(const Components::Button& button, bool imageShown,
                                       const juce::String& text, float captionHeight);

    static constexpr float captionFontHeight = 12.0f;
};

} // namespace pz::View::Presentation
