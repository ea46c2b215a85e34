// The demo service stands in for the outside services in every other test, so its switches must
// do exactly what they say.

#include "AssetRoutes.h"
#include "DemoService.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using stowport::demo::AssetRoutes;
using stowport::demo::DemoService;

namespace
{
// Writes a 200000-byte installer.bin into data/assets under the test home, starts a demo service
// over the data folder, and points an HTTP client at the service's port.
class DemoServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto assets = stowport::test::testHome().getChildFile("data/assets");
        assets.createDirectory();
        // The repeating a to z pattern lets a body be checked byte for byte against a prefix of
        // expected, so a cut or shifted reply shows.
        for (int i = 0; i < 200000; ++i)
            expected.push_back(static_cast<char>('a' + i % 26));
        assets.getChildFile("installer.bin").replaceWithData(expected.data(), expected.size());

        DemoService::Options options;
        // The service is given the data folder, the parent of assets, which holds installer.bin.
        options.dataFolder = assets.getParentDirectory().getFullPathName().toStdString();
        service = std::make_unique<DemoService>(options);
        ASSERT_TRUE(service->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        // Five seconds bounds each read, so a reply that never comes fails the call instead of
        // hanging the test.
        client->set_read_timeout(5, 0);
    }

    std::unique_ptr<DemoService> service;
    std::unique_ptr<httplib::Client> client;
    std::string expected;
};

TEST_F(DemoServiceTest, RootAnswersOkUnavailableOrRefuses)
{
    EXPECT_EQ(client->Get("/")->status, 200);

    service->setRootMode(DemoService::RootMode::Unavailable);
    EXPECT_EQ(client->Get("/")->status, 503);

    service->setRootMode(DemoService::RootMode::Refuse);
    // Refuse gives no reply at all, so the result converts to false rather than carrying a status.
    EXPECT_FALSE(client->Get("/"));

    service->setRootMode(DemoService::RootMode::Ok);
    // A fresh client is used after Refuse, so the Ok check does not depend on the old client's
    // connection.
    httplib::Client again("127.0.0.1", service->port());
    EXPECT_EQ(again.Get("/")->status, 200);
}

TEST_F(DemoServiceTest, AStallingRootHoldsItsRequestsUntilTheModeChangesOrTheServiceStops)
{
    service->setRootMode(DemoService::RootMode::Stall);
    int released = 0;
    // The request runs on a thread of its own because Stall keeps it blocked; heldRootRequests
    // counts it while it waits.
    std::thread reader([&] { released = client->Get("/")->status; });
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return service->heldRootRequests() == 1; }));
    // After 100 ms it is still held, so Stall does not let a request go on its own.
    stowport::test::pumpFor(100);
    EXPECT_EQ(service->heldRootRequests(), 1);

    service->setRootMode(DemoService::RootMode::Ok);
    reader.join();
    EXPECT_EQ(released, 200);

    service->setRootMode(DemoService::RootMode::Stall);
    // A second held request is released by stopping the service, after which none is counted.
    std::thread held([&] { client->Get("/"); });
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return service->heldRootRequests() == 1; }));
    service->stop();
    held.join();
    EXPECT_EQ(service->heldRootRequests(), 0);
}

TEST_F(DemoServiceTest, RecordsEveryRequestWithItsParametersInOrder)
{
    // Query parameters b and a come before the form body's z and y, and %20 decodes to a space;
    // paramOrder keeps that exact order across query and body.
    client->Post("/anything?b=2&a=1", {{"x-api-key", "secret"}}, "z=3&y=%20",
                 "application/x-www-form-urlencoded");

    const auto log = service->requestsTo("/anything");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    // The header is found under a spelling different from the lower case it was sent in.
    EXPECT_EQ(log[0].header("X-Api-Key"), "secret");
    const std::vector<std::pair<std::string, std::string>> order{
        {"b", "2"}, {"a", "1"}, {"z", "3"}, {"y", " "}};
    EXPECT_EQ(log[0].paramOrder, order);
    EXPECT_EQ(log[0].param("y"), " ");

    service->clearRequests();
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(DemoServiceTest, ServesAssetsWholeOrWithTheirFailures)
{
    // One row per asset behaviour: the status expected, the body size checked against the start of
    // expected, and whether the reply must come without a Content-Length.
    struct Case
    {
        const char* name;
        AssetRoutes::Behaviour behaviour;
        int status;           // 0: the connection breaks
        std::size_t bodySize; // checked when status is 200
        bool chunked;
    };

    AssetRoutes::Behaviour normal;
    AssetRoutes::Behaviour notFound;
    notFound.failure = AssetRoutes::Failure::NotFound;
    AssetRoutes::Behaviour serverError;
    serverError.failure = AssetRoutes::Failure::ServerError;
    AssetRoutes::Behaviour truncated;
    truncated.failure = AssetRoutes::Failure::Truncate;
    // 1000 bytes go missing from the body, so 200000 - 1000 gives the 199000 in the truncate row.
    truncated.truncateBytes = 1000;
    AssetRoutes::Behaviour closeEarly;
    closeEarly.failure = AssetRoutes::Failure::CloseEarly;
    // The connection closes about 30% into the body, so the client gets no reply at all, status 0
    // in the table.
    closeEarly.closeAtFraction = 0.3;
    AssetRoutes::Behaviour noLength;
    // Without a length the body is sent chunked, so the Content-Length header must be absent.
    noLength.sendLength = false;
    AssetRoutes::Behaviour paced;
    // At 2000000 bytes a second the 200000 bytes take about a tenth of a second and must still
    // arrive whole.
    paced.bytesPerSecond = 2000000;

    for (const auto& c :
         {Case{"whole", normal, 200, 200000, false}, Case{"404", notFound, 404, 0, false},
          Case{"500", serverError, 500, 0, false}, Case{"truncate", truncated, 200, 199000, false},
          Case{"close", closeEarly, 0, 0, false}, Case{"no length", noLength, 200, 200000, true},
          Case{"paced", paced, 200, 200000, false}})
    {
        // All rows run one after another against the same asset, each setting its own behaviour
        // first.
        service->assets().setBehaviour("installer.bin", c.behaviour);
        const auto reply = client->Get("/assets/installer.bin");

        if (c.status == 0)
        {
            EXPECT_FALSE(reply) << c.name;
            continue;
        }

        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name;
        if (c.status == 200)
        {
            EXPECT_EQ(reply->body.size(), c.bodySize) << c.name;
            EXPECT_EQ(reply->body, expected.substr(0, c.bodySize)) << c.name;
            EXPECT_EQ(reply->has_header("Content-Length"), !c.chunked) << c.name;
        }
    }

    EXPECT_EQ(client->Get("/assets/missing.bin")->status, 404);
    // A path that climbs out of the assets folder with .. is answered 404, like a missing file.
    EXPECT_EQ(client->Get("/assets/../data/assets/installer.bin")->status, 404);
}

TEST_F(DemoServiceTest, AnXmlBodyComesFirstThenTheFile)
{
    AssetRoutes::Behaviour xml;
    xml.failure = AssetRoutes::Failure::XmlBody;
    // Only the first request gets an XML body, still with status 200; the next one gets the real
    // file.
    xml.xmlBodyCount = 1;
    service->assets().setBehaviour("installer.bin", xml);

    const auto first = client->Get("/assets/installer.bin");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body.rfind("<?xml ", 0), 0u);

    const auto second = client->Get("/assets/installer.bin");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, expected);
    // Both requests are counted, the XML one included.
    EXPECT_EQ(service->assets().requestCount("installer.bin"), 2);
}

