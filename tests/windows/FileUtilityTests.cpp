// The warning boxes and the hidden-file marker.

#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "platform/windows/WindowsFileAttributes.h"
#include "platform/windows/WindowsMessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using pz::App::MessagePresenter;
using stowport::test::pumpUntil;

namespace
{

/** Keeps each box open until the test closes it. */
class HeldPresenter : public MessagePresenter
{
public:
    // Installs this object with MessagePresenter::set for its lifetime. The destructor sets
    // nullptr again, so later tests never reach a destroyed presenter.
    HeldPresenter() { MessagePresenter::set(this); }
    ~HeldPresenter() override { MessagePresenter::set(nullptr); }

    bool askYesNo(const Message&) override { return false; }
    // Records the message and keeps onClosed without calling it. Each box therefore stays open
    // until the test calls the matching entry in closers.
    void showNotice(const Message& message, std::function<void()> onClosed) override
    {
        shown.push_back(message);
        closers.push_back(std::move(onClosed));
    }

    std::vector<Message> shown;
    std::vector<std::function<void()>> closers;
};

TEST(MessageBoxes, TitlesIconAndText)
{
    stowport::test::ScriptedPresenter presenter;
    const juce::String assertion("index < size");
    const juce::String error("The archive could not be written.");

    // Both overloads return 0, with and without an owner argument.
    EXPECT_EQ(pz::Utils::ShowAssertionFailedBox(&assertion), 0);
    EXPECT_EQ(pz::Utils::ShowErrorBox(&error), 0);
    int owner = 0;
    // The owner is only the address of a local int. The loop below expects parent to be null for
    // all four boxes, so this address never becomes the box's parent.
    EXPECT_EQ(pz::Utils::ShowAssertionFailedBox(&owner, &assertion), 0);
    EXPECT_EQ(pz::Utils::ShowErrorBox(&owner, &error), 0);

    ASSERT_EQ(presenter.shown.size(), 4u);
    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"Assertion failed", assertion}, {"ERROR", error}, {"Assertion failed", assertion}, {"ERROR", error}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // All four boxes use the warning icon. Only the title tells an assertion box ("Assertion
        // failed") from an error box ("ERROR").
        EXPECT_EQ(presenter.shown[i].icon, MessagePresenter::Icon::Warning);
        EXPECT_EQ(presenter.shown[i].title, expected[i].first);
        EXPECT_EQ(presenter.shown[i].text, expected[i].second);
        EXPECT_EQ(presenter.shown[i].parent, nullptr);
    }
}

TEST(MessageBoxes, ANullMessageShowsNothing)
{
    stowport::test::ScriptedPresenter presenter;
    // A null message pointer still returns 0 and shows no box, in the overload without an owner
    // and in the one with a null owner.
    EXPECT_EQ(pz::Utils::ShowAssertionFailedBox(nullptr), 0);
    EXPECT_EQ(pz::Utils::ShowErrorBox(nullptr, nullptr), 0);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST(MessageBoxes, TheCallingThreadWaitsUntilTheBoxIsClosed)
{
    HeldPresenter presenter;
    const juce::String error("Disk full");
    std::atomic<bool> returned{false};

    // From a worker: the box is shown on the message thread, the worker waits for it.
    std::thread worker(
        [&]
        {
            pz::Utils::ShowErrorBox(&error);
            returned = true;
        });

    // The box is shown on the message thread, so this thread must pump messages for it to appear
    // at all.
    ASSERT_TRUE(pumpUntil([&] { return presenter.shown.size() == 1; }));
    // Pumping a further 200 ms before checking returned shows that the worker is blocked, not
    // merely slow.
    stowport::test::pumpFor(200);
    EXPECT_FALSE(returned.load());

    // Only calling the stored closer releases the worker.
    presenter.closers.front()();
    EXPECT_TRUE(pumpUntil([&] { return returned.load(); }));
    worker.join();

    // On the message thread the program goes on running messages while the box is up.
    bool otherWorkRan = false;
    // Both callbacks are queued before the call. They can only run if ShowAssertionFailedBox keeps
    // dispatching messages while it waits. The second callback closes the box; without it the call
    // would never return.
    juce::MessageManager::callAsync([&] { otherWorkRan = true; });
    juce::MessageManager::callAsync([&] { presenter.closers.back()(); });
    pz::Utils::ShowAssertionFailedBox(&error);
    EXPECT_TRUE(otherWorkRan);
    EXPECT_EQ(presenter.shown.size(), 2u);
}

TEST(HiddenFiles, NothingChangesOnLinux)
{
    const auto file = stowport::test::testHome().getChildFile("notes.txt");
    file.replaceWithText("kept");
    // Read-only gives a non-default mode whose preservation the comparison below can detect.
    file.setReadOnly(true);
    const int mode = stowport::test::fileMode(file);

    // SetFileHidden must leave the mode, the existence and the content of an existing file
    // untouched here.
    pz::Utils::SetFileHidden(file);
    EXPECT_EQ(stowport::test::fileMode(file), mode);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.loadFileAsString(), "kept");

    // A missing file and a folder are left alone.
    pz::Utils::SetFileHidden(stowport::test::testHome().getChildFile("missing.txt"));
    pz::Utils::SetFileHidden(stowport::test::testHome());
    // A default-constructed File must be accepted as well, with no effect.
    pz::Utils::SetFileHidden(juce::File());
    EXPECT_FALSE(stowport::test::testHome().getChildFile("missing.txt").exists());
}

} // namespace
