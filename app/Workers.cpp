/*
 * Runs each job on a std::thread of its own, tracked by a Record that the job, the Workers'
 * running list and its stop callbacks share; a State shared by the Workers and every record holds
 * the open flag, the running list, the count of results waiting for the message thread, and the
 * owner mutex with its alive flag. Results are wrapped so they run only while `ownerAlive` is
 * still true on delivery, and each wrapper counts itself until it is destroyed. `drain` closes
 * `open`, requests stop, waits for a bounded time, clears `ownerAlive` under the exclusive owner
 * lock, and hands records still running to a process-wide list that is never destroyed. Ended
 * threads are joined lazily by `reap`.
 */
#include "app/Workers.h"

#include "app/MessageThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pz::App
{

struct Workers::State
{
    std::mutex lock; // guards everything below except `owner` and `ownerAlive`
    std::condition_variable jobEnded;
    bool open = true;
    // Raised by each WaitingResult on creation and lowered on its destruction, so a result still
    // queued or running keeps `isIdle` false.
    int waitingResults = 0;
    // Ended records stay here until a later `start`, `waitForJobs` or `drain` reaps them.
    std::vector<std::shared_ptr<Record>> running;

    std::shared_mutex owner;            // held shared while a job touches its owner
    std::atomic<bool> ownerAlive{true}; // written with `owner` held exclusively
};

struct Workers::Record
{
    // The record keeps the State alive, so a disowned job can still take its lock and notify
    // `jobEnded` after the Workers is gone.
    explicit Record(std::shared_ptr<State> s) : state(std::move(s)) {}

    void requestStop()
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Only the first request runs the callbacks; they run with `lock` held, which is what lets
        // ~StopCallback wait for one that is running.
        if (stopRequested.exchange(true))
            return;

        for (auto& entry : stopCallbacks)
            entry.second();
        // The flag is set under the same mutex that sleepers check it under, so a sleeper cannot
        // miss this wake-up.
        wake.notify_all();
    }

    const std::shared_ptr<State> state;
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> stopRequested{false};

    std::mutex lock; // guards the stop callbacks; sleepers wait on it
    std::condition_variable wake;
    std::map<int, std::function<void()>> stopCallbacks;
    int nextCallbackId = 1;
};

namespace
{
using RecordPtr = std::shared_ptr<Workers::Record>;

// Set on the job's thread for the length of its body; lets `waitForJobs` skip the calling job and
// lets Job::current answer.
thread_local Workers::Job* currentJob = nullptr;

/** Joins and drops the records whose jobs have ended. */
void reap(std::vector<RecordPtr>& records)
{
    // The caller holds whatever lock guards `records`; `done` is set as one of the thread's last
    // steps, so each join here returns promptly.
    for (auto it = records.begin(); it != records.end();)
    {
        if ((*it)->done.load())
        {
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            it = records.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

/** Jobs that outlived their owner's drain, kept (never destroyed while running) until they end. */
struct Disowned
{
    std::mutex lock;
    std::vector<RecordPtr> records;

    void adopt(std::vector<RecordPtr> more)
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Reaping first keeps the list from growing with jobs that ended since an earlier drain.
        reap(records);
        records.insert(records.end(), more.begin(), more.end());
    }

    void reapAtExit()
    {
        // The jobs were asked to stop long ago; give those about to end a last moment.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        const std::lock_guard<std::mutex> guard(lock);
        // Polls every 10 ms for at most one second; records still running afterwards stay in the
        // list and are never destroyed.
        while (
            std::chrono::steady_clock::now() < deadline &&
            std::any_of(records.begin(), records.end(), [](const RecordPtr& r) { return !r->done.load(); }))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reap(records);
    }
};

// The instance is never deleted; the Reaper is built on the first call, after it, so its
// destructor runs among the static destructors at exit.
Disowned& disowned()
{
    // Never destroyed: a std::thread still running must not be destroyed.
    static auto* instance = new Disowned();

    // Joins at exit whatever has ended by then.
    static const struct Reaper
    {
        ~Reaper() { instance->reapAtExit(); }
    } reaper;

    return *instance;
}

/** Counts a result from its posting until it ran or was dropped. */
struct WaitingResult
{
    explicit WaitingResult(std::shared_ptr<Workers::State> s) : state(std::move(s))
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        ++state->waitingResults;
    }

    ~WaitingResult()
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        --state->waitingResults;
    }

    const std::shared_ptr<Workers::State> state;
};

std::function<void()> deliverWhileOwned(const std::shared_ptr<Workers::State>& state,
                                        std::function<void()> work)
{
    // The WaitingResult is shared by every copy of the closure, so the count drops once, when the
    // last copy goes, whether the work ran or was dropped.
    return [state, waiting = std::make_shared<WaitingResult>(state), work = std::move(work)]
    {
        if (state->ownerAlive.load())
            work();
    };
}

bool postFor(const std::shared_ptr<Workers::State>& state, std::function<void()> work)
{
    // No result is queued once the owner is gone; the caller gets false.
    if (!state->ownerAlive.load())
        return false;

    return MessageThread::post(deliverWhileOwned(state, std::move(work)));
}
} // namespace

