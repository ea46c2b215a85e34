/*
 * Runs the whole application object through the AppUnderTest harness, which owns it, counts quit
 * requests and exposes it through operator->, against a settings file kept in the test home. The
 * tests check what a start with no settings chooses, how the selected product comes from the
 * stored ClientId or the command line, and that a normal quit writes settings which the next start
 * reads back. A harness that never initialises writes no settings file. The static helpers getApp
 * and getProductName are checked on their own.
 */
#include "harness/AppUnderTest.h"

#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "mainwindow/MainWindow.h"

#include <gtest/gtest.h>

using stowport::test::AppUnderTest;
using stowport::test::readSettings;
using stowport::test::writeSettings;

namespace
{
// Nothing is written beforehand, so initialise must create the settings folder itself and fall
// back on the variant's defaults: product 1, the product order 2, 1, 0 that PlatformTests expects
// from the Windows variant, and content at the window's 750 by 600 minimum.
TEST(Application, FirstStartInAnEmptyHomeUsesTheDefaults)
{
    AppUnderTest app;
    app.initialise();

    EXPECT_TRUE(stowport::test::settingsFile().getParentDirectory().isDirectory());
    EXPECT_EQ(app->clientId, 1); // this build runs the Windows variant
    EXPECT_TRUE(app->showAddOns);
    EXPECT_FALSE(app->showBeta);
    EXPECT_FALSE(app->showEA);
    EXPECT_EQ(app->clientOrder, (std::vector<StowportApplication::ClientId>{
                                    StowportApplication::ClientId(2), StowportApplication::ClientId(1),
                                    StowportApplication::ClientId(0)}));
    EXPECT_TRUE(app->isTimerRunning(2));
    EXPECT_EQ(app->getTimerInterval(2), 5000);

    ASSERT_NE(app->mainWindow, nullptr);
    auto& window = *app->mainWindow;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getName(), "Stowport");
    ASSERT_NE(window.getContentComponent(), nullptr);
    EXPECT_EQ(window.getContentComponent()->getWidth(), 750);
    EXPECT_EQ(window.getContentComponent()->getHeight(), 600);

    // No stored position: the window is centred on its display.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getBounds());
    ASSERT_NE(display, nullptr);
    const auto centre = window.getBounds().getCentre();
    const auto expected = display->userArea.getCentre();
    // The two-pixel slack allows for rounding when the window's centre and the centre of the
    // display's user area are computed from sizes that differ by an odd number of pixels.
    EXPECT_LE(std::abs(centre.x - expected.x), 2);
    EXPECT_LE(std::abs(centre.y - expected.y), 2);
}

// One row: the stored ClientId text, or nullptr to write no settings at all, the command line
// given to initialise, and the product the application must settle on.
struct ClientIdCase
{
    const char* stored; // nullptr: no stored value
    const char* commandLine;
    int expected;
};

class SelectedProduct : public ::testing::TestWithParam<ClientIdCase>
{
};

TEST_P(SelectedProduct, ComesFromTheStoredValueOrTheCommandLine)
{
    if (GetParam().stored != nullptr)
        writeSettings({{"ClientId", GetParam().stored}});

    AppUnderTest app;
    app.initialise(GetParam().commandLine);
    EXPECT_EQ(app->clientId, GetParam().expected);
}

// Traced from the rows: with nothing stored the default 1 is used, stored 4 and 5 become 1 and 2,
// and 7 and 0 stand. A command-line value such as 14 beats the stored 2, but 100 is refused and
// the stored value kept. In -clientId=-1 the parser starts a new key at the dash, leaving an empty
// value that reads as 0, while the quoted "-1" stays -1 and is refused. A key needs a dash or
// slash in front, is matched whatever its case, and may take its value after a space.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectedProduct,
    ::testing::Values(ClientIdCase{nullptr, "", 1}, ClientIdCase{"4", "", 1}, ClientIdCase{"5", "", 2},
                      ClientIdCase{"7", "", 7}, ClientIdCase{"0", "", 0},
                      ClientIdCase{"2", "-clientId=14", 14}, ClientIdCase{"2", "-clientId=100", 2},
                      ClientIdCase{"2", "-clientId=-1", 0}, ClientIdCase{"2", "-clientId=\"-1\"", 2},
                      ClientIdCase{"2", "-clientId=abc", 0}, ClientIdCase{"2", "-clientId", 0},
                      ClientIdCase{"2", "-clientId=5", 5}, ClientIdCase{"2", "/CLIENTID 3", 3},
                      ClientIdCase{"2", "clientId=3", 2}));

