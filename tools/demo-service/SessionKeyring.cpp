/*
 * Builds a private session bus with a gnome-keyring Secret Service on it, for tests that need a
 * desktop secret store. start() launches dbus-daemon and reads its address, then runs the keyring
 * daemon with an unlocking password. It waits until the login keyring file exists and the service
 * owns its bus name. For the Locked state it kills that daemon and starts it again without the
 * password. Every child runs through inEnvironment(), which points it at the private bus and
 * folders.
 */
#include "SessionKeyring.h"

#include <sys/stat.h>

namespace stowport::demo
{

namespace
{
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // Polls the condition every 20 ms until it holds or the millisecond deadline passes.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep(20);
    }
    return true;
}

juce::String readLine(juce::ChildProcess& process)
{
    juce::String line;
    char c = 0;
    // Bytes are read one at a time and reading stops at the newline, so the still-running daemon's
    // output needs no end.
    while (process.readProcessOutput(&c, 1) == 1 && c != '\n')
        line += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(c)));
    return line.trim();
}
} // namespace

SessionKeyring::SessionKeyring() = default;

SessionKeyring::~SessionKeyring()
{
    stop();
}

bool SessionKeyring::start(const juce::File& folder, State state)
{
    // Any earlier bus and service are ended first, so a repeated start leaves no processes behind.
    stop();
    dataFolder = folder.getChildFile("data");
    runtimeFolder = folder.getChildFile("run");
    dataFolder.createDirectory();
    runtimeFolder.createDirectory();
    ::chmod(runtimeFolder.getFullPathName().toRawUTF8(), 0700);

    bus = std::make_unique<juce::ChildProcess>();
    if (!bus->start({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                    juce::ChildProcess::wantStdOut))
        return false;
    address = readLine(*bus);
    if (address.isEmpty())
        return false;

    // The password reaches the service on its standard input, which a child process here cannot be
    // given: the shell that reads it from a file becomes the service itself.
    const auto password = folder.getChildFile("password");
    password.replaceWithText("keyring-password");
    const juce::StringArray unlocking{
        "sh", "-c", "exec gnome-keyring-daemon --foreground --unlock --components=secrets < \"$0\"",
        password.getFullPathName()};

    service = std::make_unique<juce::ChildProcess>();
    if (!service->start(inEnvironment(unlocking), 0))
        return false;

    const auto keyring = dataFolder.getChildFile("keyrings/login.keyring");
    // Both conditions are needed: the keyring file shows it was created with the password, and the
    // bus name shows the service answers requests.
    if (!waitFor([this, &keyring] { return keyring.existsAsFile() && serviceOnBus(); }, 10000))
        return false;

    if (state == State::Locked)
    {
        service->kill();
        service->waitForProcessToFinish(5000);
        // The new daemon can only claim the Secret Service name once the old owner has left the
        // bus.
        if (!waitFor([this] { return !serviceOnBus(); }, 10000))
            return false;

        service = std::make_unique<juce::ChildProcess>();
        if (!service->start(inEnvironment({"gnome-keyring-daemon", "--foreground", "--components=secrets"}),
                            0) ||
            !waitFor([this] { return serviceOnBus(); }, 10000))
            return false;
    }

    return true;
}

void SessionKeyring::stop()
{
    // The service is ended before the bus it is connected to.
    for (auto* process : {service.get(), bus.get()})
        if (process != nullptr && process->isRunning())
        {
            process->kill();
            process->waitForProcessToFinish(5000);
        }

    service.reset();
    bus.reset();
}

bool SessionKeyring::serviceRunning() const
{
    return service != nullptr && service->isRunning();
}

juce::StringArray SessionKeyring::inEnvironment(juce::StringArray command) const
{
    // Each insert goes to the front, so the result reads "env DBUS_SESSION_BUS_ADDRESS=...
    // XDG_DATA_HOME=... XDG_RUNTIME_DIR=... command...".
    command.insert(0, "XDG_RUNTIME_DIR=" + runtimeFolder.getFullPathName());
    command.insert(0, "XDG_DATA_HOME=" + dataFolder.getFullPathName());
    command.insert(0, "DBUS_SESSION_BUS_ADDRESS=" + address);
    command.insert(0, "env");
    return command;
}

bool SessionKeyring::serviceOnBus() const
{
    juce::ChildProcess ask;
    // Asks the bus daemon whether anyone owns the Secret Service name; a failed start or any reply
    // without "boolean true" counts as absent.
    return ask.start(inEnvironment({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.freedesktop.secrets"}),
                     juce::ChildProcess::wantStdOut) &&
           ask.readAllProcessOutput().contains("boolean true");
}

} // namespace stowport::demo
