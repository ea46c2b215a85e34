// The program's own catalogue entry as a user meets it, against the demo service: an expired build
// asks to be updated and then installs its newest build and quits (or asks again when that fails),
// a newer build is offered, and a check the user asked for says when there is nothing newer.

#include "OrchestrationFixture.h"

#include "harness/DarkLookAndFeel.h"
#include "harness/SizedInstallers.h"
#include "platform/Platform.h"
#include "view/Dialog.h"
#include "view/features/DialogContentView.h"
#include "view/features/ViewWithButtonBar.h"

#include <filesystem>
#include <optional>

using stowport::demo::AssetRoutes;
using stowport::demo::VersionsRoutes;
using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
using pz::App::MessagePresenter;
using pz::Features::ButtonBar;
using pz::Features::ViewWithButtonBar;
using pz::View::Dialog;

constexpr const char* newestInstaller = "stowport-1.0.1.102-x64.sh";

/** The program's boxes as the user gets them (the framework's own), each pictured while it is up
    and answered No. Replaces the fixture's scripted boxes for its lifetime. */
class PicturedBoxes : public MessagePresenter, private juce::Timer
{
public:
    // Clears the installed presenter so that get() yields the one used when none is set, keeps
    // that one as native, then installs this object. The destructor reinstates the scripted
    // presenter.
    PicturedBoxes(MessagePresenter& scripted, juce::String pictureName)
        : restore(scripted), picture(std::move(pictureName))
    {
        MessagePresenter::set(nullptr);
        native = &MessagePresenter::get();
        MessagePresenter::set(this);
    }

    // The timer is stopped before the scripted presenter returns, so a pending tick cannot click
    // in a box shown later.
    ~PicturedBoxes() override
    {
        stopTimer();
        MessagePresenter::set(&restore);
    }

    // The native call blocks in the box's own modal loop. The timer started just before fires
    // inside that loop and clicks No, so this returns the native answer to a No click.
    bool askYesNo(const Message& message) override
    {
        shown.push_back(message);
        startTimer(50); // the box runs its own loop; it is found and answered from there
        return native->askYesNo(message);
    }

    // Notices are recorded but not shown. onClosed runs at once so the caller carries on as if the
    // user closed the box.
    void showNotice(const Message& message, std::function<void()> onClosed) override
    {
        shown.push_back(message);
        if (onClosed)
            onClosed();
    }

    std::vector<Message> shown;
    bool pictured = false;

private:
    // Looks over every desktop component for a showing alert window. Only the first such box found
    // on a tick is handled.
    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* box = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
            if (box == nullptr || !box->isShowing())
                continue;

            // Ticks come every 50 ms and the first three return early. The picture is taken on the
            // fourth tick, about 200 ms after the box appeared.
            if (++looks < 4)
                return; // let it paint first

            stowport::test::saveArtifact(stowport::test::snapshotOf(*box), picture);
            pictured = true;
            for (auto* child : box->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child);
                    button != nullptr && button->getButtonText() == "No")
                {
                    stopTimer();
                    // Reset so that the next question box also gets its three ticks to paint.
                    looks = 0;
                    button->triggerClick();
                    return;
                }
        }
    }

    MessagePresenter& restore;
    MessagePresenter* native = nullptr;
    juce::String picture;
    int looks = 0;
};

// Every test here starts signed in and draws its dialogs with the dark look-and-feel.
class SelfUpdateTest : public OrchestrationTest
{
protected:
    void SetUp() override
    {
        OrchestrationTest::SetUp();
        // The look is created after the base SetUp and destroyed after the base TearDown, so it
        // outlives the application and every dialog it opened.
        look.emplace();
        signIn();
    }

    void TearDown() override
    {
        // A dialog still up after a failed assertion is dismissed with Cancel before the
        // application is torn down.
        if (auto* open = findDialog())
            open->exitModalState(Dialog::Cancel);
        OrchestrationTest::TearDown();
        // Gives queued messages a moment to run before the look-and-feel they may still refer to
        // is destroyed.
        pumpFor(50);
        look.reset();
    }

