/*
 * Frames a content component with an optional 50-pixel title header above it and a ButtonBar below
 * it. onInit adds the children. On becoming visible the view takes the content's width and the
 * three heights stacked. resized then splits the bounds back into header, content and bar, and
 * paint fills those areas. Caption changes reach the bar's buttons, and help lookups reach the
 * content.
 */
#include "view/features/ViewWithButtonBar.h"

namespace pz::Features
{

ViewWithButtonBar::ViewWithButtonBar(ButtonBarOptions& options,
                                     std::unique_ptr<juce::Component> contentToShow,
                                     std::unique_ptr<juce::Component> extraComponent, juce::String titleText)
    : buttonBar(std::make_unique<ButtonBar>(options, std::move(extraComponent))),
      titleHolder(std::make_unique<juce::Component>()), content(std::move(contentToShow)),
      title(std::move(titleText)), showTitle(options.showTitle)
{
}

ViewWithButtonBar::~ViewWithButtonBar() = default;

juce::String ViewWithButtonBar::onInit()
{
    setAccessible(false);

    if (content != nullptr)
        addAndMakeVisible(*content);
    addAndMakeVisible(*buttonBar);

    if (showTitle)
    {
        titleLabel.setText(title, juce::dontSendNotification);
        titleLabel.SetLabelClass(View::Components::TitleLabel);
        titleHolder->addAndMakeVisible(titleLabel);
        addAndMakeVisible(*titleHolder);
    }

    return {};
}

void ViewWithButtonBar::visibilityChanged()
{
    if (!isVisible())
        return;

    // The content's size at this moment sets the view's: a 400 x 120 content with a title and a
    // side-by-side bar gives 400 x 240. setSize then runs resized when the size changes.
    const int barHeight = buttonBar->getIdealHeight();
    const int top = headerHeight();
    const int contentWidth = content != nullptr ? content->getWidth() : 0;
    const int contentHeight = content != nullptr ? content->getHeight() : 0;

    headerArea = {0, 0, contentWidth, top};
    barArea = {0, top + contentHeight, contentWidth, barHeight};
    setSize(contentWidth, top + contentHeight + barHeight);
}

void ViewWithButtonBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The header and then the bar are clamped to the height left, so the content gets what
    // remains, possibly nothing; at 240 high the content spans y 50 to 170.
    const int top = juce::jmin(showTitle && buttonBar->getOptions().showTitle ? titleHeight : 0, h);
    headerArea = {0, 0, w, top};

    if (w > 0 && top > 0)
    {
        titleHolder->setBounds(headerArea);
        // The title label, half the width and 40 high, is centred vertically in the header: y 5
        // for a 50-pixel header.
        titleLabel.setBounds(10, top / 2 - 20, w / 2, 40);
    }

    const int barHeight = juce::jmin(h - top, buttonBar->getIdealHeight());
    barArea = {0, h - barHeight, w, barHeight};
    buttonBar->setBounds(barArea);

    if (content != nullptr)
        content->setBounds(0, top, w, h - top - barHeight);
}

void ViewWithButtonBar::paint(juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const auto background = View::Dialog::backgroundOf(lf);
    g.fillAll(background);

    // The first fill leaves one-pixel lines of the background colour where the areas meet: along the
    // top and above the bar without a header, below the header with one.
    g.setColour(lf.isColourSpecified(areaColourId) ? lf.findColour(areaColourId) : background);
    // When the look-and-feel has no area colour, the areas take the background colour and no lines
    // show.
    g.fillRect(0, headerArea.getHeight() + 1, getWidth(), barArea.getY() - 2);
    if (showTitle)
        g.fillRect(headerArea);
    g.fillRect(barArea);
}

void ViewWithButtonBar::setButtonTitle(DialogResult result, juce::String caption, juce::String tooltip)
{
    for (const auto& button : buttonBar->getBarButtons())
    {
        if (button->result != result)
            continue;

        // The button repaints only when its caption changes; an empty tooltip keeps the button's
        // own.
        if (button->getButtonText() != caption)
        {
            button->setButtonText(caption);
            button->repaint();
        }

        if (tooltip.isNotEmpty())
            button->setTooltip(tooltip);

        return;
    }
}

int ViewWithButtonBar::GetHelpContext() const
{
    // Null content, or content that is no IHelpProvider, gives 0.
    if (const auto* provider = dynamic_cast<const View::Help::IHelpProvider*>(content.get()))
        return provider->GetHelpContext();

    return 0;
}

} // namespace pz::Features
