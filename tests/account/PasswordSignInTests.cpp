// The user-name and password form in a real dialog, signing in through the demo service's password
// grant: its layout and keys, what it checks before sending, a sign-in, the ways one fails, and
// pictures of the form in the Dark scheme.

#include "SignInTestSupport.h"
#include "features/account/UserLoginForm.h"
#include "harness/DarkLookAndFeel.h"
#include "view/Dialog.h"

#include <optional>

namespace
{
using pz::Features::Account::UserLoginForm;
using pz::View::Dialog;
using stowport::demo::AccountRoutes;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using stowport::test::saveArtifact;
using stowport::test::snapshotOf;

/** Acts on the form of an open "Sign-In Required" dialog from a timer, which also fires inside the
    dialog's own loop. A dialog it never manages to act on is closed after a while, so that no test
    waits forever. */
class FormDriver : private juce::Timer
{
public:
    explicit FormDriver(std::function<void(UserLoginForm&)> act) : action(std::move(act)) { startTimer(50); }
    ~FormDriver() override { stopTimer(); }

    bool acted = false;

private:
    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i));
                dialog != nullptr && dialog->isShowing() && dialog->getName() == "Sign-In Required")
            {
                auto* form = dynamic_cast<UserLoginForm*>(dialog->getContentComponent());
                if (form != nullptr && !acted)
                {
                    acted = true;
                    action(*form);
                }
                else if (++ticks > 400)
                {
                    dialog->exitModalState(0);
                }
            }
    }

    std::function<void(UserLoginForm&)> action;
    int ticks = 0;
};

/** The account service's password grant, the program's look in the Dark scheme, and the form in an
    open dialog. */
class PasswordForm : public stowport::test::AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        look.emplace();
        // The secret the program refreshes the form's tokens with.
        api().SetClientSecret(AccountRoutes::passwordClientSecret());
    }

    void TearDown() override
    {
        closeDialog();
        form.reset();
        pumpFor(50);
        look.reset();
        AccountServiceTest::TearDown();
    }

    /** Opens the form in its dialog, as the sign-in does, and waits until it shows. */
    void open()
    {
        form = std::make_shared<UserLoginForm>();
        Dialog::showModalAsync(nullptr, "Sign-In Required", form, false, nullptr,
                               [this](int result) { dialogResult = result; });
        dialog = form->findParentComponentOfClass<Dialog>();
        ASSERT_NE(dialog.getComponent(), nullptr);
        ASSERT_TRUE(pumpUntil([this] { return dialog != nullptr && dialog->isShowing(); }));
    }

    void closeDialog()
    {
        if (auto* d = dialog.getComponent(); d != nullptr && !dialogResult)
        {
            d->exitModalState(Dialog::Cancel);
            pumpUntil([this] { return dialogResult.has_value(); });
        }
    }

    void type(const juce::String& user, const juce::String& password)
    {
        form->userNameEditor.setText(user, false);
        form->passwordEditor.setText(password, false);
    }

    /** Clicks "Sign In" and waits until the sign-in has an outcome: the dialog ended, or the form is
        usable again. */
    void signIn()
    {
        // A quick reply can end the sign-in before a pump sees the overlay: the grant reaching the
        // service also says the click started it.
        const auto grantsBefore = passwordGrants().size();
        form->signInButton.triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return form->isSigningIn() || passwordGrants().size() > grantsBefore; }));
        ASSERT_TRUE(pumpUntil([this] { return dialogResult.has_value() || !form->isSigningIn(); }, 20000));
    }

    std::vector<stowport::demo::RequestRecord> passwordGrants() const
    {
        std::vector<stowport::demo::RequestRecord> grants;
        for (const auto& request : service.requestsTo("/oauth/connect/token"))
            if (request.param("grant_type") == "password")
                grants.push_back(request);
        return grants;
    }

    int lookups() const
    {
        int count = 0;
        for (const auto& request : service.requests())
            count += request.path.rfind("/api/v1.3/users/", 0) == 0 ? 1 : 0;
        return count;
    }

    /** Whether any login-state notification of a sign-in arrived. */
    bool anySignInTold() const
    {
        for (const auto& event : events.all())
            if (event.rfind("refresh", 0) == 0 || event.rfind("login", 0) == 0)
                return true;
        return false;
    }

    void expectSignedOut() const
    {
        EXPECT_TRUE(storedRefreshToken().empty());
        EXPECT_TRUE(storedAccessToken().empty());
        EXPECT_TRUE(api().getStoredUserId().empty());
        EXPECT_EQ(api().loginFlow.load(), 1);
        EXPECT_FALSE(anySignInTold());
    }

    std::optional<stowport::test::DarkDefaultLookAndFeel> look; // for the test's SetUp to TearDown
    std::shared_ptr<UserLoginForm> form;
    juce::Component::SafePointer<Dialog> dialog;
    std::optional<int> dialogResult;
};