    /** The "Update Required" dialog while it is on screen. */
    static Dialog* findDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<Dialog*>(desktop.getComponent(i));
                dialog != nullptr && dialog->getName() == "Update Required" && dialog->isShowing())
                return dialog;
        return nullptr;
    }

    // Returns nullptr on timeout instead of failing, so callers assert on the result themselves.
    static Dialog* waitForDialog(int timeoutMs = 20000)
    {
        pumpUntil([] { return findDialog() != nullptr; }, timeoutMs);
        return findDialog();
    }

    static ViewWithButtonBar* viewOf(Dialog& dialog)
    {
        return dynamic_cast<ViewWithButtonBar*>(dialog.getContentComponent());
    }

    static juce::String messageOf(Dialog& dialog)
    {
        auto* content =
            dynamic_cast<pz::Features::PlixDialog::DialogContentView*>(viewOf(dialog)->getContent());
        // An empty string when the content is not a dialog content view.
        return content != nullptr ? content->getEditor().getText() : juce::String();
    }

    static juce::StringArray captionsOf(Dialog& dialog)
    {
        juce::StringArray captions;
        for (const auto& button : viewOf(dialog)->getButtonBar().getBarButtons())
            captions.add(button->getButtonText());
        return captions;
    }

    // Clicks every button with the caption. A caption that matches nothing does nothing.
    static void click(Dialog& dialog, const juce::String& caption)
    {
        for (const auto& button : viewOf(dialog)->getButtonBar().getBarButtons())
            if (button->getButtonText() == caption)
                button->triggerClick();
    }

    // 0 when the setting has never been written.
    int versionData() const { return (*app)->appSettings->getUserSettings()->getIntValue("VersionData", 0); }

    static juce::File installedVersionFile()
    {
        // The installer, when run, writes the version it installs into this file; the tests read
        // it from there.
        return pz::Platform::sharedDataFolder().getChildFile("Brevant/Versions/stowport.json");
    }

    /** The questions the program asked. */
    std::vector<MessagePresenter::Message> questions() const
    {
        // Only question boxes count, so informational notices do not change the number of offers.
        std::vector<MessagePresenter::Message> asked;
        for (const auto& message : presenter.shown)
            if (message.icon == MessagePresenter::Icon::Question)
                asked.push_back(message);
        return asked;
    }

    /** Puts the newest installer into the download folder as its download would have left it. */
    juce::File placeNewestInstaller(bool runnable)
    {
        const auto folder = (*app)->getInstallerDownloadFolder();
        // The download folder may not exist before the first download, so it is created first.
        folder.createDirectory();
        const auto file = folder.getChildFile(newestInstaller);
        juce::File(
            juce::String(
                (stowport::demo::DemoService::sampleDataFolder() / AssetRoutes::installerTemplate).string()))
            .copyFileTo(file);
        // Tests pass false for a copy that should not count as a finished download, and true for
        // one that should.
        file.setExecutePermission(runnable);
        return file;
    }

    std::optional<stowport::test::DarkDefaultLookAndFeel> look; // for the test's SetUp to TearDown
};

