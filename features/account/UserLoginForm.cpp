/*
 * Runs the user-name and password sign-in dialog, with a busy overlay over it while the password
 * grant runs. `attemptLogin` checks the fields, shows the overlay and runs the grant as a job of
 * the form's workers. The job posts its result back to `signInFinished`, which drops it unless it
 * belongs to the newest attempt and the overlay is still up. After a grant with a token the
 * overlay waits briefly, checks the stored access token and ends the enclosing DialogWindow with
 * 1. A failure removes the overlay and shows a bubble with the reason. The attempt counter and the
 * overlay's SafePointer are the shared state that makes late results harmless.
 */
#include "features/account/UserLoginForm.h"

#include "view/presentation/PlixSharedLookAndFeel.h"

#include <cmath>

namespace pz::Features::Account
{

namespace
{
using pz::TNAPI::ApiClient;

// Layout sizes in pixels; a bubble stays 3 s and fades over 250 ms.
constexpr int margin = 20;
constexpr int rowHeight = 30;
constexpr int fieldHeight = 24;
constexpr int fieldGap = 20;
constexpr int labelGap = 8;
constexpr int labelHeight = 40;
constexpr int buttonGap = 10;
constexpr int bubbleMs = 3000;
constexpr int bubbleFadeMs = 250;
constexpr int formBackgroundColour = 2002; // UI colour of the current scheme

/** A caption's width in the plain 30-pixel font the row is measured with, rounded up. */
int captionWidth(const juce::String& caption)
{
    // The buttons get this width plus 2 pixels each in `resized`.
    return static_cast<int>(std::ceil(juce::Font(30.0f, juce::Font::plain).getStringWidthFloat(caption)));
}

void setUpField(juce::TextEditor& editor, const juce::String& placeholder, int maxLength)
{
    editor.setInputRestrictions(maxLength);
    // The placeholder uses the editor's text colour at half opacity (alpha 0x80).
    editor.setTextToShowWhenEmpty(
        placeholder,
        editor.getLookAndFeel().findColour(juce::TextEditor::textColourId).withAlpha(juce::uint8(0x80)));
    // Return and Escape reach the form's key listener.
    editor.setReturnKeyStartsNewLine(false);
    editor.setEscapeAndReturnKeysConsumed(false);
}
} // namespace

// --- the overlay --------------------------------------------------------------------------------

UserLoginForm::OverlayComp::OverlayComp(UserLoginForm& owner, juce::String name)
    : form(&owner), userName(std::move(name))
{
    // Started at once, so the overlay shows activity from the moment it appears.
    addAndMakeVisible(spinner);
    spinner.start();

    // The form's flag is read only here, so changing it later does not affect an overlay already
    // shown.
    if (form->overlayHasCancel)
    {
        overlayCancel = std::make_unique<juce::TextButton>(TRANS("Cancel"));
        overlayCancel->addListener(this);
        addAndMakeVisible(*overlayCancel);
    }
}

UserLoginForm::OverlayComp::~OverlayComp()
{
    // Stopping the timer keeps a pending hold from firing after the overlay is deleted.
    stopTimer();
    if (overlayCancel != nullptr)
        overlayCancel->removeListener(this);
}

void UserLoginForm::OverlayComp::paint(juce::Graphics& g)
{
    // The form's own colour, nearly opaque, with light text: the spinner is drawn in white.
    const auto& lf = pz::View::Presentation::GetPlixSharedLookAndFeel();
    g.fillAll(lf.getCurrentScheme().getUIColour(formBackgroundColour).withAlpha(juce::uint8(0xf7)));

    // The caption is centred in the top 60% of the overlay, over at most 5 lines; the spinner sits
    // just below.
    const int textHeight = juce::jmin(getHeight(), juce::roundToInt(getHeight() * 0.6));
    g.setColour(lf.findColour(juce::Label::textColourId));
    g.setFont(juce::Font(15.0f));
    g.drawFittedText("Contacting Tonmere...", margin, 0, juce::jmax(0, getWidth() - 2 * margin), textHeight,
                     juce::Justification::centred, 5);
}

void UserLoginForm::OverlayComp::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // A 40-pixel spinner centred across with its top at half height: at 400×200 it lands at (180,
    // 100).
    spinner.setBounds((w - 40) / 2, juce::roundToInt(h * 0.5), 40, 40);

