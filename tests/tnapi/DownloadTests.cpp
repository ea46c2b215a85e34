/*
 * Drives ApiClient's asset download against the demo asset routes. Each test sets a behaviour for
 * an asset, such as a pause, an early close, truncation, XML error bodies or redirects. It then
 * starts a transfer with the harness's startDownload or with DownloadAssetWithUrl under an
 * AutoBroadcastXferScope, and waits with pumpUntil or runToEnd. It checks the recorded transfers
 * (begins, progress, retries, ends), the target file and the part file from partFileFor. Bytes go
 * to the part file while the transfer runs, and on every path checked the part file is gone at the
 * end. SilentListener stands in for a host that never finishes a handshake, so the connect timeout
 * can be checked.
 */
#include "harness/ApiClientTestSupport.h"

#include <future>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using stowport::demo::AssetRoutes;

namespace stowport::test
{
namespace
{

// 2 * 1024 * 1024 + 123 = 2,097,275 bytes.
constexpr juce::int64 assetSize = 2 * 1024 * 1024 + 123;

// True only when the file loads, its size equals size, and byte i is 'A' + i % 26. So byte 0 is
// 'A', byte 25 is 'Z' and byte 26 is 'A' again. A failed load or any other length gives false.
bool hasGeneratedContent(const juce::File& file, juce::int64 size)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || static_cast<juce::int64>(data.getSize()) != size)
        return false;

    for (size_t i = 0; i < data.getSize(); ++i)
        if (static_cast<char>(data[i]) != static_cast<char>('A' + static_cast<juce::int64>(i) % 26))
            return false;
    return true;
}

// Each report after the first must rise by at least 0.005 over the one before. The 1e-6 slack
// absorbs float rounding: 0.105f - 0.1f can come out a hair under 0.005.
void expectStepsOfAtLeastHalfAPercent(const std::vector<float>& values)
{
    for (size_t i = 1; i < values.size(); ++i)
    {
        // The scope's end posts 1.0 whatever came before.
        if (values[i] == 1.0f)
            continue;
        EXPECT_GE(values[i] - values[i - 1], 0.005f - 1e-6f) << "at " << i;
    }
}

// Every test starts with a generated "setup.exe" of assetSize bytes, and a target of the same name
// in the downloads folder.
class DownloadTest : public ApiClientTest
{
protected:
    void SetUp() override
    {
        ApiClientTest::SetUp();
        service.assets().addGeneratedAsset("setup.exe", assetSize);
        target = downloadsFolder().getChildFile("setup.exe");
    }

    // The file the client writes during a transfer. Tests require it to be gone once the transfer
    // ends.
    juce::File part() const { return ApiClient::partFileFor(target); }

    juce::File target;
};

// One and five hops end with 200 and the full file. Six hops end with result 1, no target and no
// part file.
TEST_F(DownloadTest, RedirectsAreFollowedUpToFive)
{
    struct RedirectCase
    {
        int hops;
        bool downloaded;
        int result;
    };
    const RedirectCase cases[] = {{1, true, 200}, {5, true, 200}, {6, false, 1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hops);
        // Each case clears the recorded transfers, the target and the client state, and opens a
        // fresh scope, so no case sees another's end.
        transfers = {};
        target.deleteFile();
        target.getParentDirectory().createDirectory();
        api().InitInstance();
        scope = std::make_unique<ApiClient::AutoBroadcastXferScope>(transferId, pz::TNAPI::InstallerDownload,
                                                                    pz::TNAPI::Download);
        juce::URL url(service.assets().redirectingUrlFor("setup.exe", c.hops));
        EXPECT_EQ(api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target),
                  target.getFullPathName());
        ASSERT_TRUE(runToEnd());

        ASSERT_EQ(transfers.ends.size(), 1u);
        EXPECT_EQ(transfers.ends[0].result, c.result);
        EXPECT_EQ(hasGeneratedContent(target, assetSize), c.downloaded);
        EXPECT_EQ(target.exists(), c.downloaded);
        EXPECT_FALSE(part().exists());
    }
    // One request each comes from the one-hop and five-hop cases.
    EXPECT_EQ(service.assets().requestCount("setup.exe"), 2); // the chain of six never got there
}

