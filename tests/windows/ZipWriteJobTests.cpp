// The zip job: archives read back with the framework's reader, failures reported as failures, and
// a progress that reaches its end only once the archive file is complete.

#include "harness/TestHarness.h"
#include "platform/windows/ZipWriteJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <thread>
#include <vector>

using pz::Utils::ZipWriteJob;
using stowport::test::testHome;

namespace
{

/** Records every call; `onFinished` can look at the archive at the moment it is reported. */
class RecordingListener : public ZipWriteJob::Listener
{
public:
    void progress(juce::File target, double fraction) override
    {
        EXPECT_EQ(target, expectedTarget);
        calls.push_back("progress");
        fractions.push_back(fraction);
    }

    void finished(juce::File target, bool success) override
    {
        EXPECT_EQ(target, expectedTarget);
        calls.push_back(success ? "finished ok" : "finished failed");
        if (onFinished)
            onFinished();
    }

    juce::File expectedTarget;
    std::vector<juce::String> calls;
    std::vector<double> fractions;
    std::function<void()> onFinished;
};

/** Bytes that do not compress, so that sizes on disk are known. */
juce::MemoryBlock noise(size_t size, int seed)
{
    juce::MemoryBlock data(size);
    juce::Random random(seed);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(random.nextInt(256));
    return data;
}

class ZipWriteJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sources = testHome().getChildFile("sources");
        sources.createDirectory();
        target = testHome().getChildFile("out/archive.zip");
        target.getParentDirectory().createDirectory();
        listener.expectedTarget = target;
    }

    juce::File addSource(const juce::String& name, const juce::MemoryBlock& data)
    {
        auto file = sources.getChildFile(name);
        file.create(); // an empty file too
        if (data.getSize() > 0)
            file.replaceWithData(data.getData(), data.getSize());
        return file;
    }

    /** The archive's entries by name, with their contents; empty when it cannot be read. */
    static std::map<juce::String, juce::MemoryBlock> readBack(const juce::File& archive)
    {
        std::map<juce::String, juce::MemoryBlock> entries;
        juce::ZipFile zip(archive);
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry(i);
            std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
            if (entry == nullptr || in == nullptr)
                return {};
            juce::MemoryBlock data;
            in->readIntoMemoryBlock(data);
            entries[entry->filename] = data;
        }
        return entries;
    }

    juce::File sources;
    juce::File target;
    RecordingListener listener;
};

TEST_F(ZipWriteJobTest, AFewFilesAreWrittenAndReadBack)
{
    const auto small = juce::MemoryBlock("hello, archive", 14);
    const auto large = noise(3 * 1024 * 1024, 7);
    const auto empty = juce::MemoryBlock();

    auto builder = std::make_shared<juce::ZipFile::Builder>();
    builder->addFile(addSource("small.txt", small), 9, "small.txt");
    builder->addFile(addSource("large.bin", large), 0, "data/large.bin");
    builder->addFile(addSource("empty.txt", empty), 9, "empty.txt");

    // An earlier file at the target goes first: what is left is the new archive alone.
    target.replaceWithData(noise(5 * 1024 * 1024, 3).getData(), 5 * 1024 * 1024);

    std::map<juce::String, juce::MemoryBlock> atFinish;
    listener.onFinished = [&] { atFinish = readBack(target); };

    ZipWriteJob job{builder, target, &listener};
    job.run();

    ASSERT_GE(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls.front(), "progress");
    EXPECT_EQ(listener.fractions.front(), 0.0);
    EXPECT_EQ(listener.calls.back(), "finished ok");
    EXPECT_EQ(std::count(listener.calls.begin(), listener.calls.end(), "finished ok"), 1);
    for (const auto fraction : listener.fractions)
        EXPECT_LT(fraction, 1.0);

    // Complete when it was reported, and still the same afterwards.
    ASSERT_EQ(atFinish.size(), 3u);
    EXPECT_EQ(atFinish.at("small.txt"), small);
    EXPECT_EQ(atFinish.at("data/large.bin"), large);
    EXPECT_EQ(atFinish.at("empty.txt").getSize(), 0u);
    EXPECT_EQ(readBack(target).size(), 3u);
    EXPECT_LT(target.getSize(), juce::int64(5 * 1024 * 1024));
}