TEST_F(PasswordForm, LaysItsPartsOutFromTheBottomUp)
{
    api().SetUserName("demo.user");
    open();

    EXPECT_EQ(form->getBounds().withZeroOrigin(), juce::Rectangle<int>(0, 0, 330, 215));
    EXPECT_EQ(form->userNameEditor.getText(), "demo.user");
    EXPECT_EQ(form->promptLabel.getBounds(), juce::Rectangle<int>(20, 20, 290, 40));
    EXPECT_EQ(form->userNameEditor.getBounds(), juce::Rectangle<int>(20, 77, 290, 24));
    EXPECT_EQ(form->passwordEditor.getBounds(), juce::Rectangle<int>(20, 121, 290, 24));
    EXPECT_EQ(form->signInButton.getY(), 165);
    EXPECT_EQ(form->signInButton.getHeight(), 30);
    EXPECT_EQ(form->signInButton.getRight(), 310);
    EXPECT_EQ(form->cancelButton.getY(), 165);
    EXPECT_EQ(form->signInButton.getX() - form->cancelButton.getRight(), 10);
    EXPECT_EQ(form->signInButton.getButtonText(), "Sign In");
    EXPECT_EQ(form->cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ(form->passwordEditor.getPasswordCharacter(), juce::juce_wchar('*'));
}

TEST_F(PasswordForm, ChecksTheFieldsBeforeAnythingIsSent)
{
    open();

    type("ab", "demo-password");
    form->attemptLogin();
    EXPECT_EQ(form->getBubbleText(), "Please enter a valid user name");

    // Spaces around the text do not count.
    type("  ab  ", "demo-password");
    form->attemptLogin();
    EXPECT_EQ(form->getBubbleText(), "Please enter a valid user name");

    type(" abc ", "  ab  ");
    form->attemptLogin();
    EXPECT_EQ(form->getBubbleText(), "Please enter a valid password");
    EXPECT_NE(form->bubble, nullptr);

    pumpFor(100);
    EXPECT_TRUE(passwordGrants().empty());
    EXPECT_FALSE(form->isSigningIn());
    EXPECT_FALSE(dialogResult.has_value());
}

TEST_F(PasswordForm, EscapeAndReturnOnCancelEndTheDialogReturnElsewhereSignsIn)
{
    open();
    type("abc", "");
    EXPECT_TRUE(form->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), form.get()));
    EXPECT_EQ(form->getBubbleText(), "Please enter a valid password");
    EXPECT_FALSE(form->keyPressed(
        juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), form.get()));
    EXPECT_FALSE(form->keyPressed(juce::KeyPress('a'), form.get()));

    EXPECT_TRUE(form->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &form->cancelButton));
    ASSERT_TRUE(pumpUntil([this] { return dialogResult.has_value(); }));
    EXPECT_EQ(*dialogResult, -1);

    dialogResult.reset();
    open();
    EXPECT_TRUE(form->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), form.get()));
    ASSERT_TRUE(pumpUntil([this] { return dialogResult.has_value(); }));
    EXPECT_EQ(*dialogResult, -1);
}