TEST_F(SelfUpdateTest, AnExpiredBuildUpdatesThroughItsDialogAndQuits)
{
    service.versions().setOwnBuild(VersionsRoutes::OwnBuild::BelowMinimum);
    start();

    auto* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE((*app)->buildExpired);
    EXPECT_TRUE((*app)->buildExpiredHandled);
    // The tests expect bit 0x10 of VersionData set whenever the expiry is found and handled, and
    // clear when it is not.
    EXPECT_NE(versionData() & 0x10, 0);
    EXPECT_EQ(messageOf(*dialog), "This version of Stowport has expired. You must update the application to "
                                  "continue using it.\n\nDownload the latest version now?");
    EXPECT_EQ(captionsOf(*dialog), juce::StringArray({"Download", "Exit"}));
    EXPECT_TRUE(questions().empty()); // no update prompt besides it

    pumpFor(200);
    const auto picture = stowport::test::snapshotOf(*dialog);
    stowport::test::saveArtifact(picture, "update-required.png");
    // The snapshot is 400 pixels wide, so (200, 5) samples the top edge at the middle of the
    // dialog.
    EXPECT_EQ(picture.getWidth(), 400);
    // Drawn with whatever look the dialog has (the program's own once its main window exists).
    const auto& used = dialog->getLookAndFeel();
    // The area colour when the look defines one, and otherwise the dialog's own background, so the
    // check holds for whichever look the dialog ends up with.
    const auto area = used.isColourSpecified(ViewWithButtonBar::areaColourId)
                          ? used.findColour(ViewWithButtonBar::areaColourId)
                          : Dialog::backgroundOf(used);
    EXPECT_EQ(picture.getPixelAt(200, 5), area);

    // The chain of product checks stopped at the program's own.
    pumpFor(300);
    // One version request, the program's own; the product checks never ran, so no tabs were
    // published.
    EXPECT_EQ(versionRequests(), 1);
    EXPECT_TRUE(view.tabs.empty());

    click(*dialog, "Download");
    // Clicking Download fetches the installer once, runs it and asks to quit; quitRequests counts
    // that request.
    ASSERT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 30000));
    EXPECT_EQ(service.assets().requestCount(newestInstaller), 1);
    const auto installer = (*app)->getInstallerDownloadFolder().getChildFile(newestInstaller);
    EXPECT_EQ((*app)->ownInstallerFile, installer);
    EXPECT_EQ((*app)->appSettings->getUserSettings()->getValue("InstallerPath"), installer.getFullPathName());

    // The stand-in installer of the program ran: it records the version it installs.
    ASSERT_TRUE(pumpUntil([] { return installedVersionFile().existsAsFile(); }, 10000));
    EXPECT_TRUE(installedVersionFile().loadFileAsString().contains("1.0.1.102"));
    EXPECT_EQ(findDialog(), nullptr);
}

TEST_F(SelfUpdateTest, AnExpiredBuildUpdatesWhateverItsInstallersSizeAndSpeed)
{
    struct Case
    {
        const char* name;
        juce::int64 size;
        juce::int64 bytesPerSecond; // 0: full speed
    };

    int index = 0;
    // Three cases: a 1 MiB file paced at 2 MiB/s, a 40 MiB file seven bytes over a MiB boundary,
    // and a 200 MiB file at full speed. Each case gets its own data folder, service and
    // application.
    for (const auto& c : {Case{"1 MiB paced", 1024 * 1024, 2 * 1024 * 1024},
                          Case{"40 MiB", 40 * 1024 * 1024 + 7, 0}, Case{"200 MiB", 200 * 1024 * 1024, 0}})
    {
        SCOPED_TRACE(c.name);

        // A data folder whose newest build of the program has an installer of this size.
        const auto data = stowport::test::testHome().getChildFile("own-" + juce::String(index++));
        ASSERT_TRUE(juce::File(juce::String(stowport::demo::DemoService::sampleDataFolder().string()))
                        .copyDirectoryTo(data));
        // The catalogue's recorded size is changed to match the file written, so the download's
        // size check sees consistent figures.
        ASSERT_TRUE(stowport::test::writeSizedInstaller(
            data.getChildFile("assets").getChildFile(newestInstaller), c.size));
        auto catalogue = stowport::test::sampleCatalogue();
        stowport::test::setInstallerSize(catalogue, newestInstaller, c.size);
        data.getChildFile("catalogue.json").replaceWithText(juce::JSON::toString(catalogue));

        stowport::demo::DemoService::Options options;
        options.dataFolder = data.getFullPathName().toStdString();
        // The sized service replaces the fixture's for this case. The fixture's service keeps
        // running and is restored after the loop.
        stowport::demo::DemoService sized(options);
        ASSERT_TRUE(sized.start());
        stowport::test::useDemoService(sized);
        sized.versions().setOwnBuild(VersionsRoutes::OwnBuild::BelowMinimum);
        if (c.bytesPerSecond > 0)
        {
            AssetRoutes::Behaviour paced;
            paced.bytesPerSecond = c.bytesPerSecond;
            sized.assets().setBehaviour(newestInstaller, paced);
        }
        const auto user = stowport::demo::AccountRoutes::demoUser();
        stowport::test::writeSettings({{"ApiRefreshToken", sized.account().issueRefreshToken(user.id)},
                                       {"UserName", user.name},
                                       {"UserId", user.id}});

        // Replaces the fixture's application, destroying the previous one before the new one is
        // initialised.
        app = std::make_unique<stowport::test::AppUnderTest>();
        (*app)->viewOverride = &view;
        start();
        auto* dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr);
        click(*dialog, "Download");

        // 30 s of headroom plus the paced transfer time. For the 1 MiB case that is 1048576 * 1000
        // / 2097152 = 500 ms, so 30500 ms; full-speed cases get 30000 ms.
        const auto boundMs =
            30000 + (c.bytesPerSecond > 0 ? static_cast<int>(c.size * 1000 / c.bytesPerSecond) : 0);
        if (!pumpUntil([this] { return app->quitRequests == 1; }, boundMs))
            FAIL() << "the program's own update did not end and run within " << boundMs << " ms";

        const auto installer = (*app)->getInstallerDownloadFolder().getChildFile(newestInstaller);
        // The full byte count arrived, including the seven odd bytes of the 40 MiB case.
        EXPECT_EQ(installer.getSize(), c.size);
        EXPECT_EQ(presenter.count("Download Failed"), 0);
        ASSERT_TRUE(pumpUntil([] { return installedVersionFile().existsAsFile(); }, 10000));
        EXPECT_TRUE(installedVersionFile().loadFileAsString().contains("1.0.1.102"));

        // Torn down in the fixture's order: application, then pending checks, then the service.
        // Files are then deleted so the next case starts with no installer and no recorded
        // install.
        app.reset();
        stowport::test::waitForUpdateChecksToEnd();
        sized.stop();
        installedVersionFile().deleteFile();
        installer.deleteFile();
        data.deleteRecursively();
    }
    // Points the application setup back at the fixture's service, which TearDown still stops.
    stowport::test::useDemoService(service);
}