TEST_F(ZipWriteJobTest, ProgressIsReportedWhileALongArchiveIsWritten)
{
    // An entry that arrives slowly keeps the worker busy for more than one reporting interval.
    class SlowStream : public juce::InputStream
    {
    public:
        juce::int64 getTotalLength() override { return total; }
        bool isExhausted() override { return position >= total; }
        juce::int64 getPosition() override { return position; }
        bool setPosition(juce::int64 p) override
        {
            position = p;
            return true;
        }
        int read(void* dest, int bytes) override
        {
            juce::Thread::sleep(60);
            const auto n = static_cast<int>(std::min<juce::int64>(bytes, total - position));
            std::memset(dest, 'z', static_cast<size_t>(n));
            position += n;
            return n;
        }

    private:
        juce::int64 position = 0;
        const juce::int64 total = 4096 * 12;
    };

    auto builder = std::make_shared<juce::ZipFile::Builder>();
    builder->addFile(addSource("first.txt", juce::MemoryBlock("first", 5)), 9, "first.txt");
    builder->addEntry(new SlowStream(), 0, "slow.bin", juce::Time::getCurrentTime());

    ZipWriteJob job{builder, target, &listener};
    job.run();

    EXPECT_GE(listener.fractions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(listener.fractions.begin(), listener.fractions.end()));
    EXPECT_GT(listener.fractions.back(), 0.0);
    EXPECT_LT(listener.fractions.back(), 1.0);
    EXPECT_EQ(listener.calls.back(), "finished ok");
    EXPECT_EQ(readBack(target).at("slow.bin").getSize(), 4096u * 12u);
}

TEST_F(ZipWriteJobTest, ADestinationThatCannotBeOpenedIsAFailure)
{
    target = testHome().getChildFile("missing-folder/archive.zip");
    listener.expectedTarget = target;

    auto builder = std::make_shared<juce::ZipFile::Builder>();
    builder->addFile(addSource("a.txt", juce::MemoryBlock("a", 1)), 9, "a.txt");

    ZipWriteJob job{builder, target, &listener};
    job.run();

    ASSERT_FALSE(listener.calls.empty());
    EXPECT_EQ(listener.calls.front(), "progress");
    EXPECT_EQ(listener.calls.back(), "finished failed");
    EXPECT_FALSE(target.exists());
}

TEST_F(ZipWriteJobTest, AWriteThatFailsIsAFailure)
{
    // The file system refuses to let a file of this process grow past 64 KiB; the write that
    // crosses it fails instead of ending the process.
    struct FileSizeLimit
    {
        explicit FileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &saved);
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = saved;
            limit.rlim_cur = bytes;
            active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        }
        rlimit saved{};
        void (*previousHandler)(int) = nullptr;
        bool active = false;
    };

    auto builder = std::make_shared<juce::ZipFile::Builder>();
    builder->addFile(addSource("big.bin", noise(1024 * 1024, 11)), 0, "big.bin");

    {
        const FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active);

        ZipWriteJob job{builder, target, &listener};
        job.run();
    }

    EXPECT_EQ(listener.calls.back(), "finished failed");
}

TEST_F(ZipWriteJobTest, AnUnreadableSourceIsAFailure)
{
    auto builder = std::make_shared<juce::ZipFile::Builder>();
    builder->addFile(sources.getChildFile("not-there.txt"), 9, "not-there.txt");

    ZipWriteJob job{builder, target, &listener};
    job.run();

    EXPECT_EQ(listener.calls.back(), "finished failed");
}

TEST_F(ZipWriteJobTest, TheProgressReachesOneOnlyOnceTheArchiveIsComplete)
{
    // Many entries make a long directory at the end of the archive, written after the last entry.
    auto builder = std::make_shared<juce::ZipFile::Builder>();
    constexpr int count = 400;
    for (int i = 0; i < count; ++i)
        builder->addEntry(new juce::MemoryInputStream(noise(2048, i), true), 0,
                          "folder-with-a-long-name/entry-" + juce::String(i).paddedLeft('0', 4) + ".bin",
                          juce::Time::getCurrentTime());

    ZipWriteJob::ThreadArgs args{builder, target, std::make_shared<std::atomic<bool>>(true),
                                 std::make_shared<std::atomic<double>>(0.0)};
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            ZipWriteJob::writeArchive(args);
            done = true;
        });

    // Watch as closely as possible: the moment the value reads 1.0, the archive must be whole.
    bool sawEnd = false;
    while (!sawEnd)
    {
        const bool workerDone = done.load(); // read first: the worker stores 1.0 before it is done
        const auto value = args.progress->load();
        EXPECT_LE(value, 1.0);
        if (value >= 1.0)
        {
            sawEnd = true;
            EXPECT_TRUE(args.success->load());
            EXPECT_EQ(readBack(target).size(), static_cast<size_t>(count));
        }
        else if (workerDone)
        {
            ADD_FAILURE() << "the worker ended without storing 1.0";
            break;
        }
    }

    worker.join();
    EXPECT_TRUE(sawEnd);
}

} // namespace