TEST_F(PasswordForm, AValidSignInKeepsTheAccountAndEndsTheDialogWithOne)
{
    const auto user = AccountRoutes::demoUser();
    open();
    type(user.name, user.password);
    signIn();

    ASSERT_TRUE(pumpUntil([this] { return dialogResult.has_value(); }, 5000));
    EXPECT_EQ(*dialogResult, 1);
    EXPECT_FALSE(storedRefreshToken().empty());
    EXPECT_FALSE(storedAccessToken().empty());
    EXPECT_EQ(api().getStoredUserName(), user.name);
    EXPECT_EQ(api().getStoredUserId(), user.id);
    EXPECT_EQ(api().loginFlow.load(), 0); // later sign-ins of the run use the form

    // The grant as the account service's own client, without a secret.
    const auto grants = passwordGrants();
    ASSERT_EQ(grants.size(), 1u);
    std::vector<std::string> names;
    for (const auto& [name, value] : grants[0].paramOrder)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"grant_type", "client_id", "username", "password", "scope"}));
    EXPECT_EQ(grants[0].param("client_id"), "tonmere");
    EXPECT_EQ(grants[0].param("scope"), "offline_access openid");
    EXPECT_EQ(grants[0].header("Cache-Control"), "no-cache");

    // The listeners hear of it once it is whole, on the message thread, without the password.
    EXPECT_EQ(events.all(), (std::vector<std::string>{"refresh", "login " + user.name + "  " + user.id}));
    EXPECT_TRUE(events.allOnMessageThread.load());
}

TEST_F(PasswordForm, TheRefreshAfterAPasswordSignInSpeaksAsTheFormsClient)
{
    const auto user = AccountRoutes::demoUser();
    ASSERT_FALSE(api().Login(user.name, user.password).empty());
    pumpFor(50);

    // The access token is gone: the refresh asks for a new one with the form's client and secret.
    api().SetAccessToken({});
    EXPECT_TRUE(api().GetAuthCredentials());
    auto refreshes = service.requestsTo("/oauth/connect/token");
    ASSERT_EQ(refreshes.back().param("grant_type"), "refresh_token");
    EXPECT_EQ(refreshes.back().param("client_id"), "tonmere");
    EXPECT_EQ(refreshes.back().param("client_secret"), AccountRoutes::passwordClientSecret());

    // Any other secret is refused.
    api().SetAccessToken({});
    api().SetClientSecret("not-the-secret");
    EXPECT_FALSE(api().GetAuthCredentials());
    EXPECT_TRUE(storedAccessToken().empty());
}

TEST_F(PasswordForm, AWrongPasswordShowsWhyAndKeepsNoToken)
{
    // A session from before does not survive a refused sign-in either.
    signInDemoUser();
    api().SetAccessToken("at-old");
    api().SetUserId({});

    open();
    type(AccountRoutes::demoUser().name, "not-the-password");
    signIn();

    EXPECT_FALSE(dialogResult.has_value()); // the form is usable again
    EXPECT_EQ(form->getBubbleText(), "Unable to sign in. \nError code: 400  invalid_grant");
    EXPECT_EQ(passwordGrants().size(), 1u);
    expectSignedOut();
}

TEST_F(PasswordForm, AFailedUserLookupLeavesNoHalfSignedInState)
{
    // The account service takes the e-mail address, the user lookup by name does not.
    const auto user = AccountRoutes::demoUser();
    open();
    type(user.email, user.password);
    signIn();

    EXPECT_FALSE(dialogResult.has_value());
    EXPECT_EQ(form->getBubbleText(),
              "Unable to sign in. \nPlease use Tonmere user name instead of e-mail address.");
    EXPECT_EQ(passwordGrants().size(), 1u);
    EXPECT_EQ(lookups(), 1);
    pumpFor(100);
    expectSignedOut();

    // A lookup that fails otherwise: the same.
    service.account().setUserFailure(AccountRoutes::UserFailure::ServerError);
    type(user.name, user.password);
    signIn();
    EXPECT_FALSE(dialogResult.has_value());
    EXPECT_TRUE(form->getBubbleText().startsWith("Unable to sign in. \nError code: 500"));
    pumpFor(100);
    expectSignedOut();
}