TEST_F(SelfUpdateTest, AFailedUpdateDownloadBringsTheDialogBack)
{
    service.versions().setOwnBuild(VersionsRoutes::OwnBuild::BelowMinimum);
    AssetRoutes::Behaviour notFound;
    notFound.failure = AssetRoutes::Failure::NotFound;
    service.assets().setBehaviour(newestInstaller, notFound);
    start();

    // The safe pointer becomes null once the first dialog is deleted, telling it apart from the
    // dialog shown after the failure.
    juce::Component::SafePointer<Dialog> first = waitForDialog();
    ASSERT_NE(first.getComponent(), nullptr);
    click(*first, "Download");

    // The first dialog goes, the download fails, and the program asks again instead of running on.
    ASSERT_TRUE(pumpUntil([&] { return first == nullptr && findDialog() != nullptr; }, 30000));
    EXPECT_EQ(service.assets().requestCount(newestInstaller), 1);
    EXPECT_EQ(app->quitRequests, 0);
    // The failed fetch leaves no installer file behind.
    EXPECT_FALSE((*app)->getInstallerDownloadFolder().getChildFile(newestInstaller).exists());
    auto* again = findDialog();
    EXPECT_EQ(captionsOf(*again), juce::StringArray({"Download", "Exit"}));

    // Exit quits.
    click(*again, "Exit");
    ASSERT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 5000));
    pumpFor(200);
    EXPECT_EQ(findDialog(), nullptr);
    // No installer ran, so nothing recorded an install.
    EXPECT_FALSE(installedVersionFile().exists());
}

TEST_F(SelfUpdateTest, TheTerminalListNamesTheRunningVersionByItsExactText)
{
    (*app)->runningVersion = "1.0.0.96";
    // The terminal entry's text equals runningVersion exactly, so the running build counts as
    // expired.
    service.versions().setOwnBuild(VersionsRoutes::OwnBuild::Terminal, "1.0.0.96");
    start();

    auto* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE((*app)->buildExpired);

    // Closing the dialog is leaving it: the program quits.
    dialog->closeButtonPressed();
    ASSERT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 5000));
}

TEST_F(SelfUpdateTest, ATerminalEntryWithOtherDigitsIsNotTheRunningBuild)
{
    (*app)->runningVersion = "1.0.0.96";
    // Numerically the same version but different text, so it does not match. The build is not
    // expired, and only the newer build is offered.
    service.versions().setOwnBuild(VersionsRoutes::OwnBuild::Terminal, "1.0.0.096");
    start();

    ASSERT_TRUE(waitForTabs());
    EXPECT_FALSE((*app)->buildExpired);
    EXPECT_EQ(versionData() & 0x10, 0);
    EXPECT_EQ(findDialog(), nullptr);
    EXPECT_EQ(questions().size(), 1u); // the newer build is offered
}