// --- Workers ------------------------------------------------------------------------------------

Workers::Workers(int drainTimeout) : state(std::make_shared<State>()), drainTimeoutMs(drainTimeout) {}

Workers::~Workers()
{
    drain();
}

bool Workers::start(std::function<void(Job&)> body)
{
    // Holding the lock while checking `open` and adding the record means no record is added after
    // `drain` has closed `open`.
    const std::lock_guard<std::mutex> guard(state->lock);
    if (!state->open)
        return false;

    reap(state->running);

    auto record = std::make_shared<Record>(state);
    try
    {
        // The thread holds the record, so the record outlives the Workers when the job is
        // disowned.
        record->thread = std::thread(
            [record, body = std::move(body)]() mutable
            {
                {
                    // The inner block destroys the Job before `done` is set.
                    Job job(record);
                    currentJob = &job;
                    try
                    {
                        body(job);
                    }
                    catch (...)
                    {
                        // A job reports its own failures; one that escapes ends only the job.
                        jassertfalse;
                    }
                    currentJob = nullptr;
                    // Without this the body's captures would die with the closure, after `done` is
                    // set, when a drained owner may already be gone.
                    body = nullptr; // what the job holds goes before its end is announced
                }

                {
                    // Set under the state lock that `waitForJobs` checks its predicate under, so
                    // the notify cannot fall between its check and its wait.
                    const std::lock_guard<std::mutex> ended(record->state->lock);
                    record->done = true;
                }
                record->state->jobEnded.notify_all();
            });
    }
    catch (const std::system_error&)
    {
        // The record is dropped and the body never runs.
        return false;
    }

    state->running.push_back(std::move(record));
    return true;
}

bool Workers::post(std::function<void()> work)
{
    return postFor(state, std::move(work));
}

void Workers::call(std::function<void()> work)
{
    if (!state->ownerAlive.load())
        return;

    MessageThread::call(deliverWhileOwned(state, std::move(work)));
}

void Workers::callAfterDelay(int delayMs, std::function<void()> work)
{
    if (state->ownerAlive.load())
        juce::Timer::callAfterDelay(delayMs, deliverWhileOwned(state, std::move(work)));
}

void Workers::stopJobs()
{
    std::vector<RecordPtr> records;
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        // Copied so that stop callbacks run without the state lock held; a job ending meanwhile
        // can still take it to mark itself done.
        records = state->running;
    }

    for (auto& record : records)
        record->requestStop();
}

