// The user-name and password sign-in as the application runs it (a run whose sign-ins use the
// form): a sign-in request opens the form, the form signs in through the demo service, the account
// is kept and checked, and the password is found nowhere afterwards.

#include "OrchestrationFixture.h"

#include "features/account/UserLoginForm.h"
#include "harness/DarkLookAndFeel.h"
#include "view/Dialog.h"

#include <optional>

using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
using pz::Features::Account::UserLoginForm;
using pz::TNAPI::ApiClient;

/** Every line written to the program's log. */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }

    void logMessage(const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        text << message << "\n";
    }

    juce::String all() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return text;
    }

private:
    mutable std::mutex lock;
    juce::String text;
};

/** Every argument of every login-state call. */
class ArgumentsHeard : public ApiClient::ITNAPILoginStateListener
{
public:
    void DoUserLogin(int) override {}
    void OnUserLogin(std::string const& name, std::string const& password, std::string const& id) override
    {
        add({"login", name, password, id});
    }
    void OnAcquireRefreshToken(std::string const& token) override { add({"refresh", token}); }
    void OnAcquireAccessToken(std::string const& token) override { add({"access", token}); }
    void OnSignOut() override { add({"signOut"}); }
    void OnUserAttemptedAuthorization(int result, int request) override
    {
        add({"attempt", std::to_string(result), std::to_string(request)});
    }
    void OnUserProfileAcquired(std::string const& reply) override { add({"profile", reply}); }

    std::vector<std::vector<std::string>> calls() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return heard;
    }

private:
    void add(std::vector<std::string> call)
    {
        const std::lock_guard<std::mutex> guard(lock);
        heard.push_back(std::move(call));
    }

    mutable std::mutex lock;
    std::vector<std::vector<std::string>> heard;
};

/** Acts on the sign-in dialog from a timer, which also fires inside the dialog's own loop. */
class DialogDriver : private juce::Timer
{
public:
    explicit DialogDriver(std::function<bool(UserLoginForm&)> act) : action(std::move(act))
    {
        startTimer(50);
    }
    ~DialogDriver() override { stopTimer(); }

    bool acted = false;

private:
    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i));
                dialog != nullptr && dialog->isShowing() && dialog->getName() == "Sign-In Required")
                if (auto* form = dynamic_cast<UserLoginForm*>(dialog->getContentComponent()))
                    if (action(*form))
                    {
                        acted = true;
                        stopTimer();
                    }
    }

    std::function<bool(UserLoginForm&)> action;
};

class PasswordSignInTest : public OrchestrationTest
{
protected:
    void SetUp() override
    {
        OrchestrationTest::SetUp();
        look.emplace();
        // As after an earlier password sign-in in this run.
        ApiClient::instance().loginFlow = 0;
        ApiClient::instance().AddLoginStateListener(&heard);
    }

    void TearDown() override
    {
        ApiClient::instance().RemoveLoginStateListener(&heard);
        OrchestrationTest::TearDown();
        ApiClient::instance().loginFlow = 1;
        pumpFor(50);
        look.reset();
    }

    std::optional<stowport::test::DarkDefaultLookAndFeel> look; // for the test's SetUp to TearDown
    CapturingLogger log;
    ArgumentsHeard heard;
};

TEST_F(PasswordSignInTest, TheFormSignsInKeepsTheAccountAndNowhereThePassword)
{
    const std::string password = "  pass phrase 42  ";
    const stowport::demo::AccountRoutes::User user{"0b8f3c2a-5d6e-4f71-9a2b-3c4d5e6f7a8b", "form.user",
                                                   password, "form.user@brevant.example"};
    service.account().addUser(user);

    DialogDriver driver(
        [&](UserLoginForm& form)
        {
            form.userNameEditor.setText(juce::String(user.name), false);
            form.passwordEditor.setText(juce::String(password), false);
            form.signInButton.triggerClick();
            return true;
        });

    // Signed out; the sign-in is asked for (as the main window's sign-in button does) and opens the form.
    start();
    (*app)->DoUserLogin(-1);
    ASSERT_TRUE(pumpUntil([&] { return driver.acted; }, 20000));
    ASSERT_TRUE(pumpUntil(
        [this]
        {
            for (const auto& call : heard.calls())
                if (call[0] == "attempt")
                    return true;
            return false;
        },
        20000));

    // The sign-in is confirmed and the account kept; the program checks itself again.
    EXPECT_TRUE(pumpUntil([this] { return versionRequests() > 0; }, 20000));
    auto& api = ApiClient::instance();
    EXPECT_EQ(api.getStoredUserName(), user.name);
    EXPECT_EQ(api.getStoredUserId(), user.id);
    EXPECT_FALSE(api.getStoredRefreshToken().empty());
    EXPECT_EQ(api.loginFlow.load(), 0);

    const auto settings = (*app)->appSettings->getUserSettings();
    EXPECT_EQ(settings->getValue("UserName"), juce::String(user.name));
    EXPECT_EQ(settings->getValue("UserId"), juce::String(user.id));

    // The service got the password as typed.
    bool sentAsTyped = false;
    for (const auto& request : service.requestsTo("/oauth/connect/token"))
        sentAsTyped = sentAsTyped ||
                      (request.param("grant_type") == "password" && request.param("password") == password);
    EXPECT_TRUE(sentAsTyped);

    // Nowhere else: not in what the listeners heard, not in the settings, not in the log.
    bool attemptSucceeded = false;
    for (const auto& call : heard.calls())
    {
        for (const auto& argument : call)
            EXPECT_EQ(argument.find("pass phrase"), std::string::npos) << call[0];
        if (call[0] == "login")
        {
            EXPECT_TRUE(call[2].empty());
        }
        attemptSucceeded = attemptSucceeded || (call[0] == "attempt" && call[1] == "0");
    }
    EXPECT_TRUE(attemptSucceeded);

    app->shutDown();
    EXPECT_FALSE(stowport::test::settingsFile().loadFileAsString().contains("pass phrase"));
    EXPECT_FALSE(log.all().contains("pass phrase"));
}

TEST_F(PasswordSignInTest, OnlyOneFormIsOpenAtATimeAndCancelReportsNothing)
{
    const auto signInDialogs = []
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* d = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i));
                d != nullptr && d->isShowing() && d->getName() == "Sign-In Required")
                ++count;
        return count;
    };

    int ticks = 0;
    int mostOpen = 0;
    DialogDriver driver(
        [&](UserLoginForm& form)
        {
            // A second request while the form is open is ignored; after a while the user cancels.
            if (ticks++ == 0)
                (*app)->DoUserLogin(-1);
            mostOpen = std::max(mostOpen, signInDialogs());
            if (ticks < 20)
                return false;
            form.cancelButton.triggerClick();
            return true;
        });

    start();
    (*app)->DoUserLogin(-1);
    ASSERT_TRUE(pumpUntil([&] { return driver.acted; }, 20000));
    pumpFor(300);
    EXPECT_EQ(mostOpen, 1);
    for (const auto& call : heard.calls())
        EXPECT_NE(call[0], "attempt");
    EXPECT_TRUE(ApiClient::instance().getStoredRefreshToken().empty());
}
} // namespace