    if (overlayCancel != nullptr)
    {
        // A bottom bar up to 50 pixels high; the button spans the middle half of the width, inset
        // 6 pixels top and bottom. At 400×200 that gives (100, 156, 200, 38).
        const int bar = juce::jmin(h, 50);
        overlayCancel->setBounds(w / 4, h - bar + 6, juce::jmax(0, w - 2 * (w / 4)), juce::jmax(0, bar - 12));
    }
}

void UserLoginForm::OverlayComp::holdBeforeClosing()
{
    // Keeps the overlay up for `holdMs` after a successful grant before the dialog closes.
    startTimer(holdMs);
}

void UserLoginForm::OverlayComp::timerCallback()
{
    stopTimer();
    spinner.stop();
    // Decided by the stored access token, not by the grant: 0 with a token, 1 without. With 1 the
    // overlay goes and the form stays open with no message.
    result = ApiClient::instance().getStoredAccessToken().empty() ? 1 : 0;

    // Removing the overlay deletes it: what it decided is taken first, and nothing of it is read
    // afterwards.
    auto* owner = form;
    const bool signedIn = result == 0;
    owner->removeOverlay();

    if (signedIn)
        owner->endDialog(1);
}

void UserLoginForm::OverlayComp::buttonClicked(juce::Button* button)
{
    if (button != overlayCancel.get())
        return;

    // The timer is stopped first, so a hold already running cannot fire after the cancel.
    stopTimer();
    spinner.stop();
    form->cancelSignIn(); // deletes this overlay
}

// --- the form -----------------------------------------------------------------------------------

UserLoginForm::UserLoginForm()
    : promptLabel("Please sign in using your Tonmere username and password:",
                  pz::View::Components::DefaultLabel, true),
      signInButton(pz::View::Components::SignInButton), cancelButton(pz::View::Components::CancelButton)
{
    // Pre-fills the user name last stored by the API client; the store holds UTF-8.
    userNameEditor.setText(juce::String::fromUTF8(ApiClient::instance().getStoredUserName().c_str()), false);
    // User names up to 512 characters, passwords up to 64.
    setUpField(userNameEditor, "Tonmere user name", 512);
    setUpField(passwordEditor, "Password", 64);
    passwordEditor.setPasswordCharacter('*');

    signInButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    signInButton.addListener(this);
    cancelButton.addListener(this);
    // The form listens for keys itself, which catches the Return and Escape the editors pass on.
    addKeyListener(this);

    addAndMakeVisible(promptLabel);
    addAndMakeVisible(userNameEditor);
    addAndMakeVisible(passwordEditor);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(signInButton);

    setOpaque(true);
    setAlwaysOnTop(true);
    setSize(formWidth, formHeight);
}

UserLoginForm::~UserLoginForm()
{
    // No result of a request may arrive while the form goes.
    workers.drain();

    removeKeyListener(this);
    signInButton.removeListener(this);
    cancelButton.removeListener(this);

    // The SafePointer is null if the overlay is already gone, and deleting null does nothing.
    delete overlay.getComponent();
    bubble.reset();
}

void UserLoginForm::paint(juce::Graphics& g)
{
    const auto& lf = pz::View::Presentation::GetPlixSharedLookAndFeel();
    g.fillAll(lf.getCurrentScheme().getUIColour(formBackgroundColour));
}

