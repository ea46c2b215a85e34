#pragma once

#include "app/JuceIncludes.h"
#include "app/Workers.h"
#include "tnapi/ApiClient.h"
#include "view/components/BubbleMessage.h"
#include "view/components/Button.h"
#include "view/components/Label.h"
#include "view/features/ActivityOverlay.h"

#include <cstdint>
#include <memory>

namespace pz::Features::Account
{

/** The user-name and password form of the sign-in dialog "Sign-In Required".

    It checks what was typed, signs in through the account service's password grant and reports
    problems in bubbles beside the fields. The grant and the user lookup run as a job of the
    form's own workers while an overlay shows that the account service is being contacted; after a
    sign-in the overlay stays for a second, then the dialog ends with 1. The password is sent as
    typed and kept nowhere but in its field. */
class UserLoginForm : public juce::Component,
                      public juce::Button::Listener,
                      public juce::TextEditor::Listener,
                      public juce::KeyListener
{
public:
    /** Covers the form while the account service is contacted: a spinner, a note, and a Cancel
        button that gives the form back without signing in. */
    class OverlayComp : public juce::Component, private juce::Timer, private juce::Button::Listener
    {
    public:
        OverlayComp(UserLoginForm& owner, juce::String name);
        ~OverlayComp() override;

        void paint(juce::Graphics& g) override;
        void resized() override;

        /** The sign-in succeeded: the overlay stays for a second, then ends the dialog. */
        void holdBeforeClosing();

        static constexpr int holdMs = 1000;

        UserLoginForm* form;
        ActivityOverlay::Spinner spinner;
        juce::String userName;
        int result = -1; // 0 when an access token was found at the end, 1 when none
        std::unique_ptr<juce::TextButton> overlayCancel;

    private:
        void timerCallback() override;
        void buttonClicked(juce::Button* button) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OverlayComp)
    };

    static constexpr int formWidth = 330;
    static constexpr int formHeight = 215;

    UserLoginForm();
    ~UserLoginForm() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void buttonClicked(juce::Button* button) override;

    /** Checks the fields and starts the sign-in; nothing while one is under way. */
    void attemptLogin();

    /** Shows the text in a bubble at the field; it replaces the bubble shown before. */
    void showBubbleMessage(juce::String const& text, juce::Component& target);

    /** "Unable to sign in. " and what the failed sign-in's outcome says about it. */
    static juce::String failureText(int lastResult, int statusCode, juce::String const& lastMessage,
                                    juce::String const& userName);

    /** "@" after the first character, a "." more than one place after it, and not at the end. */
    static bool looksLikeEmailAddress(juce::String const& userName);

    /** The text of the bubble shown last (empty before the first). */
    const juce::String& getBubbleText() const noexcept { return bubbleText; }

    /** True while a sign-in is under way or its overlay is shown. */
    bool isSigningIn() const { return overlay != nullptr; }

    juce::TextEditor userNameEditor;
    juce::TextEditor passwordEditor;
    pz::View::Components::Label promptLabel;
    pz::View::Components::Button signInButton;
    pz::View::Components::Button cancelButton;
    std::unique_ptr<pz::View::Components::BubbleMessage> bubble;
    bool overlayHasCancel = true;
    juce::Component::SafePointer<OverlayComp> overlay;

private:
    void showOverlay(juce::String const& userName);
    void removeOverlay();
    void signInFinished(std::uint64_t attempt, pz::TNAPI::ApiClient::Grant const& grant,
                        juce::String const& userName);
    void cancelSignIn();
    void endDialog(int result);

    std::uint64_t attempts = 0; // a result counts only for the latest attempt
    juce::String bubbleText;

    // The sign-in requests; drained first when the form goes.
    pz::App::Workers workers{500};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UserLoginForm)
};

} // namespace pz::Features::Account
