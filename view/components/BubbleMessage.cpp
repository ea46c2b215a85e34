/*
 * Lays a bubble message's text out itself. Each showAt first rebuilds a balanced layout capped at
 * maximumTextWidth, then hands over to the framework. The framework sizes the bubble from
 * getContentSize and draws the text through paintContent. Both of those read the stored layout, so
 * it must be rebuilt before the base showAt runs.
 */
#include "view/components/BubbleMessage.h"

#include "view/presentation/BalancedTextLayout.h"

namespace pz::View::Components
{

namespace
{
// The framework's room around the text: the content is the text plus these.
constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 14;
} // namespace

BubbleMessage::BubbleMessage(int fadeOutLengthMs) : juce::BubbleMessageComponent(fadeOutLengthMs) {}

BubbleMessage::~BubbleMessage() = default;

void BubbleMessage::showAt(const juce::Rectangle<int>& position, const juce::AttributedString& message,
                           int numMillisecondsBeforeRemoving, bool removeWhenMouseClicked,
                           bool deleteSelfAfterUse)
{
    // Rebuilt before the base call because the base showAt sizes the bubble through
    // getContentSize, which reads this layout.
    textLayout = Presentation::BalancedTextLayout::create(message, static_cast<float>(maximumTextWidth));
    juce::BubbleMessageComponent::showAt(position, message, numMillisecondsBeforeRemoving,
                                         removeWhenMouseClicked, deleteSelfAfterUse);
}

void BubbleMessage::showAt(juce::Component* component, const juce::AttributedString& message,
                           int numMillisecondsBeforeRemoving, bool removeWhenMouseClicked,
                           bool deleteSelfAfterUse)
{
    // Same order as the rectangle overload: the layout must be current before the framework
    // measures the bubble.
    textLayout = Presentation::BalancedTextLayout::create(message, static_cast<float>(maximumTextWidth));
    juce::BubbleMessageComponent::showAt(component, message, numMillisecondsBeforeRemoving,
                                         removeWhenMouseClicked, deleteSelfAfterUse);
}

void BubbleMessage::getContentSize(int& width, int& height)
{
    // The padding is added before truncating to int, so a layout 100.6 pixels wide gives a content
    // width of 120.
    width = static_cast<int>(static_cast<float>(horizontalPadding) + textLayout.getWidth());
    height = static_cast<int>(static_cast<float>(verticalPadding) + textLayout.getHeight());
}

void BubbleMessage::paintContent(juce::Graphics& g, int width, int height)
{
    // Wrapped text sits one pixel lower than a single line.
    const float top = textLayout.getNumLines() < 2 ? 6.0f : 7.0f;
    // The text box is the content less the padding, starting 10 pixels in. For example, a 120 x 40
    // layout gives a 140 x 54 bubble and a 120 x 40 box at (10, 6 or 7).
    textLayout.draw(g, {10.0f, top, static_cast<float>(width - horizontalPadding),
                        static_cast<float>(height - verticalPadding)});
}

} // namespace pz::View::Components
