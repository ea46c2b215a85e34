#pragma once

// The desktop's secret store as the tests and benchmarks need it: a session bus of its own with a
// Secret Service (gnome-keyring) on it, whose default keyring is unlocked or locked.

#include "app/JuceIncludes.h"

#include <memory>

namespace stowport::demo
{

/** A private session bus with gnome-keyring's Secret Service on it. Unlocked: the default keyring
    is open, as after a desktop login. Locked: the keyring exists (created with a password) and
    the service was started again without the password, as on a desktop whose login did not unlock
    it; nothing is stored in it until someone types the password into a prompt.

    The processes are the object's own, ended by their ids when it goes. Programs use the bus
    through the environment: `busAddress` as their DBUS_SESSION_BUS_ADDRESS. */
class SessionKeyring
{
public:
    enum class State
    {
        Unlocked,
        Locked
    };

    SessionKeyring();
    ~SessionKeyring();

    /** Starts the bus and the service, keeping their files in `folder`; false when either could not
        be started or the service did not come up within ten seconds. */
    bool start(const juce::File& folder, State state);

    /** Ends the service and the bus. */
    void stop();

    juce::String busAddress() const { return address; }

    /** True while the Secret Service process runs. */
    bool serviceRunning() const;

private:
    juce::StringArray inEnvironment(juce::StringArray command) const;
    bool serviceOnBus() const;

    juce::File dataFolder, runtimeFolder;
    juce::String address;
    std::unique_ptr<juce::ChildProcess> bus, service;

    JUCE_DECLARE_NON_COPYABLE(SessionKeyring)
};

} // namespace stowport::demo
