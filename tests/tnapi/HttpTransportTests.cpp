/*
 * Calls HttpTransport's send and probe directly against the demo service. The tests cover the
 * User-Agent header, redirect limits, a probe that reads the status while the body is held, and a
 * Workers stop that ends a request the server never answers. get builds a request with a
 * five-second timeout and the redirect limit given.
 */
#include "tnapi/HttpTransport.h"

#include "app/Workers.h"

#include "harness/ApiClientTestSupport.h"

#include <curl/curl.h>

#include <optional>

using pz::TNAPI::HttpRequest;
using pz::TNAPI::HttpResponse;
using pz::TNAPI::HttpTransport;
using stowport::demo::AssetRoutes;
using stowport::demo::DemoService;

namespace stowport::test
{
namespace
{

class HttpTransportTest : public ApiClientTest
{
protected:
    void SetUp() override
    {
        ApiClientTest::SetUp();
        service.assets().addGeneratedAsset("small.bin", 1000);
    }

    HttpRequest get(const std::string& url, int maxRedirects = 5) const
    {
        HttpRequest request;
        request.url = juce::URL(juce::String(url));
        request.timeoutMs = 5000;
        request.maxRedirects = maxRedirects;
        return request;
    }
};

TEST_F(HttpTransportTest, RequestsNameTheLibcurlTheyRunOn)
{
    const auto reply = HttpTransport::send(get(service.baseUrl() + "/"));
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.status, 200);

    const auto requests = service.requestsTo("/");
    ASSERT_EQ(requests.size(), 1u);
    // The header must equal "curl/" followed by the version libcurl reports at run time.
    EXPECT_EQ(requests[0].header("User-Agent"),
              std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version);
}

TEST_F(HttpTransportTest, RedirectsAreFollowedUpToTheLimitAndNotAtAll)
{
    struct RedirectCase
    {
        int hops;
        int maxRedirects;
        bool answered;
        int status;
    };
    // Five hops under a limit of five answer 200 with all 1,000 bytes. Six hops are not answered,
    // yet status is 302 and error is set. A limit of 0 answers with the first 302 without
    // following it.
    const RedirectCase cases[] = {{5, 5, true, 200}, {6, 5, false, 302}, {1, 0, true, 302}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hops) + " of " + std::to_string(c.maxRedirects));
        const auto reply =
            HttpTransport::send(get(service.assets().redirectingUrlFor("small.bin", c.hops), c.maxRedirects));
        EXPECT_EQ(reply.answered, c.answered);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 200)
        {
            EXPECT_EQ(reply.body.size(), 1000u);
        }
        if (!c.answered)
        {
            EXPECT_FALSE(reply.error.isEmpty());
        }
    }
}

TEST_F(HttpTransportTest, AProbeReadsTheStatusWithoutWaitingForTheBody)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.0; // the head goes out, the body is held
    service.assets().setBehaviour("small.bin", behaviour);

    // With the body held from the start, the probe still returns 200 and an empty body.
    const auto reply = HttpTransport::probe(get(service.assets().urlFor("small.bin"), 0));
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.empty());
    service.assets().resume();
}

TEST_F(HttpTransportTest, AStopRequestEndsARequestToASilentServerAtOnce)
{
    service.setRootMode(DemoService::RootMode::Stall);

    pz::App::Workers workers;
    std::optional<HttpResponse> reply;
    const auto request = get(service.baseUrl() + "/");
    ASSERT_TRUE(
        workers.start([&reply, request](pz::App::Workers::Job&) { reply = HttpTransport::send(request); }));
    // Waits until the stalled root route holds exactly this one request before stopping.
    ASSERT_TRUE(pumpUntil([this] { return service.heldRootRequests() == 1; }, 10000));

    // A second is a generous bound: the stop shuts the connection down and the transfer ends.
    workers.stopJobs();
    // The job must return within a second, with a reply marked cancelled and not answered.
    ASSERT_TRUE(workers.waitForJobs(1000));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->cancelled);
    EXPECT_FALSE(reply->answered);

    // Puts the root route back to answering normally.
    service.setRootMode(DemoService::RootMode::Ok);
}

} // namespace
} // namespace stowport::test