void UserLoginForm::resized()
{
    // Clamped to zero so a form smaller than its margins still yields valid rectangles.
    auto area = getLocalBounds().reduced(margin);
    area.setSize(juce::jmax(0, area.getWidth()), juce::jmax(0, area.getHeight()));

    // From the bottom up, each part limited to what is left.
    auto row = area.removeFromBottom(juce::jmin(area.getHeight(), rowHeight));
    const int signInWidth = captionWidth(signInButton.getButtonText());
    const int cancelWidth = captionWidth(cancelButton.getButtonText());
    // Right-aligned row as wide as both captions plus 14: 2 + 2 of button padding and the 10-pixel
    // gap.
    row = row.removeFromRight(juce::jmin(row.getWidth(), signInWidth + cancelWidth + 14));
    cancelButton.setBounds(row.removeFromLeft(juce::jmin(row.getWidth(), cancelWidth + 2)));
    row.removeFromLeft(juce::jmin(row.getWidth(), buttonGap));
    signInButton.setBounds(row.removeFromLeft(juce::jmin(row.getWidth(), signInWidth + 2)));

    area.removeFromBottom(juce::jmin(area.getHeight(), fieldGap));
    passwordEditor.setBounds(area.removeFromBottom(juce::jmin(area.getHeight(), fieldHeight)));
    area.removeFromBottom(juce::jmin(area.getHeight(), fieldGap));
    userNameEditor.setBounds(area.removeFromBottom(juce::jmin(area.getHeight(), fieldHeight)));
    area.removeFromBottom(juce::jmin(area.getHeight(), labelGap));
    // The prompt takes the top of what is left, up to 40 pixels, above the fields and the gaps
    // between them.
    promptLabel.setBounds(area.removeFromTop(juce::jmin(area.getHeight(), labelHeight)));

    if (overlay != nullptr)
        overlay->setBounds(getLocalBounds());
}

bool UserLoginForm::keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent)
{
    const auto modifiers = key.getModifiers();
    // With any modifier held the key is passed on, leaving shortcuts to other listeners.
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
        modifiers.isCommandDown())
        return false;

    // Escape, or Return while Cancel has focus, ends the dialog with -1.
    if (key.isKeyCode(juce::KeyPress::escapeKey) ||
        (key.isKeyCode(juce::KeyPress::returnKey) && originatingComponent == &cancelButton))
    {
        endDialog(-1);
        return true;
    }

    // Any other Return starts a sign-in.
    if (key.isKeyCode(juce::KeyPress::returnKey))
    {
        attemptLogin();
        return true;
    }

    return false;
}

void UserLoginForm::buttonClicked(juce::Button* button)
{
    if (button == &signInButton)
        attemptLogin();
    else if (button == &cancelButton)
        endDialog(-1);
}

void UserLoginForm::attemptLogin()
{
    // An overlay means a grant is running, so a second press does nothing.
    if (overlay != nullptr)
        return;

    const auto user = userNameEditor.getText().trim();
    // Counts the trimmed name: "  ab " trims to "ab", length 2, and is refused.
    if (user.length() < 3)
    {
        showBubbleMessage("Please enter a valid user name", userNameEditor);
        return;
    }

    // Spaces around the password do not count towards its length, but it is sent as typed.
    const auto password = passwordEditor.getText();
    if (password.trim().length() < 3)
    {
        showBubbleMessage("Please enter a valid password", passwordEditor);
        return;
    }

    showOverlay(user);

    // Each attempt gets a new number. A cancel or a newer attempt raises the counter, so an older
    // posted result no longer matches.
    const auto attempt = ++attempts;
    const bool started = workers.start(
        [this, attempt, user, password = password.toStdString()](pz::App::Workers::Job& job)
        {
            // The stop predicate lets `stopJobs` cut a running grant short.
            const auto grant = ApiClient::instance().passwordGrant(user.toStdString(), password,
                                                                   [&job] { return job.shouldStop(); });
            job.post([this, attempt, grant, user] { signInFinished(attempt, grant, user); });
        });

    // If the workers take no job, the attempt ends at once with an empty grant, which has no token
    // and so takes the failure path.
    if (!started)
        signInFinished(attempt, {}, user);
}

