#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"
#include "view/components/Label.h"
#include "view/features/ButtonBar.h"
#include "view/features/ButtonBarOptions.h"
#include "view/help/IHelpProvider.h"

#include <memory>

namespace pz::Features
{

/** Turns any component into a dialog's content: an optional title header, the content, and a bar of
    dialog buttons below. It sizes itself around the content when it becomes visible; a click on a
    bar button ends the enclosing dialog with that button's result. */
class ViewWithButtonBar : public View::PlixComponentT<juce::Component>, public View::Help::IHelpProvider
{
public:
    using DialogResult = View::Dialog::DialogResult;

    static constexpr int titleHeight = 50;
    /** The fill of the view and the lines between its areas. */
    static constexpr int backgroundColourId = 0x30000000;
    /** The fill of the header, the content area and the bar. */
    static constexpr int areaColourId = 0x30000001;

    /** The view owns the content; the bar owns the extra component. */
    ViewWithButtonBar(ButtonBarOptions& options, std::unique_ptr<juce::Component> content,
                      std::unique_ptr<juce::Component> extraComponent, juce::String title);
    ~ViewWithButtonBar() override;

    juce::String onInit() override;
    void visibilityChanged() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    /** The first bar button with the result gets the caption and, when the tooltip is not empty,
        that tooltip instead of one of its own. A result no button has changes nothing. */
    void setButtonTitle(DialogResult result, juce::String caption, juce::String tooltip);

    int GetHelpContext() const override;

    ButtonBar& getButtonBar() noexcept { return *buttonBar; }
    juce::Component* getContent() const noexcept { return content.get(); }
    const View::Components::Label& getTitleLabel() const noexcept { return titleLabel; }
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }

private:
    int headerHeight() const noexcept { return showTitle ? titleHeight : 0; }

    std::unique_ptr<ButtonBar> buttonBar;
    std::unique_ptr<juce::Component> titleHolder;
    View::Components::Label titleLabel;
    std::unique_ptr<juce::Component> content;
    juce::String title;
    bool showTitle = false;
    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> barArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ViewWithButtonBar)
};

} // namespace pz::Features
