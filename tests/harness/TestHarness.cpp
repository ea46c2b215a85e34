/*
 * Shared helpers for tests that run on the message thread. They pump the loop until a condition
 * holds or a time has passed, locate the test home and artefact folders, take and save snapshots,
 * and point the API client at the configured endpoints.
 */
#include "harness/TestHarness.h"

#include "features/update/UpdateManager.h"

#include "DemoService.h"
#include "app/Endpoints.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace stowport::test
{

void waitForUpdateChecksToEnd()
{
    // Waits up to 20 s while an update manager exists and is checking. The extra 100 ms then
    // delivers the messages posted by the check as it ended.
    pumpUntil(
        []
        {
            auto* updates = pz::Features::UpdateManager::GetInstance();
            return updates == nullptr || !updates->isChecking();
        },
        20000);
    pumpFor(100);
}

bool pumpUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    auto* messageManager = juce::MessageManager::getInstance();

    // At the deadline the predicate is asked once more, so a condition that became true during the
    // last dispatch still counts as met.
    while (!predicate())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return predicate();

        // Dispatching in 5 ms slices keeps the predicate checked often; a 100 ms timeout gives
        // about 20 checks.
        messageManager->runDispatchLoopUntil(5);
    }

    return true;
}

void pumpFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

juce::File testHome()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File artifactsFolder()
{
    juce::File folder(STOWPORT_TEST_ARTIFACTS_DIR);
    folder.createDirectory();
    return folder;
}

juce::File saveArtifact(const juce::Image& image, const juce::String& name)
{
    const auto file = artifactsFolder().getChildFile(name);
    // Deleting first keeps an old picture from remaining when writing fails. The failure is
    // recorded without stopping the test, and the path is returned either way.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
        ADD_FAILURE() << "could not write the artefact " << name;
    return file;
}

juce::Image snapshotOf(juce::Component& component, std::optional<juce::Rectangle<int>> area)
{
    // Without an area, the whole component is captured, its children included, at scale 1.
    return component.createComponentSnapshot(area.value_or(component.getLocalBounds()), true, 1.0f);
}

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty();
}

void useDemoService(const stowport::demo::DemoService& service)
{
    // The service publishes its endpoints first, so Endpoints::current() sees them when the client
    // reads them.
    service.exportEndpoints();
    useConfiguredEndpoints();
}

void useConfiguredEndpoints()
{
    pz::TNAPI::ApiClient::instance().SetEndpoints(pz::App::Endpoints::current());
}

int fileMode(const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;

    // Keeps the permission bits together with setuid, setgid and sticky, so a file with rwxr-xr-x
    // gives 0755. A file that cannot be stat'ed gives -1.
    return static_cast<int>(info.st_mode & 07777);
}

} // namespace stowport::test