// The server stops halfway through the body and sends nothing more.
TEST_F(DownloadTest, ACancelWhileTheServerHoldsTheBodyEndsTheDownloadAtOnce)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);

    startDownload("setup.exe", target);
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));
    ASSERT_TRUE(part().existsAsFile());

    // Nothing arrives any more: only the cancel itself can end the transfer. A second is a
    // generous bound for it (the transfer ends within milliseconds).
    api().SetXferCancelled(true);
    // waitForDownloadAttempts must return true within the second.
    EXPECT_TRUE(api().waitForDownloadAttempts(1000));
    EXPECT_FALSE(part().exists());
    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(api().IsXferActive(false, juce::Uuid::null()));

    // The end, marked cancelled, is awaited only after the scope is released.
    scope.reset();
    ASSERT_TRUE(pumpUntil([this] { return !transfers.ends.empty(); }, 5000));
    EXPECT_TRUE(transfers.ends[0].cancelled);
    // Releases the route still held at its pause.
    service.assets().resume();
}

// Run once with a Content-Length and once without. With a length, more than three reports arrive,
// each step at least half a percent, and the last is 1.0. Without one, every report equals 1.0.
// Both end with exactly one begin and result 200.
TEST_F(DownloadTest, KnownAndUnknownLengthsEndAtOneOnlyOnSuccess)
{
    for (const bool sendLength : {true, false})
    {
        SCOPED_TRACE(sendLength ? "Content-Length" : "chunked");
        transfers = {};
        target.deleteFile();
        AssetRoutes::Behaviour behaviour;
        behaviour.sendLength = sendLength;
        service.assets().setBehaviour("setup.exe", behaviour);

        EXPECT_EQ(startDownload("setup.exe", target, assetSize), target.getFullPathName());
        ASSERT_TRUE(runToEnd());

        ASSERT_EQ(transfers.ends.size(), 1u);
        EXPECT_FALSE(transfers.ends[0].cancelled);
        EXPECT_EQ(transfers.ends[0].result, 200);
        EXPECT_EQ(transfers.begins, 1);
        EXPECT_TRUE(hasGeneratedContent(target, assetSize));
        EXPECT_FALSE(part().exists());

        ASSERT_FALSE(transfers.progress.empty());
        EXPECT_EQ(transfers.progress.back(), 1.0f);
        expectStepsOfAtLeastHalfAPercent(transfers.progress);
        if (sendLength)
            EXPECT_GT(transfers.progress.size(), 3u);
        else
            for (const auto value : transfers.progress)
                EXPECT_EQ(value, 1.0f); // nothing to report until the end
    }
}

// xmlBodyCount 1 makes the first reply an XML document instead of the asset. One retry makes a
// second request, which gets the real bytes and ends with 200.
TEST_F(DownloadTest, AnXmlErrorDocumentIsRetriedOnce)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.failure = AssetRoutes::Failure::XmlBody;
    behaviour.xmlBodyCount = 1;
    service.assets().setBehaviour("setup.exe", behaviour);

    startDownload("setup.exe", target);
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(transfers.retries, 1);
    EXPECT_EQ(service.assets().requestCount("setup.exe"), 2);
    ASSERT_EQ(transfers.ends.size(), 1u);
    EXPECT_EQ(transfers.ends[0].result, 200);
    EXPECT_TRUE(hasGeneratedContent(target, assetSize));
    EXPECT_FALSE(part().exists());
}

// passExpectedSize passes assetSize to startDownload, otherwise -1. result is the expected end
// result.
struct FailureCase
{
    const char* name;
    AssetRoutes::Failure failure;
    int xmlBodies;
    bool passExpectedSize;
    int result;
};

