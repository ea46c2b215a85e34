#include "platform/windows/ZipWriteJob.h"

#include "app/Workers.h"

#include <algorithm>
#include <cmath>

namespace pz::Utils
{

namespace
{
constexpr int progressIntervalMs = 250;
constexpr int outputBufferSize = 16384;

/** Passes everything on to the file, and on each write publishes the fraction the zip writer has
    reached. The writer stores its fraction on this same thread, so reading it here needs no lock;
    the writer's own final 1.0 comes after its last write and is never published, as the file is
    not closed by then. */
class ProgressPublishingStream : public juce::OutputStream
{
public:
    ProgressPublishingStream(juce::OutputStream& destination, std::atomic<double>& published)
        : out(destination), shared(published)
    {
    }

    void flush() override { out.flush(); }
    bool setPosition(juce::int64 position) override { return out.setPosition(position); }
    juce::int64 getPosition() override { return out.getPosition(); }

    bool write(const void* data, size_t numBytes) override
    {
        shared.store(std::min(writerProgress, std::nextafter(1.0, 0.0)));
        const bool written = out.write(data, numBytes);
        failed = failed || !written;
        return written;
    }

    double writerProgress = 0.0;
    bool failed = false;

private:
    juce::OutputStream& out;
    std::atomic<double>& shared;
};
} // namespace

void ZipWriteJob::run()
{
    target.deleteFile();

    ThreadArgs args{builder, target, std::make_shared<std::atomic<bool>>(true),
                    std::make_shared<std::atomic<double>>(0.0)};
    if (listener != nullptr)
        listener->progress(target, 0.0);

    const auto ended = std::make_shared<juce::WaitableEvent>(true);
    bool started = false;
    {
        pz::App::Workers worker;
        started = worker.start(
            [args, ended](pz::App::Workers::Job&) mutable
            {
                writeArchive(args);
                ended->signal();
            });

        while (started && !ended->wait(0))
        {
            if (listener != nullptr)
                listener->progress(target, args.progress->load());
            ended->wait(progressIntervalMs);
        }
    }

    if (listener != nullptr)
        listener->finished(target, started && args.success->load());
}

void ZipWriteJob::writeArchive(ThreadArgs& args)
{
    bool ok = false;
    juce::int64 written = -1;

    if (args.builder != nullptr)
    {
        juce::FileOutputStream out(args.target, outputBufferSize);

        // An earlier file that could not be removed is overwritten, never appended to.
        if (out.openedOk() && out.setPosition(0) && out.truncate().wasOk())
        {
            ProgressPublishingStream stream(out, *args.progress);
            ok = args.builder->writeToStream(stream, &stream.writerProgress);
            out.flush();
            ok = ok && !stream.failed && out.getStatus().wasOk();
            written = out.getPosition();
        }
    } // the file is closed here

    // What reached the disk is the whole archive.
    ok = ok && args.target.getSize() == written;

    args.success->exchange(ok);
    args.progress->store(1.0);
}

} // namespace pz::Utils
