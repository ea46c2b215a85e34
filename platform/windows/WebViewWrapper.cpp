#include "platform/windows/WebViewWrapper.h"

namespace pz::Features::Account
{

WebViewWrapper::WebViewWrapper(std::unique_ptr<OauthWebView> view) : webView(std::move(view))
{
    if (webView != nullptr)
        addAndMakeVisible(*webView);
}

WebViewWrapper::~WebViewWrapper()
{
    // The web view goes while this component is still whole.
    webView.reset();
}

void WebViewWrapper::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff121212u));
}

void WebViewWrapper::resized()
{
    if (webView != nullptr)
        webView->setBounds(0, 0, getWidth(), getHeight());
}

} // namespace pz::Features::Account
