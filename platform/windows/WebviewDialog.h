#pragma once

#include "app/JuceIncludes.h"
#include "view/Window.h"

#include <memory>

namespace pz::View
{

/** A window of its own for a web view: its content (the web view's holder) fills it, under the
    system's own title bar. It is a toolkit window, not a dialog: closing it hides it. */
class WebviewDialog : public Window
{
public:
    WebviewDialog(const juce::String& title, std::unique_ptr<juce::Component> content);
    ~WebviewDialog() override;

    void resized() override;

    void fillBackground(juce::Graphics& g);

    juce::Component* getContent() const noexcept { return content.get(); }

    static constexpr juce::uint32 backgroundArgb = 0xff212121u;

private:
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WebviewDialog)
};

} // namespace pz::View