TEST_F(DownloadTest, FailedDownloadsEndAsFailuresAndLeaveNoFile)
{
    using F = AssetRoutes::Failure;
    // Two XML bodies outlast the single retry and end as downloadNotAnInstaller. The Truncate case
    // passes the catalogue size and ends as downloadIncomplete.
    const FailureCase cases[] = {
        {"404", F::NotFound, 0, false, 404},
        {"500", F::ServerError, 0, false, 500},
        {"early close", F::CloseEarly, 0, false, pz::TNAPI::Results::noUsableReply},
        {"short against the catalogue size", F::Truncate, 0, true, pz::TNAPI::Results::downloadIncomplete},
        {"XML twice", F::XmlBody, 2, false, pz::TNAPI::Results::downloadNotAnInstaller},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        transfers = {};
        // Each case gets its own asset so request counts and behaviours do not carry over. Only
        // lower-case letters and digits of the name are kept: "early close" becomes
        // "failing-earlyclose" and "404" becomes "failing-404".
        const auto asset =
            "failing-" +
            juce::String(c.name).retainCharacters("abcdefghijklmnopqrstuvwxyz0123456789").toStdString();
        service.assets().addGeneratedAsset(asset, assetSize);
        AssetRoutes::Behaviour behaviour;
        behaviour.failure = c.failure;
        behaviour.xmlBodyCount = c.xmlBodies;
        behaviour.truncateBytes = 1000;
        service.assets().setBehaviour(asset, behaviour);

        startDownload(asset, target, c.passExpectedSize ? assetSize : -1);
        ASSERT_TRUE(runToEnd());

        ASSERT_EQ(transfers.ends.size(), 1u);
        EXPECT_FALSE(transfers.ends[0].cancelled);
        EXPECT_EQ(transfers.ends[0].result, c.result);
        // Only the XML case retries, once.
        EXPECT_EQ(transfers.retries, c.failure == F::XmlBody ? 1 : 0);
        // Never shown as complete; a report just before the failure can come close (the short
        // transfer lacks only its last 1,000 bytes).
        for (const auto value : transfers.progress)
            EXPECT_LT(value, 1.0f);
        EXPECT_FALSE(target.exists());
        EXPECT_FALSE(part().exists());
    }
}

// The listener asks to cancel at 0.3 or above. The server holds the body at 0.7 and is never
// resumed, so no report can reach 0.7.
TEST_F(DownloadTest, CancelFromAListenerStopsTheDownloadAndRemovesThePartialFile)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.7;
    service.assets().setBehaviour("setup.exe", behaviour);

    transfers.onProgress = [](float value, bool& cancel)
    {
        if (value >= 0.3f)
            cancel = true;
    };

    startDownload("setup.exe", target);
    // Waits until the client has taken the listener's cancel.
    ASSERT_TRUE(pumpUntil([] { return ApiClient::instance().IsXferCancelled(); }, 20000));
    scope.reset(); // the application lets its scope go when it cancels
    ASSERT_TRUE(pumpUntil([this] { return !transfers.ends.empty(); }, 20000));
    for (const auto value : transfers.progress)
        EXPECT_LT(value, 0.7f);
    // Waits for the transfer to stop being active before checking the files.
    pumpUntil([] { return !ApiClient::instance().IsXferActive(false, juce::Uuid::null()); }, 5000);

    EXPECT_TRUE(transfers.ends[0].cancelled);
    EXPECT_FALSE(api().IsXferActive(false, juce::Uuid::null()));
    EXPECT_FALSE(part().exists());
    EXPECT_FALSE(target.exists());

    // Nothing starts again until the transfer state is reset.
    juce::URL url(service.assets().urlFor("setup.exe"));
    // While the cancelled state stands, a new download returns an empty path. After InitInstance
    // the same call returns the target path.
    EXPECT_EQ(api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target),
              juce::String());
    api().InitInstance();
    EXPECT_EQ(api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target),
              target.getFullPathName());
}

// Only "the expected size" keeps the file, with no request and result 0. The other three cases
// fetch once and end in success.
TEST_F(DownloadTest, AFileAlreadyThereIsKeptOnlyWhenItHasTheExpectedSize)
{
    // Without a size nothing tells an older installer of the same name from the one asked for.
    struct Case
    {
        const char* name;
        juce::String content;
        juce::int64 expectedSize;
        bool fetched;
    };
    const juce::String here = "already here";
    // The UTF-8 byte count of "already here" is 12, the size the first case passes.
    const auto hereSize = static_cast<juce::int64>(here.getNumBytesAsUTF8());

    for (const auto& c :
         {Case{"the expected size", here, hereSize, false}, Case{"no size given", here, -1, true},
          Case{"another size", here, assetSize, true}, Case{"empty, no size given", "", -1, true}})
    {
        SCOPED_TRACE(c.name);
        transfers = {};
        target.getParentDirectory().createDirectory();
        target.replaceWithText(c.content);
        const auto requestsBefore = service.assets().requestCount("setup.exe");

        EXPECT_EQ(startDownload("setup.exe", target, c.expectedSize), target.getFullPathName());
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(service.assets().requestCount("setup.exe") - requestsBefore, c.fetched ? 1 : 0);
        ASSERT_EQ(transfers.ends.size(), 1u);
        if (c.fetched)
        {
            EXPECT_TRUE(hasGeneratedContent(target, assetSize));
            EXPECT_TRUE(pz::TNAPI::Results::isSuccess(transfers.ends[0].result));
        }
        else
        {
            EXPECT_EQ(target.loadFileAsString(), c.content);
            EXPECT_EQ(transfers.ends[0].result, 0);
        }
        // Deleting the file lets the next case start from its own content.
        target.deleteFile();
    }
}

