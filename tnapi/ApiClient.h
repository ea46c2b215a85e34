#pragma once

// Skeleton of the web API client: only what start-up and shutdown use so far. The client itself
// (tokens, requests, downloads) replaces this.

#include "app/JuceIncludes.h"
#include "tnapi/ITNAPIProgressListener.h"

#include <string>

namespace pz::TNAPI
{

class ApiClient
{
public:
    class ITNAPILoginStateListener
    {
    public:
        virtual ~ITNAPILoginStateListener() = default;
        virtual void DoUserLogin(int) = 0;
        virtual void OnUserLogin(std::string const& userName, std::string const& password,
                                 std::string const& userId) = 0;
        virtual void OnAcquireRefreshToken(std::string const&) = 0;
        virtual void OnAcquireAccessToken(std::string const&) = 0;
        virtual void OnSignOut() = 0;
        virtual void OnUserAttemptedAuthorization(int result, int loginRequest) = 0;
        virtual void OnUserProfileAcquired(std::string const&) {}
    };

    /** Held by whoever wants a transfer; the first live scope begins it, the last one ends it. */
    class AutoBroadcastXferScope
    {
    public:
        AutoBroadcastXferScope(XferType t, XferDirection d, juce::Uuid uuid) : type(t), direction(d), id(uuid) {}
        XferType type;
        XferDirection direction;
        juce::Uuid id;
    };

    static ApiClient& instance();

    void InitInstance() {}
    void AddLoginStateListener(ITNAPILoginStateListener* l) { loginStateListeners.add(l); }
    void RemoveLoginStateListener(ITNAPILoginStateListener* l) { loginStateListeners.remove(l); }
    void AddProgressListener(ITNAPIProgressListener* l) { progressListeners.add(l); }
    void RemoveProgressListener(ITNAPIProgressListener* l) { progressListeners.remove(l); }

    void SetRefreshToken(std::string const& token) { refreshToken = token; }
    void SetUserName(std::string const& name) { userName = name; }
    void SetUserId(std::string const& id) { userId = id; }

    bool IsXferActive(bool, juce::Uuid const&) const { return false; }

    /** Simulated network latency for every request; a delay of 0 does nothing. */
    static void SIMULATE_CONNECTION_DELAY(char const*, int ms)
    {
        if (ms > 0)
            juce::Thread::sleep(ms);
    }

    int tokenTimeoutMs = 5000;
    int requestTimeoutMs = 30000;
    int simulatedDelayMs = 0;

    std::string refreshToken, userName, userId;

private:
    juce::ListenerList<ITNAPILoginStateListener, juce::Array<ITNAPILoginStateListener*, juce::CriticalSection>>
        loginStateListeners;
    juce::ListenerList<ITNAPIProgressListener, juce::Array<ITNAPIProgressListener*, juce::CriticalSection>>
        progressListeners;
};

} // namespace pz::TNAPI