TEST_F(SelfUpdateTest, ANewerBuildIsOfferedWithItsTexts)
{
    // Real boxes replace the scripted ones for this test; the offer is pictured and then answered
    // No.
    PicturedBoxes boxes(presenter, "update-available.png");
    start();

    ASSERT_TRUE(waitForTabs());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessagePresenter::Icon::Question);
    EXPECT_EQ(boxes.shown[0].title, "Update Available"); // a production build: no channel named
    EXPECT_EQ(boxes.shown[0].text,
              "Version '1.0.1.102' of Stowport is now available!\n\nGet the latest version now?");
    EXPECT_TRUE(boxes.pictured);

    // Answered No: nothing is fetched, the checks of the products went on.
    EXPECT_EQ(service.assets().requestCount(newestInstaller), 0);
    EXPECT_FALSE((*app)->buildExpired);
    EXPECT_EQ(versionData() & 0x10, 0);
    EXPECT_EQ(app->quitRequests, 0);
}

TEST_F(SelfUpdateTest, TheOfferNamesTheChannelOfABetaOrEarlyAccessBuild)
{
    using UpdateType = pz::Features::UpdateManager::UpdateType;
    // The title each channel's offer is expected to carry; a production build names no channel.
    const std::pair<UpdateType, const char*> rows[] = {
        {UpdateType::Beta, "Update Available (Beta)"},
        {UpdateType::EarlyAccess, "Update Available (Early Access)"},
        {UpdateType::Production, "Update Available"}};

    for (const auto& [channel, title] : rows)
    {
        BuildInfo build;
        build.clientId = ClientId::Stowport;
        build.updateType = channel;
        build.versionStatus = 1;
        build.version = "1.1.0.7";
        build.displayVersion = "1.1";
        build.downloadUrl = juce::URL(juce::String(service.baseUrl()) + "/assets/stowport-1.1.0.7-x64.sh");

        presenter.shown.clear();
        (*app)->selfUpdatePromptShown = false;
        (*app)->handleStowportUpdateCheck(build, true, false);
        ASSERT_EQ(presenter.shown.size(), 1u) << title;
        EXPECT_EQ(presenter.shown[0].title, title);
        EXPECT_EQ(presenter.shown[0].text,
                  "Version '1.1.0.7' of Stowport is now available!\n\nGet the latest version now?");

        // Offered once per check.
        (*app)->handleStowportUpdateCheck(build, true, false);
        EXPECT_EQ(presenter.shown.size(), 1u) << title;
    }

    // A build of the check that is not the newer one is not offered (there is nothing to say of
    // it), and it does not use up the check's offer.
    BuildInfo current;
    current.clientId = ClientId::Stowport;
    current.updateType = UpdateType::Beta;
    current.versionStatus = 2;
    current.version = "1.0.0.96";
    current.displayVersion = "1.0";
    presenter.shown.clear();
    (*app)->selfUpdatePromptShown = false;
    (*app)->handleStowportUpdateCheck(current, true, true);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE((*app)->selfUpdatePromptShown);
}

TEST_F(SelfUpdateTest, AnExpiredBuildWithItsUpdateOnDiskInstallsItWithoutDownloading)
{
    // An executable installer already on disk changes the dialog's text to Install and its button
    // to Update. Accepting it runs that file without any request to the service.
    placeNewestInstaller(true);
    service.versions().setOwnBuild(VersionsRoutes::OwnBuild::BelowMinimum);
    start();

    auto* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(messageOf(*dialog), "This version of Stowport has expired. You must update the application to "
                                  "continue using it.\n\nInstall the latest version now?");
    EXPECT_EQ(captionsOf(*dialog), juce::StringArray({"Update", "Exit"}));

    click(*dialog, "Update");
    ASSERT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 10000));
    ASSERT_TRUE(pumpUntil([] { return installedVersionFile().existsAsFile(); }, 10000));
    EXPECT_TRUE(installedVersionFile().loadFileAsString().contains("1.0.1.102"));
    EXPECT_EQ(service.assets().requestCount(newestInstaller), 0);
}

