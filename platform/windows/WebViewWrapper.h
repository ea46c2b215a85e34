#pragma once

#include "app/JuceIncludes.h"
#include "platform/windows/OauthWebView.h"

#include <memory>

namespace pz::Features::Account
{

/** Holds the sign-in web view and gives it all of its room; without one it shows its dark fill. */
class WebViewWrapper : public juce::Component
{
public:
    explicit WebViewWrapper(std::unique_ptr<OauthWebView> view = {});
    ~WebViewWrapper() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<OauthWebView> webView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WebViewWrapper)
};

} // namespace pz::Features::Account