TEST_F(DownloadTest, AnUnfinishedDownloadNeverLooksLikeAFinishedOne)
{
    target.getParentDirectory().createDirectory();
    // A part file already present before the transfer starts.
    part().replaceWithText("left over by a crash");

    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);

    startDownload("setup.exe", target);
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));
    // Halfway through, only the part file exists; the target is written only once the body is
    // complete.
    EXPECT_FALSE(target.exists());
    EXPECT_TRUE(part().existsAsFile());

    service.assets().resume();
    ASSERT_TRUE(runToEnd());
    // The whole asset arrives, so none of the leftover text remains.
    EXPECT_TRUE(hasGeneratedContent(target, assetSize));
    EXPECT_FALSE(part().exists());
}

TEST_F(DownloadTest, TheSameTransferStartsOneTask)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);

    startDownload("setup.exe", target);
    juce::URL url(service.assets().urlFor("setup.exe"));
    // The second call for the same transferId returns the target path but sends no second request;
    // the count at the end stays 1.
    EXPECT_EQ(api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target),
              target.getFullPathName());
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));

    EXPECT_TRUE(api().IsXferActive(false, transferId));
    // A newly generated Uuid matches no running transfer.
    EXPECT_FALSE(api().IsXferActive(false, juce::Uuid()));
    service.assets().resume();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(service.assets().requestCount("setup.exe"), 1);
}

// With the body held halfway, releasing the scope posts no end for 300 ms, and IsXferActive(true,
// ...) stays true. The end arrives only after the server resumes, and it carries the download's
// own outcome. "completes" gives 200, a file and a last report of 1.0. "connection drops" closes
// at 0.8 and gives result 1 and no file.
TEST_F(DownloadTest, AnEarlyEndOfTheScopeWaitsForTheDownloadsOutcome)
{
    struct EarlyEndCase
    {
        const char* name;
        AssetRoutes::Failure failure;
        int result;
        bool complete;
    };
    const EarlyEndCase cases[] = {
        {"completes", AssetRoutes::Failure::None, 200, true},
        {"connection drops", AssetRoutes::Failure::CloseEarly, 1, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        transfers = {};
        target.deleteFile();
        AssetRoutes::Behaviour behaviour;
        behaviour.failure = c.failure;
        behaviour.pauseAtFraction = 0.5;
        behaviour.closeAtFraction = 0.8;
        service.assets().setBehaviour("setup.exe", behaviour);

        startDownload("setup.exe", target);
        ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));

        scope.reset();
        pumpFor(300);
        EXPECT_TRUE(transfers.ends.empty());
        EXPECT_TRUE(api().IsXferActive(true, juce::Uuid::null()));

        service.assets().resume();
        ASSERT_TRUE(pumpUntil([this] { return !transfers.ends.empty(); }, 20000));
        EXPECT_EQ(transfers.ends[0].result, c.result);
        EXPECT_EQ(target.existsAsFile(), c.complete);
        EXPECT_EQ(!transfers.progress.empty() && transfers.progress.back() == 1.0f, c.complete);
        pumpUntil([] { return !ApiClient::instance().IsXferActive(false, juce::Uuid::null()); }, 5000);
        // Another 100 ms after the transfer goes inactive checks that no second end is posted.
        pumpFor(100);
        EXPECT_EQ(transfers.ends.size(), 1u);
    }
}

