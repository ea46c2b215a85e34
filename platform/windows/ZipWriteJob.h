#pragma once

#include "app/JuceIncludes.h"

#include <atomic>
#include <memory>

namespace pz::Utils
{

/** Writes a zip archive to a file on a worker thread of its own while it reports progress to a
    listener on the calling thread. `finished` comes only once the archive file is flushed and
    closed, with the real outcome of the write. */
struct ZipWriteJob
{
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void finished(juce::File target, bool success) = 0;
        /** A fraction below 1.0 while the archive is being written. */
        virtual void progress(juce::File target, double fraction) = 0;
    };

    /** What the worker is given. Both values are shared with the thread that reports, which may be
        gone before the worker's last store. */
    struct ThreadArgs
    {
        std::shared_ptr<juce::ZipFile::Builder> builder;
        juce::File target;
        std::shared_ptr<std::atomic<bool>> success;
        std::shared_ptr<std::atomic<double>> progress;
    };

    /** Replaces the target with the archive: reports progress 0.0 first, then the current fraction
        every 250 ms while the worker writes, and `finished` last. Blocks the calling thread until
        the worker has ended. */
    void run();

    /** The worker's body: writes the archive, flushes and closes the file, stores the outcome in
        the success flag and then 1.0 in the progress value. */
    static void writeArchive(ThreadArgs& args);

    std::shared_ptr<juce::ZipFile::Builder> builder;
    juce::File target;
    Listener* listener = nullptr; // not owned
};

} // namespace pz::Utils