void UserLoginForm::signInFinished(std::uint64_t attempt, ApiClient::Grant const& grant,
                                   juce::String const& userName)
{
    if (attempt != attempts || overlay == nullptr)
        return; // cancelled meanwhile

    // A token keeps the overlay up for its hold; the overlay then decides from the stored token.
    if (!grant.accessToken.empty())
    {
        overlay->holdBeforeClosing();
        return;
    }

    removeOverlay();
    // The reason is shown next to the password field.
    showBubbleMessage(failureText(grant.result, grant.status, grant.message, userName), passwordEditor);
}

void UserLoginForm::showOverlay(juce::String const& userName)
{
    // What an earlier attempt said no longer applies.
    bubble.reset();

    // Owned through the SafePointer and deleted by `removeOverlay` or the destructor. Its modal
    // state blocks the form's controls while a grant runs.
    auto* shown = new OverlayComp(*this, userName);
    overlay = shown;
    addAndMakeVisible(shown);
    resized();
    shown->enterModalState(true);
}

void UserLoginForm::removeOverlay()
{
    if (auto* shown = overlay.getComponent())
    {
        // Cleared before the overlay is deleted, so any call made meanwhile sees no overlay.
        overlay = nullptr;
        shown->exitModalState(0);
        delete shown;
    }
}

void UserLoginForm::cancelSignIn()
{
    // Raising the counter first drops a result that is already posted; `stopJobs` asks a running
    // grant to stop.
    ++attempts;
    workers.stopJobs();
    removeOverlay();
}

void UserLoginForm::endDialog(int result)
{
    // Does nothing when the form is not inside a DialogWindow.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(result);
}

void UserLoginForm::showBubbleMessage(juce::String const& text, juce::Component& target)
{
    // Assigning a new bubble deletes the one shown before.
    bubble = std::make_unique<pz::View::Components::BubbleMessage>(bubbleFadeMs);
    bubble->setAlwaysOnTop(true);
    bubble->setColour(juce::BubbleComponent::backgroundColourId, juce::Colours::black);
    addChildComponent(*bubble);

    bubbleText = text;
    juce::AttributedString message;
    message.append(text, juce::Font(16.0f, juce::Font::plain), juce::Colours::white);
    // The target's bounds are converted from its parent's coordinates to the form's.
    bubble->showAt(getLocalArea(target.getParentComponent(), target.getBounds()), message, bubbleMs, true,
                   false);
}

bool UserLoginForm::looksLikeEmailAddress(juce::String const& userName)
{
    const int at = userName.indexOfChar('@');
    if (at <= 0)
        return false;

    return userName.lastIndexOfChar('.') > at + 1 && !userName.endsWithChar('.');
}

juce::String UserLoginForm::failureText(int lastResult, int statusCode, juce::String const& lastMessage,
                                        juce::String const& userName)
{
    juce::String text = "Unable to sign in. ";

    // Results 3 and 4 show the server's message or "Check Password". A 404 points at the user
    // name, and suggests an e-mail mix-up when the name looks like one. Otherwise the message and
    // code are shown, or the code when it is positive, else only the lead text. Status 500 with
    // "busy" gives "Unable to sign in. \nError code: 500  busy".
    if (lastResult == 3 || lastResult == 4)
        text << (lastMessage.isNotEmpty() ? lastMessage : juce::String("Check Password"));
    else if (statusCode == 404)
        text << (looksLikeEmailAddress(userName) ? "\nPlease use Tonmere user name instead of e-mail address."
                                                 : "\nTonmere user name not found. ");
    else if (lastMessage.isNotEmpty())
        text << "\nError code: " << statusCode << "  " << lastMessage;
    else if (statusCode > 0)
        text << "\nError code: " << statusCode;

    return text;
}

} // namespace pz::Features::Account