TEST_F(DownloadTest, WaitingForTheTransferReturnsOnceTheDownloadIsDone)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);

    startDownload("setup.exe", target);
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));
    // The only resume is posted to the message thread before the wait. The wait can end only if
    // that message is delivered while it waits.
    juce::MessageManager::callAsync([this] { service.assets().resume(); });

    api().WaitForXferCompletion();
    EXPECT_FALSE(api().IsXferActive(false, juce::Uuid::null()));
    EXPECT_TRUE(hasGeneratedContent(target, assetSize));
}

// With a scope but no download, IsXferActive is true only when its first argument is true.
// Releasing the scope posts one begin and one end.
TEST_F(DownloadTest, AScopeAloneIsActiveOnlyWhenScopesCount)
{
    scope = std::make_unique<ApiClient::AutoBroadcastXferScope>(transferId, pz::TNAPI::InstallerDownload,
                                                                pz::TNAPI::Download);
    EXPECT_TRUE(api().IsXferActive(true, juce::Uuid::null()));
    EXPECT_FALSE(api().IsXferActive(false, transferId));
    EXPECT_FALSE(api().IsXferActive(false, juce::Uuid::null()));

    scope.reset();
    ASSERT_TRUE(pumpUntil([this] { return !transfers.ends.empty(); }));
    EXPECT_EQ(transfers.begins, 1);
    EXPECT_FALSE(api().IsXferActive(true, juce::Uuid::null()));
}

TEST_F(DownloadTest, StartingFromTheMessageThreadDoesNotWaitForTheServer)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.0; // headers go out, the body waits
    service.assets().setBehaviour("setup.exe", behaviour);

    // Should the start block, the watchdog lets the body go and the pause is over by the time it returns.
    std::promise<void> returned;
    // Resumes the server only if the start has not returned within ten seconds.
    std::thread watchdog(
        [this, done = returned.get_future()]() mutable
        {
            if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
                service.assets().resume();
        });

    startDownload("setup.exe", target);
    returned.set_value();
    watchdog.join();

    // Still paused here means the start returned while the body was held.
    EXPECT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));
    service.assets().resume();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hasGeneratedContent(target, assetSize));
}

// The posted callback calls IsXferActive from another thread and waits up to three seconds. If the
// message loop ran under the transfer lock during the start, that call would block and the flag
// would stay false.
TEST_F(DownloadTest, TheMessageLoopRunsWithoutTheTransferLockHeld)
{
    bool otherThreadGotIn = false;
    juce::MessageManager::callAsync(
        [&otherThreadGotIn]
        {
            auto other =
                std::async(std::launch::async,
                           [] { return ApiClient::instance().IsXferActive(false, juce::Uuid::null()); });
            otherThreadGotIn = other.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        });

    startDownload("setup.exe", target);
    EXPECT_TRUE(otherThreadGotIn);
    ASSERT_TRUE(runToEnd());
}

// Plain http to a host that is not loopback is refused: empty path, no active transfer and no part
// file.
TEST_F(DownloadTest, OnlySecureOrLoopbackAddressesAreDownloaded)
{
    juce::URL plain("http://downloads.brevant.example/setup.exe");
    EXPECT_EQ(api().DownloadAssetWithUrl(plain, transferId, pz::TNAPI::InstallerDownload, target),
              juce::String());
    EXPECT_FALSE(api().IsXferActive(false, juce::Uuid::null()));
    EXPECT_FALSE(part().exists());
}

// Plain http to another host, the file scheme and ftp even on loopback are all refused. Each
// refusal posts one end with result 1, not cancelled, and no progress.
TEST_F(DownloadTest, ARefusedStartEndsItsTransferAtOnceAndOnce)
{
    for (const char* address :
         {"http://downloads.brevant.example/setup.exe", "file:///etc/passwd", "ftp://127.0.0.1/setup.exe"})
    {
        SCOPED_TRACE(address);
        transfers = {};
        api().InitInstance();
        scope = std::make_unique<ApiClient::AutoBroadcastXferScope>(transferId, pz::TNAPI::InstallerDownload,
                                                                    pz::TNAPI::Download);
        juce::URL url(address);
        EXPECT_TRUE(
            api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target).isEmpty());

        // Ended while the scope is still held: nobody has to cancel it.
        ASSERT_TRUE(pumpUntil([this] { return !transfers.ends.empty(); }, 5000));
        EXPECT_EQ(transfers.ends[0].result, 1);
        EXPECT_FALSE(transfers.ends[0].cancelled);

        // Letting the scope go afterwards ends nothing a second time.
        scope.reset();
        pumpFor(200);
        EXPECT_EQ(transfers.ends.size(), 1u);
        EXPECT_TRUE(transfers.progress.empty());
        EXPECT_FALSE(target.exists());
    }
}

