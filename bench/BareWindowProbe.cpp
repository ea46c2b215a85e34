// A bare JUCE window program built the same way as Stowport: the baseline of the start-up benchmark.

#include "StartupProbe.h"

namespace
{
// A fixed 750 by 600 content filled with one dark colour.
class Content : public juce::Component
{
public:
    Content() { setSize(750, 600); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff242424)); }
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    // Builds a resizable window with a native title bar, centres it and shows it, then hands it to
    // `reportWhenShowing` from StartupProbe.h.
    void initialise(const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow>("BareWindow", juce::Colours::black,
                                                        juce::DocumentWindow::allButtons, true);
        window->setUsingNativeTitleBar(true);
        window->setResizable(true, false);
        window->setContentOwned(new Content(), true);
        window->setVisible(true);
        window->centreWithSize(window->getWidth(), window->getHeight());
        stowport::bench::reportWhenShowing(window.get());
    }

    // Destroys the window before the JUCE application ends.
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

// Defines the program's entry point, which runs BareWindowApplication.
START_JUCE_APPLICATION(BareWindowApplication)
