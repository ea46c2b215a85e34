/*
 * Builds the product sidebar and keeps it current. setClientIds stores the product list, and
 * updateClientTabs then throws away every tab, rebuilds them all from that list and re-lays the
 * column. syncUI has to follow to switch on the selected tab and give each tab the installation
 * state its dot is painted from. The tabs share one radio group and never toggle on a click, so
 * only syncUI changes which one is lit. The sign-in state is read from the web API client and
 * shown through a message posted to the message thread.
 */
#include "mainwindow/SidebarView.h"

#include "app/StowportApplication.h"
#include "tnapi/ApiClient.h"

namespace
{
using pz::View::Components::Button;

constexpr int tabRadioGroup = 1;
constexpr juce::uint32 toggleOnArgb = 0xffff8626;
constexpr juce::uint32 signedInCaptionArgb = 0xffc6c7c7;
constexpr juce::uint32 signedOutCaptionArgb = 0xfffe505d;
} // namespace

// --- the tab ---------------------------------------------------------------------------------

ClientTabButton::ClientTabButton(ClientId id) : Button(StowportApplication::getProductName(id)), clientId(id)
{
    // Only the on-state colours change: a selected tab keeps a transparent background and a white
    // caption and icon, and its white left line is drawn in paintOverChildren.
    setColour(Button::backgroundOnColourId, juce::Colour(0x00000000));
    setColour(Button::textOnColourId, juce::Colour(0xffffffff));
    setColour(Button::imageOnColourId, juce::Colour(0xffffffff));
}

ClientTabButton::~ClientTabButton() = default;

juce::Rectangle<float> ClientTabButton::dotArea(const juce::String& text, int height)
{
    // Measured in the plain 12-pixel font whatever font draws the caption.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(juce::Font(12.0f, juce::Font::plain), text, 0.0f, 0.0f);
    const auto textWidth = glyphs.getBoundingBox(0, -1, true).getWidth();
    // The x is the caption's width plus a 12-pixel gap; a tab 24 high puts the 6x6 dot at y 9, and
    // so does a tab 25 high, through integer division.
    return {textWidth + 12.0f, static_cast<float>((height - 6) / 2), 6.0f, 6.0f};
}

void ClientTabButton::paintOverChildren(juce::Graphics& g)
{
    const auto colour = findColour(Button::textOnColourId);

    if (getToggleState())
    {
        g.setColour(colour);
        // A 1-pixel line at the left edge, 3 px short of top and bottom; both sizes are clamped,
        // so a tab narrower than 1 px or shorter than 6 px draws nothing.
        g.fillRect(0, 3, juce::jmin(1, getWidth()), juce::jmax(0, getHeight() - 6));
    }

    // States 0 and 1 draw the dot in the caption colour at alpha 0x80, about half opacity.
    if (installationState <= 1)
    {
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x80)));
        g.fillRoundedRectangle(dotArea(getButtonText(), getHeight()), 3.0f);
    }
}

// --- the sidebar -----------------------------------------------------------------------------

SidebarView::SidebarView()
{
    signInButton.buttonType = pz::View::Components::ProductTabButton;
    signInButton.styleFlags = Button::flatStyle;
    signInButton.textJustification = juce::Justification::centredLeft;
    signInButton.onClick = [this] { signInClicked(); };

    showAddOnsToggle.setSwitchSize(26, 16);
    showAddOnsToggle.setColour(Button::backgroundOnColourId, juce::Colour(toggleOnArgb));
    // Set without notification, so the stored setting is shown without running onClick and
    // rebuilding the model.
    if (const auto* app = StowportApplication::getApp())
        showAddOnsToggle.setToggleState(app->showAddOns, juce::dontSendNotification);
    showAddOnsToggle.onClick = [this]
    {
        if (auto* app = StowportApplication::getApp())
        {
            // The switch's new state is stored before the model is rebuilt for the current
            // product, so the rebuild sees it.
            app->showAddOns = showAddOnsToggle.getToggleState();
            app->updateModel(app->clientId);
        }
    };

    // Both lines in the size of the tabs' captions.
    signedInLabel.setFont(juce::Font(13.0f));
    signedInLabel.setAlpha(0.65f);
    showAddOnsLabel.setFont(juce::Font(13.0f));
    showAddOnsLabel.setText("Show Add-ons", juce::dontSendNotification);

    // Added hidden; updateClientTabs shows them only once there is at least one product.
    addChildComponent(showAddOnsLabel);
    addChildComponent(showAddOnsToggle);
    addAndMakeVisible(signInButton);
    addAndMakeVisible(signedInLabel);

    // The first caption and colour arrive only when the posted message runs.
    updateLoginStatus();
}

