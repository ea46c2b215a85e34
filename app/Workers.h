#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <memory>
#include <shared_mutex>

namespace pz::App
{

/** The background work of one owner: the application or one of its services.

    `start` runs a job on a thread of its own and hands it a `Job`, the job's liveness token.
    Through it the job learns that it should stop, sleeps no longer than until then, posts results
    to the message thread (they run only while the owner still takes them) and locks its owner for
    the moments it touches the owner's own state.

    `drain`, which the destructor calls too, ends the owner's part: no job starts any more, the
    running ones are asked to stop and are waited for, for a bounded time. Nothing is killed. A job
    that is still running then is disowned: it finishes on its own, but it can no longer post or
    lock its owner, and its thread is joined once it has ended.
*/
class Workers
{
public:
    class Job;
    class OwnerLock;
    class StopCallback;

    explicit Workers(int drainTimeoutMs = defaultDrainTimeoutMs);
    ~Workers();

    /** Runs `body` on a thread of its own. False when the owner has been drained or no thread can
        be had. Any thread, jobs included. */
    bool start(std::function<void(Job&)> body);

    /** Runs `work` on the message thread later, if the owner still takes results then. Any thread. */
    bool post(std::function<void()> work);

    /** Runs `work` at once when called on the message thread, otherwise posts it; either way only
        while the owner takes results. */
    void call(std::function<void()> work);

    /** Runs `work` on the message thread after `delayMs`, if the owner still takes results then.
        Message thread. */
    void callAfterDelay(int delayMs, std::function<void()> work);

    /** Asks every running job to stop; they keep their owner. Any thread. */
    void stopJobs();

    /** Waits until no job runs (a job calling this does not count itself); false when the time ran
        out first. */
    bool waitForJobs(int timeoutMs);

    /** Takes no more jobs, stops the running ones and waits for them for the bounded time, then
        disowns whatever still runs and drops the results still waiting for the message thread.
        Call it from the owner's shutdown; later calls do nothing. */
    void drain();

    /** True when no job runs and no result waits for the message thread. */
    bool isIdle() const;

    static constexpr int defaultDrainTimeoutMs = 2000;

    // The facility's own bookkeeping, shared with its jobs (defined in the source file).
    struct State;
    struct Record;

private:
    std::shared_ptr<State> state;
    const int drainTimeoutMs;

    JUCE_DECLARE_NON_COPYABLE(Workers)
};

/** Holds a job's owner alive while it is held; false when the owner is gone. Keep it for short
    moments only, and never while waiting for the message thread or for another thread that may
    want the owner too. */
class Workers::OwnerLock
{
public:
    OwnerLock() = default;
    explicit operator bool() const { return lock.owns_lock(); }

private:
    friend class Workers;
    std::shared_lock<std::shared_mutex> lock;
};

/** Keeps a stop callback registered for as long as it lives (see Job::onStop). */
class Workers::StopCallback
{
public:
    StopCallback() = default;
    StopCallback(StopCallback&&) noexcept = default;
    StopCallback& operator=(StopCallback&&) = delete;
    ~StopCallback();

private:
    friend class Workers;
    std::shared_ptr<Record> record;
    int id = 0;
};

/** What a running job is handed; valid until its body returns. */
class Workers::Job
{
public:
    /** True once the owner asked its jobs to stop. */
    bool shouldStop() const;

    /** Sleeps for `ms`, or less when asked to stop meanwhile; false when asked to stop. */
    bool sleep(int ms) const;

    /** As Workers::post, for this job's owner. */
    bool post(std::function<void()> work) const;

    /** The owner, held alive while the returned lock lives; an empty lock once it is gone. */
    OwnerLock lockOwner() const;

    /** Has `cancel` called (on the thread that asks the job to stop) when the job is asked to stop
        while the returned object lives, e.g. to close a socket a blocking call waits on. Once the
        returned object is gone, `cancel` is neither running nor called again. */
    [[nodiscard]] StopCallback onStop(std::function<void()> cancel);

    /** The job running on the calling thread, or null on any other thread. */
    static Job* current();

private:
    friend class Workers;
    explicit Job(std::shared_ptr<Record> owningRecord);

    std::shared_ptr<Record> record;

    JUCE_DECLARE_NON_COPYABLE(Job)
};

} // namespace pz::App