// Without a started transfer for transferId, the retry returns false, deletes the part file and
// sends nothing to the server.
TEST_F(DownloadTest, RetryWithoutARecordRemovesTheBadFile)
{
    target.getParentDirectory().createDirectory();
    part().replaceWithText("<?xml version=\"1.0\"?><Error/>");

    ApiClient::XFerTaskData record;
    record.uuid = transferId.toDashedString();
    record.url = juce::URL(service.assets().urlFor("setup.exe"));
    record.file = target;
    record.totalBytes = 30;

    EXPECT_FALSE(api().retryAssetDownload(record));
    EXPECT_FALSE(part().exists());
    EXPECT_EQ(service.assets().requestCount("setup.exe"), 0);
}

// needAssetDownloadRetry judges the part file against totalBytes. An empty file with 10 expected,
// "MZP" with 0 expected, and a complete XML error document all retry. The four- and five-byte
// starts of an XML declaration and a five-byte binary file do not.
TEST_F(DownloadTest, OnlyEmptyFilesAndXmlDocumentsNeedARetry)
{
    struct RetryCase
    {
        const char* content;
        juce::int64 totalBytes;
        bool retry;
    };
    const RetryCase cases[] = {
        {"", 10, true},     {"MZP", 0, true},    {"<?xml version=\"1.0\"?><Error/>", 30, true},
        {"<?xm", 4, false}, {"<?xml", 5, false}, {"MZP\x01\x03", 5, false},
    };

    target.getParentDirectory().createDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        part().replaceWithText(c.content);
        ApiClient::XFerTaskData record;
        record.file = target;
        record.totalBytes = c.totalBytes;
        EXPECT_EQ(api().needAssetDownloadRetry(record), c.retry);
    }
}

} // namespace
} // namespace stowport::test

namespace stowport::test
{
namespace
{
/** A loopback port whose listener never accepts and whose queue is full: a connection to it is
    neither refused nor made, as with a host that has gone quiet. */
class SilentListener
{
public:
    // The port is left at zero for bind, and getsockname then reads back the port the system
    // chose. If any step fails, port stays 0, which the test rejects.
    SilentListener()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);

        // Connections that fill the queue; the ones after them wait for a handshake that never ends.
        for (int i = 0; i < 4; ++i)
        {
            // Non-blocking, so connect returns at once instead of waiting on the handshake that
            // the full queue holds back.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
            fillers.push_back(filler);
        }
    }

    // Closes the filler connections first, then the listener.
    ~SilentListener()
    {
        for (const int filler : fillers)
            ::close(filler);
        if (listener >= 0)
            ::close(listener);
    }

    int port = 0;

private:
    int listener = -1;
    std::vector<int> fillers;
};

TEST_F(DownloadTest, AConnectionThatIsNeverMadeFailsWithinItsBound)
{
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    // Kept so the one-second bound set for this test can be put back at the end.
    const auto connectBefore = api().downloadConnectTimeoutMs.load();
    api().downloadConnectTimeoutMs = 1000;

    target.getParentDirectory().createDirectory();
    api().InitInstance();
    scope = std::make_unique<ApiClient::AutoBroadcastXferScope>(transferId, pz::TNAPI::InstallerDownload,
                                                                pz::TNAPI::Download);
    juce::URL url("http://127.0.0.1:" + juce::String(silent.port) + "/assets/setup.exe");
    // Passing assetSize as the expected size means no existing file is kept; the target is absent
    // anyway.
    api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target, false, assetSize);

    // Well before the minute a stall would take, and far beyond the second it is given.
    ASSERT_TRUE(runToEnd(15000));
    ASSERT_EQ(transfers.ends.size(), 1u);
    EXPECT_FALSE(transfers.ends[0].cancelled);
    // A connection that never completes ends as noUsableReply, not cancelled, and leaves no target
    // and no part file.
    EXPECT_EQ(transfers.ends[0].result, pz::TNAPI::Results::noUsableReply);
    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(part().exists());
    api().downloadConnectTimeoutMs = connectBefore;
}
} // namespace
} // namespace stowport::test