SidebarView::~SidebarView() = default;

bool SidebarView::isSignedIn()
{
    return pz::TNAPI::ApiClient::instance().hasStoredAccount();
}

void SidebarView::setClientIds(std::vector<ClientId> ids)
{
    clientIds = std::move(ids);
    updateClientTabs();
}

void SidebarView::updateClientTabs()
{
    // Destroying the old tabs also takes them out of this component.
    tabButtons.clear();

    for (const auto id : clientIds)
    {
        auto tab = std::make_unique<ClientTabButton>(id);
        // Clicks never toggle a tab: the click handler only asks the application to switch
        // products, and the lit tab is set through syncUI.
        tab->setClickingTogglesState(false);
        tab->setRadioGroupId(tabRadioGroup);
        tab->setTooltip("Show " + tab->getButtonText() + " updates");
        tab->buttonType = pz::View::Components::ProductTabButton;
        tab->styleFlags = Button::flatStyle;
        tab->textJustification = juce::Justification::centredLeft;
        // The id is captured by value; clicking the product already shown does nothing.
        tab->onClick = [id]
        {
            auto* app = StowportApplication::getApp();
            if (app != nullptr && app->clientId != id)
                app->setClientId(id);
        };
        addAndMakeVisible(*tab);
        tabButtons.push_back(std::move(tab));
    }

    const bool any = !clientIds.empty();
    showAddOnsToggle.setVisible(any);
    showAddOnsLabel.setVisible(any);
    resized();
}

void SidebarView::syncUI(ClientId selected)
{
    const auto* app = StowportApplication::getApp();
    // Read in place: a copy of every product's build list on every switch is not needed.
    static const ClientBuildCache noBuilds;
    // Without the application, every tab reads its state from an empty cache.
    const auto& cache = app != nullptr ? app->buildCache : noBuilds;

    for (auto& tab : tabButtons)
    {
        // Turning one tab on in the radio group turns the others off, so the tabs that are not
        // selected are never switched off here directly.
        if (tab->clientId == selected)
            tab->setToggleState(true, juce::dontSendNotification);

        // Finds the tab's id in the list; a duplicated id would only repeat the same work.
        for (const auto id : clientIds)
        {
            if (id != tab->clientId)
                continue;

            auto state = static_cast<int>(cache.getInstallationState(id));

            // A workstation product counts as up to date only while each of its add-ons is too.
            const auto slot = static_cast<int>(id);
            // Only product slots 0 to 2 at SameInstalled or above look at their add-ons. Taking
            // the minimum lets one add-on in a lower state pull the tab's state down to its own,
            // so the tab can gain the dot. A product already below SameInstalled is left as it is.
            if (state >= ClientBuildCache::SameInstalled && slot >= 0 && slot <= 2)
                for (const auto& addOn : cache.getAddOnBuilds(id))
                {
                    const auto addOnId = pz::Features::UpdateManager::getClientIdForKey(addOn.itemKey);
                    state = juce::jmin(state, static_cast<int>(cache.getInstallationState(addOnId)));
                }

            tab->installationState = state;
            tab->repaint();
        }
    }
}

