#pragma once

#include "features/account/BrowserLauncher.h"
#include "features/account/CallbackRequest.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stowport::test
{

/** Stands in for the user's browser during the browser sign-in: it follows the sign-in page's
    redirects on the demo service and then requests the loopback callback, as a browser does after
    the authorise step. Installed as the program's browser launcher for its lifetime. */
class FakeBrowser : public pz::Features::Account::BrowserLauncher
{
public:
    FakeBrowser() { BrowserLauncher::set(this); }

    ~FakeBrowser() override
    {
        BrowserLauncher::set(nullptr);
        for (auto& worker : workers)
            if (worker.joinable())
                worker.join();
    }

    /** false: the launch fails. */
    bool launchSucceeds = true;
    /** The index of the first launch this browser follows (earlier ones only record the address). */
    int followFrom = 0;
    /** Runs on the browser's thread right before the callback request, with the callback's target
        ("/callback?code=...&state=..."). */
    std::function<void(std::string const& target)> beforeCallback;
    /** The address the callback is sent to, as a browser that reaches "localhost" there would. */
    std::string callbackHost = "127.0.0.1";

    bool openInBrowser(juce::URL const& url) override
    {
        const auto address = url.toString(true).toStdString();
        const std::lock_guard<std::mutex> guard(lock);
        opened.push_back(address);
        if (!launchSucceeds)
            return false;
        if (static_cast<int>(opened.size()) > followFrom)
            workers.emplace_back([this, address] { visit(address); });
        return true;
    }

    int launches() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(opened.size());
    }

    std::vector<std::string> addresses() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return opened;
    }

    /** Everything the loopback listener sent back for the callback (empty until then). */
    std::string callbackReply() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return reply;
    }

    /** How many followed launches have run to their end. */
    int visitsDone() const { return visits.load(); }

    /** A query parameter of a callback target, decoded. */
    static std::string paramOf(std::string const& target, std::string const& name)
    {
        return pz::Features::Account::CallbackRequest::parse(get(target)).param(name);
    }

    /** Sends raw bytes to the loopback listener and returns all it answers until it closes the
        connection (or the time is up). */
    static std::string exchangeRaw(std::string const& request, int timeoutMs = 10000, int port = 4342,
                                   std::string const& host = "127.0.0.1")
    {
        juce::StreamingSocket socket;
        if (!socket.connect(host, port, 2000))
            return "<no connection>";
        if (!request.empty())
            socket.write(request.data(), static_cast<int>(request.size()));
        return readUntilClosed(socket, timeoutMs);
    }

    static std::string readUntilClosed(juce::StreamingSocket& socket, int timeoutMs)
    {
        std::string received;
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const int ready = socket.waitUntilReady(true, 50);
            if (ready < 0)
                break;
            if (ready == 0)
                continue;
            char buffer[4096];
            const int n = socket.read(buffer, sizeof(buffer), false);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
        }
        return received;
    }

    static std::string get(std::string const& target)
    {
        return "GET " + target + " HTTP/1.1\r\nHost: localhost:4342\r\nAccept: text/html\r\n\r\n";
    }

private:
    struct Address
    {
        std::string host;
        int port = 80;
        std::string target;
    };

    static Address split(std::string const& address)
    {
        Address parts;
        const auto rest = address.substr(address.find("://") + 3);
        const auto slash = rest.find('/');
        const auto hostPort = rest.substr(0, slash);
        parts.target = slash == std::string::npos ? "/" : rest.substr(slash);
        const auto colon = hostPort.find(':');
        parts.host = hostPort.substr(0, colon);
        if (colon != std::string::npos)
            parts.port = std::stoi(hostPort.substr(colon + 1));
        return parts;
    }

    void visit(std::string address)
    {
        for (int hop = 0; hop < 10; ++hop)
        {
            const auto parts = split(address);
            if (parts.port == 4342 && (parts.host == "localhost" || parts.host == "127.0.0.1"))
            {
                if (beforeCallback)
                    beforeCallback(parts.target);
                const auto answer = exchangeRaw(get(parts.target), 10000, 4342, callbackHost);
                const std::lock_guard<std::mutex> guard(lock);
                reply = answer;
                break;
            }

            httplib::Client client(parts.host, parts.port);
            client.set_follow_location(false);
            const auto response = client.Get(parts.target.c_str());
            if (!response || response->status / 100 != 3)
                break;
            address = response->get_header_value("Location");
        }
        ++visits;
    }

    mutable std::mutex lock;
    std::vector<std::string> opened;
    std::string reply;
    std::atomic<int> visits{0};
    std::vector<std::thread> workers;
};

} // namespace stowport::test