bool Workers::waitForJobs(int timeoutMs)
{
    const auto* self = currentJob != nullptr ? currentJob->record.get() : nullptr;
    std::unique_lock<std::mutex> guard(state->lock);
    // The predicate compares each record with `self`; the call returns the predicate's value when
    // it ends, so a timeout of 0 checks once.
    const bool ended = state->jobEnded.wait_for(
        guard, std::chrono::milliseconds(timeoutMs),
        [this, self]
        {
            return std::all_of(state->running.begin(), state->running.end(),
                               [self](const RecordPtr& r) { return r->done.load() || r.get() == self; });
        });
    // The calling job's own record is not done, so reap never tries to join the calling thread.
    reap(state->running);
    return ended;
}

void Workers::drain()
{
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        // Only a drain that has already cleared `ownerAlive` makes a later call return here.
        if (!state->open && !state->ownerAlive.load())
            return;
        state->open = false;
    }

    stopJobs();
    // Its answer is not needed: jobs still running after the timeout are disowned below.
    waitForJobs(drainTimeoutMs);

    {
        // Waits for jobs that are touching their owner right now; none can start to afterwards.
        const std::unique_lock<std::shared_mutex> owner(state->owner);
        // The exclusive lock waits until every held OwnerLock is released; `lockOwner` checks this
        // flag after taking its shared lock, so no job holds the owner afterwards.
        state->ownerAlive = false;
    }

    std::vector<RecordPtr> stillRunning;
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        reap(state->running);
        stillRunning.swap(state->running);
    }

    // Disowned keeps the records, and so their threads, alive; destroying a joinable std::thread
    // would call std::terminate.
    if (!stillRunning.empty())
        disowned().adopt(std::move(stillRunning));
}

bool Workers::isIdle() const
{
    const std::lock_guard<std::mutex> guard(state->lock);
    return state->waitingResults == 0 && std::all_of(state->running.begin(), state->running.end(),
                                                     [](const RecordPtr& r) { return r->done.load(); });
}

// --- Job ----------------------------------------------------------------------------------------

Workers::Job::Job(std::shared_ptr<Record> owningRecord) : record(std::move(owningRecord)) {}

bool Workers::Job::shouldStop() const
{
    return record->stopRequested.load();
}

bool Workers::Job::sleep(int ms) const
{
    std::unique_lock<std::mutex> guard(record->lock);
    // Negative times become 0; the predicate keeps spurious wake-ups from ending the sleep early,
    // and a stop requested before the call ends it at once.
    record->wake.wait_for(guard, std::chrono::milliseconds(juce::jmax(0, ms)),
                          [this] { return record->stopRequested.load(); });
    return !record->stopRequested.load();
}

bool Workers::Job::post(std::function<void()> work) const
{
    return postFor(record->state, std::move(work));
}

Workers::OwnerLock Workers::Job::lockOwner() const
{
    OwnerLock held;
    // `ownerAlive` changes only under the exclusive lock, so the value seen while the shared lock
    // is held stays true until it is released.
    held.lock = std::shared_lock<std::shared_mutex>(record->state->owner);
    if (!record->state->ownerAlive.load())
        held.lock.unlock();
    return held;
}

Workers::StopCallback Workers::Job::onStop(std::function<void()> cancel)
{
    StopCallback callback;
    {
        const std::lock_guard<std::mutex> guard(record->lock);
        // Checked under the lock `requestStop` sets the flag and runs the callbacks under, so a
        // callback registered here is called by that request if one comes.
        if (!record->stopRequested.load())
        {
            callback.record = record;
            callback.id = record->nextCallbackId++;
            record->stopCallbacks.emplace(callback.id, std::move(cancel));
            return callback;
        }
    }

    // Runs on the job's own thread, outside the lock; the returned StopCallback is empty.
    cancel(); // asked to stop already
    return callback;
}

Workers::Job* Workers::Job::current()
{
    return currentJob;
}

Workers::StopCallback::~StopCallback()
{
    // Empty for a default-built object or one made by `onStop` after the stop request.
    if (record == nullptr)
        return;

    // Waits for the callback if it is running right now.
    const std::lock_guard<std::mutex> guard(record->lock);
    record->stopCallbacks.erase(id);
}

} // namespace pz::App
