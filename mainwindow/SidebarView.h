#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"
#include "view/PlixComponentT.h"
#include "view/components/Button.h"
#include "view/components/ToggleSwitch.h"

#include <memory>
#include <vector>

/** The tab of one product in the sidebar: the product's name, a line down its left edge while it
    is selected, and a dot beside the name while the product (or, for the workstation products, one
    of its add-ons) is not installed or out of date. */
class ClientTabButton : public pz::View::Components::Button
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;

    explicit ClientTabButton(ClientId id);
    ~ClientTabButton() override;

    void paintOverChildren(juce::Graphics& g) override;

    /** The area of the dot beside a caption of the given text in a tab of the given height. */
    static juce::Rectangle<float> dotArea(const juce::String& text, int height);

    int installationState = 0;
    const ClientId clientId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClientTabButton)
};

/** The main window's left column: one tab per product that has builds, the "Show Add-ons" switch
    under them, and at the bottom the sign-in button with the signed-in user above it. */
class SidebarView : public pz::View::PlixComponentT<juce::Component>
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;

    SidebarView();
    ~SidebarView() override;

    /** The products that get tabs, in tab order; the tabs are built anew. */
    void setClientIds(std::vector<ClientId> ids);
    void updateClientTabs();
    /** Turns the selected product's tab on and works out every tab's dot. */
    void syncUI(ClientId selected);
    /** Shows the sign-in state; any thread (what changes on screen is posted). */
    void updateLoginStatus();

    void resized() override;

    /** Signed in: the web API client holds a refresh token and a user id. */
    static bool isSignedIn();

    pz::View::Components::Button signInButton;
    pz::View::Components::ToggleSwitch showAddOnsToggle;
    juce::Label signedInLabel;
    juce::Label showAddOnsLabel;
    std::vector<std::unique_ptr<ClientTabButton>> tabButtons;
    std::vector<ClientId> clientIds;

private:
    void signInClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SidebarView)
};
