#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Components
{

/** A framework bubble message that places its text itself: 10 pixels in from the sides and 6 from
    the top, one pixel lower when the text wraps. Showing, timing out, fading and dismissing on a
    click are the framework's; the bubble is drawn by the look and feel.

    The framework keeps its text layout to itself, so the bubble lays the text out again (balanced
    lines, at most 256 pixels wide) whenever it is shown. Show it through this class's showAt. */
class BubbleMessage : public juce::BubbleMessageComponent
{
public:
    explicit BubbleMessage(int fadeOutLengthMs = 150);
    ~BubbleMessage() override;

    void showAt(const juce::Rectangle<int>& position, const juce::AttributedString& message,
                int numMillisecondsBeforeRemoving, bool removeWhenMouseClicked = true,
                bool deleteSelfAfterUse = false);
    void showAt(juce::Component* component, const juce::AttributedString& message,
                int numMillisecondsBeforeRemoving, bool removeWhenMouseClicked = true,
                bool deleteSelfAfterUse = false);

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;

    const juce::TextLayout& getTextLayout() const noexcept { return textLayout; }

    static constexpr int maximumTextWidth = 256;

private:
    juce::TextLayout textLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BubbleMessage)
};

} // namespace pz::View::Components
