#include "platform/windows/WebviewDialog.h"

namespace pz::View
{

WebviewDialog::WebviewDialog(const juce::String& title, std::unique_ptr<juce::Component> contentToOwn)
    : Window(title, juce::Colour(backgroundArgb), juce::DocumentWindow::closeButton, false),
      content(std::move(contentToOwn))
{
    // The content covers the whole window, so the title bar is the system's.
    setUsingNativeTitleBar(true);

    if (content != nullptr)
        juce::Component::addAndMakeVisible(*content); // not a content component: it fills the window
}

WebviewDialog::~WebviewDialog()
{
    content.reset();
}

void WebviewDialog::resized()
{
    Window::resized();

    if (content != nullptr)
        content->setBounds(0, 0, getWidth(), getHeight());
}

void WebviewDialog::fillBackground(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));
}

} // namespace pz::View