TEST(Application, NormalQuitStoresTheProductTheOptionsAndTheWindow)
{
    writeSettings({{"ClientId", "2"}, {"ShowAddOns", "0"}, {"NormalExit", "1"}});

    AppUnderTest app;
    app.initialise();
    EXPECT_FALSE(app->showAddOns);
    // These bounds are what shutDown must save as WindowState, and the stored ShowAddOns of 0 must
    // survive the same round trip.
    app->mainWindow->setBounds(100, 120, 800, 650);

    app->systemRequestedQuit(); // no transfer: quits without asking
    EXPECT_EQ(app.quitRequests, 1);
    // The settings are read only after shutDown, which is where they get written.
    app.shutDown();

    auto values = readSettings();
    EXPECT_EQ(values["ClientId"], "2");
    EXPECT_EQ(values["ShowAddOns"], "0");
    EXPECT_EQ(values["NormalExit"], "1");
    EXPECT_TRUE(values["LastCloseTime"].isNotEmpty());
    EXPECT_TRUE(values["WindowState"].isNotEmpty());

    // The next start puts the window back where it was: the same size, and the same place give or
    // take the frame the window manager draws around it.
    AppUnderTest again;
    again.initialise();
    // WindowState holds whitespace-separated tokens, read here as x, y, width and height.
    const auto stored = juce::StringArray::fromTokens(values["WindowState"], false);
    const auto& window = *again->mainWindow;
    EXPECT_EQ(window.getWidth(), stored[2].getIntValue());
    EXPECT_EQ(window.getHeight(), stored[3].getIntValue());
    EXPECT_LE(std::abs(window.getX() - stored[0].getIntValue()), 30);
    EXPECT_LE(std::abs(window.getY() - stored[1].getIntValue()), 30);
}

// A WindowState that does not parse is passed over rather than failing the start: the window still
// opens, at no less than its minimum width.
TEST(Application, AnUnusableWindowStateLeavesTheWindowWhereItWas)
{
    writeSettings({{"WindowState", "nonsense"}});

    AppUnderTest app;
    app.initialise();
    ASSERT_NE(app->mainWindow, nullptr);
    EXPECT_TRUE(app->mainWindow->isVisible());
    EXPECT_GE(app->mainWindow->getContentComponent()->getWidth(), 750);
}

// The harness object is destroyed without initialise, and no settings file may appear afterwards.
TEST(Application, ShutdownWithoutInitialiseWritesNothing)
{
    {
        AppUnderTest app;
    }
    EXPECT_FALSE(stowport::test::settingsFile().exists());
}

// The window does not close itself: its close button becomes one quit request to the application,
// counted by the harness.
TEST(Application, TheWindowsCloseButtonAsksTheApplicationToQuit)
{
    AppUnderTest app;
    app.initialise();
    app->mainWindow->closeButtonPressed();
    EXPECT_EQ(app.quitRequests, 1);
}

// getApp is a static lookup: null before any application object exists, then the object the
// harness wraps, compared through &*app.
TEST(Application, GetAppFindsTheRunningObject)
{
    EXPECT_EQ(StowportApplication::getApp(), nullptr);
    AppUnderTest app;
    EXPECT_EQ(StowportApplication::getApp(), &*app);
}

// Ids with no product, including 4, 5 and 19 between named ones, give an empty string instead of
// failing.
TEST(Application, ProductNames)
{
    // Views ask without an application object at hand.
    EXPECT_EQ(StowportApplication::getProductName(0), "Brevant by Tonmere");
    EXPECT_EQ(StowportApplication::getProductName(3), "Brevant Stowport");
    EXPECT_EQ(StowportApplication::getProductName(18), "Additional Trellane Modules");
    for (int id : {4, 5, 19, -1, 100})
        EXPECT_EQ(StowportApplication::getProductName(id), "") << id;
}
} // namespace
