// What the password form tells the user about a failed sign-in, and when a user name looks like an
// e-mail address.

#include "features/account/UserLoginForm.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::Account::UserLoginForm;

// One row of the e-mail table: the row name gtest uses for the generated test, the user name given
// to looksLikeEmailAddress, and the answer expected.
struct EmailCase
{
    const char* name;
    const char* userName;
    bool email;
};

class EmailRule : public ::testing::TestWithParam<EmailCase>
{
};

TEST_P(EmailRule, NeedsAnAtAfterTheFirstCharacterAndADotWellAfterIt)
{
    EXPECT_EQ(UserLoginForm::looksLikeEmailAddress(GetParam().userName), GetParam().email);
}

// The last argument names each generated test after its row, so a failure is reported as, for
// example, endsWithDot rather than by index.
INSTANTIATE_TEST_SUITE_P(Table, EmailRule,
                         ::testing::Values(EmailCase{"shortest", "a@b.c", true},
                                           EmailCase{"usual", "demo.user@brevant.example", true},
                                           EmailCase{"startsWithAt", "@b.c", false},
                                           EmailCase{"dotRightAfterAt", "a@.c", false},
                                           EmailCase{"endsWithDot", "a@b.c.", false},
                                           EmailCase{"noDotAfterAt", "a.b@c", false},
                                           EmailCase{"noAt", "demo.user", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// One failureText row: the last result code, HTTP status, service message and user name passed in,
// and the exact text the form must show.
struct FailureCase
{
    const char* name;
    int lastResult;
    int statusCode;
    const char* lastMessage;
    const char* userName;
    const char* text;
};

class FailureText : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(FailureText, NamesTheFirstDetailThatApplies)
{
    const auto& c = GetParam();
    EXPECT_EQ(UserLoginForm::failureText(c.lastResult, c.statusCode, c.lastMessage, c.userName), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailureText,
    ::testing::Values(
        FailureCase{"refusedWithMessage", 3, 200, "Wrong password", "demo.user",
                    "Unable to sign in. Wrong password"},
        FailureCase{"refusedWithoutMessage", 4, 200, "", "demo.user", "Unable to sign in. Check Password"},
        FailureCase{"emailNotFound", 404, 404, "User not found", "a@b.c",
                    "Unable to sign in. \nPlease use Tonmere user name instead of e-mail address."},
        FailureCase{"nameNotFound", 404, 404, "User not found", "a@.c",
                    "Unable to sign in. \nTonmere user name not found. "},
        FailureCase{"serviceMessage", 400, 400, "invalid_grant", "demo.user",
                    "Unable to sign in. \nError code: 400  invalid_grant"},
        FailureCase{"statusOnly", 503, 503, "", "demo.user", "Unable to sign in. \nError code: 503"},
        FailureCase{"noConnection", 1, 0, "", "demo.user", "Unable to sign in. "}),
    [](const auto& row) { return std::string(row.param.name); });
} // namespace