TEST_F(PasswordForm, ThePasswordIsSentExactlyAsTyped)
{
    AccountRoutes::User spaced{"7d1e0c55-8a41-4b0e-b3f2-9c6a5e2d1f70", "spaced.user", "  two words  ",
                               "spaced.user@brevant.example"};
    service.account().addUser(spaced);

    open();
    type(" spaced.user ", spaced.password);
    signIn();

    ASSERT_TRUE(pumpUntil([this] { return dialogResult.has_value(); }, 5000));
    EXPECT_EQ(*dialogResult, 1);
    const auto grants = passwordGrants();
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].param("password"), "  two words  ");
    EXPECT_EQ(grants[0].param("username"), "spaced.user"); // the name is taken without its spaces
    for (const auto& event : events.all())
        EXPECT_EQ(event.find("two words"), std::string::npos) << event;
}

TEST_F(PasswordForm, CancellingTheOverlayDropsTheSignInAndKeepsTheDialog)
{
    const auto user = AccountRoutes::demoUser();
    service.account().holdTokenReplies();
    open();
    type(user.name, user.password);
    form->signInButton.triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return service.account().heldTokenRequests() == 1; }));
    ASSERT_TRUE(form->isSigningIn());
    ASSERT_NE(form->overlay->overlayCancel, nullptr);

    form->overlay->overlayCancel->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return !form->isSigningIn(); }));

    // The reply that comes after all changes nothing.
    service.account().releaseTokenReplies();
    pumpFor(500);
    EXPECT_FALSE(dialogResult.has_value());
    expectSignedOut();
}

TEST_F(PasswordForm, TheSignInManagerShowsTheFormInsteadOfTheBrowserAndConfirmsTheSignIn)
{
    stowport::test::FakeBrowser browser;
    api().loginFlow = 0; // as after an earlier password sign-in in this run
    const auto user = AccountRoutes::demoUser();
    FormDriver driver(
        [&user](UserLoginForm& shown)
        {
            shown.userNameEditor.setText(juce::String(user.name), false);
            shown.passwordEditor.setText(juce::String(user.password), false);
            shown.signInButton.triggerClick();
        });

    stowport::test::SignInManager manager(7);
    manager.start(nullptr); // returns when the dialog has ended
    EXPECT_TRUE(driver.acted);

    // The credentials are confirmed (a refresh as the form's client), then the status follows.
    ASSERT_TRUE(pumpUntil([this] { return events.attemptCount() == 1; }, 10000));
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
    EXPECT_TRUE(manager.hasSucceeded());
    EXPECT_EQ(browser.launches(), 0);
    EXPECT_EQ(service.requestsTo("/oauth/connect/token").back().param("client_id"), "tonmere");
}

TEST_F(PasswordForm, CancellingTheManagersFormReportsNothing)
{
    stowport::test::FakeBrowser browser;
    api().loginFlow = 0;
    FormDriver driver([](UserLoginForm& shown) { shown.cancelButton.triggerClick(); });

    stowport::test::SignInManager manager(7);
    manager.start(nullptr);
    EXPECT_TRUE(driver.acted);
    pumpFor(300);
    EXPECT_EQ(events.attemptCount(), 0u);
    EXPECT_FALSE(manager.hasSucceeded());
    EXPECT_EQ(browser.launches(), 0);
}

TEST_F(PasswordForm, Pictures)
{
    api().SetUserName("demo.user");
    open();
    form->passwordEditor.setText("demo-password", false);
    pumpFor(100);
    const auto picture = snapshotOf(*dialog);
    saveArtifact(picture, "password-form.png");

    // The form's own fill, and its fields' text where it is drawn.
    const auto fill = look->lf.getCurrentScheme().getUIColour(2002);
    EXPECT_EQ(picture.getPixelAt(5, 70), fill);
    EXPECT_EQ(picture.getPixelAt(315, 150), fill);

    // A bubble beside the password.
    type("demo.user", "x");
    form->attemptLogin();
    pumpFor(300);
    saveArtifact(snapshotOf(*dialog), "password-form-bubble.png");

    // The overlay while the account service is contacted.
    service.account().holdTokenReplies();
    type("demo.user", "demo-password");
    form->attemptLogin();
    ASSERT_TRUE(pumpUntil([this] { return service.account().heldTokenRequests() == 1; }));
    pumpFor(300);
    saveArtifact(snapshotOf(*dialog), "password-form-overlay.png");
    form->overlay->overlayCancel->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return !form->isSigningIn(); }));
    service.account().releaseTokenReplies();
}
} // namespace