// The expiry flag is set by hand, and then a check of another product runs. Neither VersionData
// nor the flag may change, and no dialog may open.
TEST_F(SelfUpdateTest, ACheckOfAnotherProductLeavesTheExpiryAlone)
{
    start();
    ASSERT_TRUE(waitForTabs());
    pumpFor(300);
    const auto before = versionData();
    const auto requests = versionRequests();

    (*app)->buildExpired = true; // as if the program's own check had found it expired
    (*app)->doUpdateCheck(ClientId::Corvel, false);
    ASSERT_TRUE(pumpUntil([&] { return versionRequests() > requests; }, 20000));
    ASSERT_TRUE(pumpUntil([] { return !pz::Features::UpdateManager::GetInstance()->isChecking(); }, 20000));
    pumpFor(200);

    // Every expiry test writes the setting with fresh noise in its other bits: it was not written.
    EXPECT_EQ(versionData(), before);
    EXPECT_TRUE((*app)->buildExpired);
    EXPECT_EQ(findDialog(), nullptr); // only a check of the program itself leads to the dialog
}

TEST_F(SelfUpdateTest, AnInstallerAlreadyDownloadedIsInstalledWithoutDownloading)
{
    // A file that no verified download made runnable does not count.
    placeNewestInstaller(false);
    start();
    ASSERT_TRUE(waitForTabs());
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(questions()[0].title, "Update Available");

    placeNewestInstaller(true);
    presenter.answer(true);
    (*app)->doUpdateCheck(ClientId::Stowport, true);
    ASSERT_TRUE(pumpUntil([this] { return questions().size() == 2; }, 20000));
    EXPECT_EQ(questions()[1].title, "An Update Is Ready to Install");
    EXPECT_EQ(questions()[1].text, "Version '1.0.1.102' of Stowport is ready to install.\n\nInstall now?");

    ASSERT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 10000));
    ASSERT_TRUE(pumpUntil([] { return installedVersionFile().existsAsFile(); }, 10000));
    EXPECT_EQ(service.assets().requestCount(newestInstaller), 0);
}

TEST_F(SelfUpdateTest, AManualCheckSaysWhenThereIsNothingNewer)
{
    (*app)->runningVersion = "1.0.1.102";
    start();
    ASSERT_TRUE(waitForTabs());
    pumpFor(200);
    EXPECT_TRUE(presenter.shown.empty()); // the start's own check says nothing

    // Each check the user asks for says it once.
    for (int check = 1; check <= 2; ++check)
    {
        // A new tab list marks the end of each check, so the count is read only after that check's
        // result.
        const auto tabsBefore = view.tabs.size();
        (*app)->doUpdateCheck(ClientId::Stowport, true);
        ASSERT_TRUE(pumpUntil([&] { return view.tabs.size() > tabsBefore; }, 20000));
        EXPECT_EQ(presenter.count("Stowport: No Updates Available"), check);
    }

    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].icon, MessagePresenter::Icon::Info);
    EXPECT_EQ(presenter.shown[0].text, "1.0.1.102 is the latest available version.");
}

TEST_F(SelfUpdateTest, AnExpiryFoundInTheLastRunWaitsForTheCheckWhichClearsIt)
{
    const auto user = stowport::demo::AccountRoutes::demoUser();
    // VersionData as a previous run left it. The test expects no dialog before the check, and the
    // check then clears bit 0x10 and the expiry flag.
    stowport::test::writeSettings({{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                                   {"UserName", user.name},
                                   {"UserId", user.id},
                                   {"VersionData", juce::String(0x10 | 0x4000)}});
    start();

    // Nothing is known of the program's newest build yet: no dialog, and its check runs.
    EXPECT_FALSE((*app)->buildExpiredHandled);
    EXPECT_EQ(findDialog(), nullptr);
    ASSERT_TRUE(waitForTabs());
    EXPECT_FALSE((*app)->buildExpired);
    EXPECT_EQ(versionData() & 0x10, 0);
    EXPECT_EQ(findDialog(), nullptr);
}
} // namespace
