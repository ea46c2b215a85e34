/*
 * Keeps the refresh token in the Secret Service when it can, and otherwise in the settings file.
 * The message thread loads and stores the token. A store writes the newest token and a new
 * generation into the shared Pending record under its mutex, and at most one worker job loops
 * until it has tried the newest generation. Each attempt's outcome is posted back to settle, which
 * removes or writes the settings copy. finish ends this at shutdown and settles the newest token
 * directly; after that, every store goes to the settings file.
 */
#include "tnapi/SecretStore.h"

#include "tnapi/SecretService.h"

#include <mutex>

#include <sys/stat.h>

namespace pz::TNAPI
{

/** The token the secret store should hold, and how far the store's job has come with it. */
struct SecretStore::Pending
{
    // Example of the counters: two quick stores make generation 2. The job tries generation 1,
    // then sees 2 and tries it, and stops once attempted equals generation.
    std::mutex lock;
    std::string wanted;
    std::uint64_t generation = 0; // of `wanted`; every store counts one up
    std::uint64_t attempted = 0;  // the latest generation the job has tried
    std::uint64_t confirmed = 0;  // the latest generation the secret store took
    bool running = false;         // a job is storing
};

namespace
{
// How long shutdown waits for a store under way before it stops it.
constexpr int finishGraceMs = 1000;

void logWhere(juce::String const& text)
{
    juce::Logger::writeToLog("Sign-in: " + text);
}
} // namespace

SecretStore::SecretStore(juce::PropertiesFile& settingsFile, Backend backend, int secretServiceTimeoutMs)
    : settings(settingsFile), profile(settingsFile.getFile().getFullPathName()),
      timeoutMs(secretServiceTimeoutMs), pending(std::make_shared<Pending>())
{
    // Decided once at construction: with no session bus, everything goes to the settings file.
    trySecretService = backend == Backend::SecretServiceIfReachable && SecretService::sessionBusPresent();
}

SecretStore::~SecretStore()
{
    finish();
}

SecretStore::Loaded SecretStore::loadRefreshToken(std::function<void(std::string const&)> deliver)
{
    // A manual-reset event, so every waiter, even one that starts waiting after the signal,
    // passes.
    auto loaded = std::make_shared<juce::WaitableEvent>(true);
    const auto inSettings = settings.getValue(settingsKey).toStdString();

    // A token in the settings file wins, and the secret store is asked only when the file holds
    // none.
    if (!trySecretService || finished || !inSettings.empty())
    {
        inSecretService = false;
        deliver(inSettings);
        loaded->signal();
        logWhere(inSettings.empty() ? "no refresh token is stored"
                                    : "the refresh token is kept in the settings file");

        // Left there while no secret store took it: it moves over now, in the background.
        if (trySecretService && !finished && !inSettings.empty())
            storeRefreshToken(inSettings);
        return loaded;
    }

    // The SecretService is captured by value, so the job needs nothing from `this` for the lookup
    // itself.
    const SecretService service(profile, timeoutMs);
    const bool started = workers.start(
        [this, service, deliver, loaded](pz::App::Workers::Job& job)
        {
            // deliver is called here, on the worker thread, and may be called before the message
            // thread sees the outcome.
            const auto found = service.lookUp();
            deliver(found.value_or(std::string()));
            loaded->signal();

            // inSecretService is set through a post, so that only the message thread writes it.
            job.post(
                [this, answered = found.has_value(), stored = found.has_value() && !found->empty()]
                {
                    inSecretService = answered;
                    logWhere(!answered
                                 ? "the desktop's secret store gave no answer; no refresh token was read"
                             : stored ? "the refresh token is kept in the desktop's secret store"
                                      : "no refresh token is stored");
                });
        });

    // If the job could not start, an empty token is delivered and the event is signalled, so a
    // waiter on Loaded never hangs.
    if (!started)
    {
        deliver({});
        loaded->signal();
    }
    return loaded;
}

void SecretStore::storeRefreshToken(std::string const& token)
{
    // After finish, or when no secret store is tried, storing happens at once on the message
    // thread.
    if (!trySecretService || finished)
    {
        writeToSettings(token);
        inSecretService = false;
        logWhere(token.empty() ? "the refresh token is removed"
                               : "the refresh token is kept in the settings file");
        return;
    }

    {
        const std::lock_guard<std::mutex> guard(pending->lock);
        pending->wanted = token;
        ++pending->generation;
        // The running job reads `wanted` once it sees the new generation, so no second job is
        // started.
        if (pending->running)
            return; // the running job takes the newest token next
        pending->running = true;
    }

    // Called outside the lock, since starting a job needs none of Pending.
    startStoring();
}

void SecretStore::startStoring()
{
    const SecretService service(profile, timeoutMs);
    const bool started = workers.start(
        [this, service, shared = pending](pz::App::Workers::Job& job)
        {
            for (;;)
            {
                std::string token;
                std::uint64_t generation = 0;
                {
                    const std::lock_guard<std::mutex> guard(shared->lock);
                    // When attempted equals generation the newest token has been tried. running is
                    // cleared under the same lock that storeRefreshToken checks, so a store
                    // arriving at that moment starts a new job instead of being lost.
                    if (shared->attempted == shared->generation)
                    {
                        shared->running = false;
                        return;
                    }
                    token = shared->wanted;
                    generation = shared->generation;
                }

                // Once the job is asked to stop nothing is tried, and `taken` stays false, so
                // settle puts the token into the settings file.
                const bool taken =
                    !job.shouldStop() && (token.empty() ? service.clear() : service.store(token));
                {
                    const std::lock_guard<std::mutex> guard(shared->lock);
                    shared->attempted = generation;
                    if (taken)
                        shared->confirmed = generation;
                }

                // Each attempt is settled on the message thread, where the settings file may be
                // touched.
                job.post([this, token, taken] { settle(token, taken); });
            }
        });

    // If the job could not start, every generation counts as attempted and the newest token goes
    // straight to the settings file.
    if (!started)
    {
        std::string token;
        {
            const std::lock_guard<std::mutex> guard(pending->lock);
            pending->running = false;
            pending->attempted = pending->generation;
            token = pending->wanted;
        }
        writeToSettings(token);
        inSecretService = false;
    }
}

void SecretStore::settle(std::string const& token, bool inSecretStore)
{
    inSecretService = inSecretStore;
    if (inSecretStore)
    {
        // A copy left in the settings file would outlive the one in the secret store.
        if (settings.containsKey(settingsKey))
        {
            // The key is removed and the file saved only when the key is present, which avoids a
            // needless write.
            settings.removeValue(settingsKey);
            saveSettings();
        }
        logWhere(token.empty() ? "the refresh token is removed"
                               : "the refresh token is kept in the desktop's secret store");
        return;
    }

    // Falls back to the settings file; an empty token removes the key there.
    writeToSettings(token);
    logWhere(token.empty() ? "the refresh token is removed"
                           : "the refresh token is kept in the settings file (the desktop's secret store "
                             "did not take it)");
}

bool SecretStore::isIdle() const
{
    {
        // A job that is still looping counts as busy even before the workers report on it.
        const std::lock_guard<std::mutex> guard(pending->lock);
        if (pending->running)
            return false;
    }
    return workers.isIdle();
}

void SecretStore::finish()
{
    // Runs once: the destructor calls it again, and that second call does nothing.
    if (finished)
        return;
    finished = true;

    bool storing = false;
    {
        const std::lock_guard<std::mutex> guard(pending->lock);
        storing = pending->running;
    }
    // A store under way gets at most finishGraceMs (1000 ms) to end before drain stops it.
    if (storing)
        workers.waitForJobs(finishGraceMs);
    workers.drain(); // outcomes still on their way to the message thread are dropped: settled here

    std::string token;
    bool anyStore = false, confirmed = false;
    {
        const std::lock_guard<std::mutex> guard(pending->lock);
        // Generation 0 means no store was ever requested, so the settings file is left as it is.
        anyStore = pending->generation > 0;
        // Only the newest generation counts. If generation 3 was confirmed but 4 is wanted, the
        // wanted token is written to the settings file.
        confirmed = pending->confirmed == pending->generation;
        token = pending->wanted;
    }

    if (anyStore)
        settle(token, confirmed);
}

void SecretStore::writeToSettings(std::string const& token)
{
    if (token.empty())
        settings.removeValue(settingsKey);
    else
        settings.setValue(settingsKey, juce::String(token));

    saveSettings();
}

juce::Result SecretStore::saveSettings()
{
    if (!settings.saveIfNeeded())
        return juce::Result::fail("The settings file could not be written");

    const auto file = settings.getFile();
    // After each save the file is made owner read and write only (0600). When the save left no
    // file, there is nothing to change.
    if (file.existsAsFile() && ::chmod(file.getFullPathName().toRawUTF8(), 0600) != 0)
        return juce::Result::fail("The settings file could not be made private");

    return juce::Result::ok();
}

} // namespace pz::TNAPI