void SidebarView::updateLoginStatus()
{
    // Any thread may call this: the widgets are touched only inside the posted message, which
    // checks the safe pointer and does nothing once the sidebar is gone.
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<SidebarView>(this)]
        {
            if (self == nullptr)
                return;

            const bool signedIn = isSignedIn();
            const auto caption = signedIn ? juce::String("Sign Out") : juce::String("Sign In");
            // Compared first, so an unchanged caption is not set again.
            if (self->signInButton.getButtonText() != caption)
                self->signInButton.setButtonText(caption);
            self->signInButton.setColour(Button::textColourId,
                                         juce::Colour(signedIn ? signedInCaptionArgb : signedOutCaptionArgb));

            self->signedInLabel.setVisible(signedIn);
            // The text is refreshed even while the label is hidden, and the stored user name is
            // read as UTF-8.
            self->signedInLabel.setText(
                "Signed in @" +
                    juce::String::fromUTF8(pz::TNAPI::ApiClient::instance().getStoredUserName().c_str()),
                juce::dontSendNotification);
        });
}

void SidebarView::signInClicked()
{
    auto* app = StowportApplication::getApp();
    if (app == nullptr)
        return;

    if (isSignedIn())
    {
        pz::TNAPI::ApiClient::instance().SignOut();
        // After signing out, the update checks are reset and the model is rebuilt for the product
        // currently shown.
        app->resetUpdateChecks();
        app->updateModel(app->clientId);
        return;
    }

    // The sign-in probes the internet on a worker and tells the user when it is away; nothing here
    // may wait for the network on the message thread.
    app->DoUserLogin(-1);
}

void SidebarView::resized()
{
    // A 10-pixel inset on every side; with a height of 400 and three tabs, the tabs sit at y 10,
    // 42 and 74, each 24 high with 8 between.
    auto area = juce::Rectangle<int>(10, 10, juce::jmax(0, getWidth() - 20), juce::jmax(0, getHeight() - 20));
    const auto w = area.getWidth();

    for (auto& tab : tabButtons)
    {
        const auto h = juce::jmin(24, area.getHeight());
        tab->setBounds(10, area.getY(), w, h);
        area.removeFromTop(h);
        // Each removal is clamped to what is left, so a short sidebar squeezes the tabs down to
        // zero height instead of going negative.
        area.removeFromTop(juce::jmin(8, area.getHeight()));
    }

    // Continuing the example, the extra 8-pixel gap puts the switch row at y 114, and the switch
    // at y 116 with a height of 20.
    area.removeFromTop(juce::jmin(8, area.getHeight()));
    const auto row = area.removeFromTop(juce::jmin(24, area.getHeight()));
    const auto rowHeight = juce::jmax(0, row.getHeight() - 4);
    const auto switchWidth = juce::jmin(36, w);
    showAddOnsToggle.setBounds(10, row.getY() + 2, switchWidth, rowHeight);

    const auto gap = juce::jmin(4, w - switchWidth);
    const auto labelX = 10 + switchWidth + gap;
    const auto rowRest = w - switchWidth - gap;
    // The width is the smaller of the two; the toggle's right edge is 10 + switchWidth, so with w
    // at 180 the label starts at x 50 and gets 134.
    showAddOnsLabel.setBounds(labelX, row.getY() + 2,
                              juce::jmax(0, juce::jmin(rowRest, w - showAddOnsToggle.getRight())), rowHeight);

    // The sign-in button and its label are cut from the bottom; at a height of 400 the button sits
    // at y 366, and the label above it at 342, 3 px further in.
    const auto button = area.removeFromBottom(juce::jmin(24, area.getHeight()));
    signInButton.setBounds(10, button.getY(), w, button.getHeight());
    const auto label = area.removeFromBottom(juce::jmin(24, area.getHeight()));
    const auto indent = juce::jmin(3, w);
    signedInLabel.setBounds(10 + indent, label.getY(), w - indent, label.getHeight());
}