TEST_F(DemoServiceTest, APausedBodyWaitsForResume)
{
    AssetRoutes::Behaviour pause;
    pause.pauseAtFraction = 0.5;
    service->assets().setBehaviour("installer.bin", pause);

    std::string body;
    std::thread reader(
        [&]
        {
            const auto reply = client->Get("/assets/installer.bin");
            if (reply)
                body = reply->body;
        });

    // The body is held half way until resume; the reader's copy is still empty because Get returns
    // only after the whole reply.
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return service->assets().isPaused(); }));
    EXPECT_TRUE(body.empty());
    service->assets().resume();
    reader.join();
    EXPECT_EQ(body, expected);
}

TEST_F(DemoServiceTest, GeneratedAssetsNeedNoFile)
{
    // Three MiB plus 7 bytes, made up by the service with no file behind them.
    service->assets().addGeneratedAsset("big.bin", 3 * 1024 * 1024 + 7);
    const auto reply = client->Get("/assets/big.bin");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body.size(), 3u * 1024 * 1024 + 7);
    EXPECT_EQ(reply->body.substr(0, 3), "ABC");
    // urlFor builds the same address the client fetched, from the service's base URL.
    EXPECT_EQ(service->assets().urlFor("big.bin"), service->baseUrl() + "/assets/big.bin");
}

TEST_F(DemoServiceTest, StoppingReleasesAPausedBody)
{
    AssetRoutes::Behaviour pause;
    pause.pauseAtFraction = 0.1;
    service->assets().setBehaviour("installer.bin", pause);

    std::thread reader([&] { client->Get("/assets/installer.bin"); });
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return service->assets().isPaused(); }));
    service->stop(); // must not hang on the held body
    reader.join();
    EXPECT_FALSE(service->isListening());
}

TEST(DemoServiceProgram, ListsItsOptionsAndRejectsUnknownOnes)
{
    // The service's own executable: --help lists its options, and an unknown option, an unknown
    // --versions-reply value, or a data folder that does not exist each end it with exit code 2.
    juce::ChildProcess help;
    ASSERT_TRUE(help.start(juce::StringArray{STOWPORT_DEMO_EXECUTABLE, "--help"}));
    const auto text = help.readAllProcessOutput();
    EXPECT_TRUE(text.contains("--data DIR"));
    EXPECT_TRUE(text.contains("--asset-failure"));
    EXPECT_TRUE(text.contains("--versions-reply"));

    juce::ChildProcess bad;
    ASSERT_TRUE(bad.start(juce::StringArray{STOWPORT_DEMO_EXECUTABLE, "--frobnicate"}));
    bad.waitForProcessToFinish(5000);
    EXPECT_EQ(bad.getExitCode(), 2u);

    juce::ChildProcess badReply;
    ASSERT_TRUE(badReply.start(juce::StringArray{STOWPORT_DEMO_EXECUTABLE, "--versions-reply", "sometimes"}));
    badReply.waitForProcessToFinish(5000);
    EXPECT_EQ(badReply.getExitCode(), 2u);

    juce::ChildProcess missingData;
    ASSERT_TRUE(
        missingData.start(juce::StringArray{STOWPORT_DEMO_EXECUTABLE, "--data", "/nonexistent/folder"}));
    missingData.waitForProcessToFinish(5000);
    EXPECT_EQ(missingData.getExitCode(), 2u);
}
} // namespace
