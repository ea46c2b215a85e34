#include "harness/TestHarness.h"

#include "DemoService.h"
#include "app/Endpoints.h"
#include "tnapi/ApiClient.h"

#include <sys/stat.h>

namespace stowport::test
{

bool pumpUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    auto* messageManager = juce::MessageManager::getInstance();

    while (!predicate())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return predicate();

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

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty();
}

void useDemoService(const stowport::demo::DemoService& service)
{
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

    return static_cast<int>(info.st_mode & 07777);
}

} // namespace stowport::test
