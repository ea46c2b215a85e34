/*
 * Gives each orchestration test a running demo service and a fresh application whose main view is
 * the recording view. SetUp starts the service and points the application at it before the
 * application is created. TearDown undoes this in reverse: it destroys the application, waits out
 * update checks, stops the service, and then fails the test if any browser launch was recorded.
 * The helpers are called between the two. signIn writes the settings and is called before start.
 * start registers the model listener and initialises the application. generatedBuild and targetFor
 * build downloads that the service serves.
 */
#include "OrchestrationFixture.h"

#include "app/InstallerFiles.h"
#include "features/update/UpdateManager.h"

namespace stowport::test
{

void OrchestrationTest::SetUp()
{
    // A fatal assertion here ends SetUp, so the test body does not run against a service that
    // failed to start.
    ASSERT_TRUE(service.start());
    useDemoService(service);
    app = std::make_unique<AppUnderTest>();
    (*app)->viewOverride = &view;
}

void OrchestrationTest::TearDown()
{
    app.reset();
    // Checks still under way report to the update service's listeners: let them end here, with
    // nobody listening, rather than in the next test's application.
    stowport::test::waitForUpdateChecksToEnd();
    service.stop();
    EXPECT_EQ(browser.launches.load(), 0);
}

void OrchestrationTest::signIn()
{
    const auto user = stowport::demo::AccountRoutes::demoUser();
    writeSettings({{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                   {"UserName", user.name},
                   {"UserId", user.id}});
}

void OrchestrationTest::start(const juce::String& commandLine)
{
    (*app)->appListeners.add(&model);
    app->initialise(commandLine);
}

bool OrchestrationTest::waitForTabs(int timeoutMs)
{
    return pumpUntil([this] { return !view.tabs.empty(); }, timeoutMs);
}

int OrchestrationTest::versionRequests() const
{
    return static_cast<int>(service.requestsTo(stowport::demo::VersionsRoutes::releasePath).size());
}

OrchestrationTest::BuildInfo OrchestrationTest::generatedBuild(const std::string& name, std::int64_t size,
                                                               ClientId client)
{
    service.assets().addGeneratedAsset(name, size);

    BuildInfo build;
    build.clientId = client;
    // The update type comes from a default-constructed BuildInfo, so the build carries whatever
    // channel the application's default has.
    build.updateType = StowportApplication::BuildInfo().updateType;
    build.version = "1.0.0.1";
    build.displayVersion = "1.0";
    build.versionStatus = 1;
    build.downloadSize = size;
    // The asset name is escaped so that names with spaces or other special characters still form a
    // valid path under /assets/.
    build.downloadUrl = juce::URL(juce::String(service.baseUrl()) + "/assets/" +
                                  juce::URL::addEscapeChars(juce::String(name), false));
    return build;
}

juce::File OrchestrationTest::targetFor(const BuildInfo& build)
{
    return pz::App::InstallerFiles::fileInFolder((*app)->getInstallerDownloadFolder(), build.downloadUrl);
}

} // namespace stowport::test
