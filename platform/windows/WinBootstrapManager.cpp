/*
 * Checks a finished download of the web-view runtime's installer and starts it only when the check
 * passes. `finished` runs on the download task's thread, and every failure becomes an info box
 * posted to the message thread through `postBox`, so nothing here touches the UI directly. The
 * launcher given at construction does the actual start, with `startWithSystem` as the default.
 * `isExpectedInstaller` is the size and SHA-256 gate that must pass before any launch.
 */
#include "platform/windows/WinBootstrapManager.h"

#include "app/MessagePresenter.h"
#include "app/MessageThread.h"

namespace pz::Features::Account
{

namespace
{
using pz::App::MessagePresenter;

void postBox(juce::String title, juce::String text)
{
    // Title and text are captured by value because the lambda runs later on the message thread,
    // after this call has returned.
    pz::App::MessageThread::post(
        [title, text] {
            MessagePresenter::get().showNotice({MessagePresenter::Icon::Info, title, text, nullptr});
        });
}

void postDownloadFailed()
{
    postBox("Download Task Failed", "Please try again later.");
}

void postCannotStart()
{
    postBox("Cannot Start Microsoft Edge WebView2 Runtime Installer",
            "Please make sure the installer isn't already running and try again.");
}

// Off Windows it reports false, so `finished` posts the cannot-start box instead of running
// anything.
bool startWithSystem([[maybe_unused]] const juce::File& file)
{
#if JUCE_WINDOWS
    return file.startAsProcess();
#else
    return false;
#endif
}
} // namespace

WinBootstrapManager::WinBootstrapManager(ExpectedInstaller expectedInstaller, Launcher launcherToUse)
    : expected(std::move(expectedInstaller)),
      launcher(launcherToUse ? std::move(launcherToUse) : startWithSystem)
{
}

WinBootstrapManager::~WinBootstrapManager() = default;

bool WinBootstrapManager::isExpectedInstaller(const juce::File& file, const ExpectedInstaller& expected)
{
    // Cheap checks come first: a missing size or hash can never match, and a size mismatch rejects
    // the file before all of it is hashed.
    if (expected.size <= 0 || expected.sha256.isEmpty() || !file.existsAsFile() ||
        file.getSize() != expected.size)
        return false;

    // The stored hash is trimmed and compared ignoring case, so an uppercase digest with a
    // trailing newline still matches.
    return juce::SHA256(file).toHexString().equalsIgnoreCase(expected.sha256.trim());
}

void WinBootstrapManager::finished(juce::URL::DownloadTask* task, bool success)
{
    if (!success)
    {
        postDownloadFailed();
        return;
    }

    // A reported success with no task, or with an unfinished one, returns without any box.
    if (task == nullptr || !task->isFinished())
        return;

    const auto installer = task->getTargetLocation();
    // A finished task whose target file is missing is reported as cannot-start, not as a failed
    // download.
    if (!installer.existsAsFile())
    {
        postCannotStart();
        return;
    }

    // A download task calls an error page or a short reply a success as well: only the installer
    // that was asked for is started.
    if (task->hadError() || task->statusCode() / 100 != 2 || !isExpectedInstaller(installer, expected))
    {
        postDownloadFailed();
        return;
    }

    // The launcher's false result is what turns into the cannot-start box.
    if (!launcher(installer))
        postCannotStart();
}

} // namespace pz::Features::Account
