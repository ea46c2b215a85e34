#pragma once

#include "app/JuceIncludes.h"

#include <functional>

namespace pz::Features::Account
{

/** Starts the web-view runtime's installer once its download has ended.

    Only a download that ended well and left a file of the installer's expected size and SHA-256
    is started; anything else is reported as a failed download. The download task calls it on its
    own thread: the check and the start run there, and every box goes to the message thread.
*/
class WinBootstrapManager : public juce::URL::DownloadTaskListener
{
public:
    /** What the downloaded installer has to be before it is started. */
    struct ExpectedInstaller
    {
        juce::int64 size = -1;
        juce::String sha256; // hex, either case
    };

    /** Starts a verified installer; false when it cannot be started. */
    using Launcher = std::function<bool(const juce::File&)>;

    /** With no launcher the system starts the file (only on Windows: the runtime is a Windows
        program, so elsewhere it cannot be started). */
    explicit WinBootstrapManager(ExpectedInstaller expected, Launcher launcher = {});
    ~WinBootstrapManager() override;

    void finished(juce::URL::DownloadTask* task, bool success) override;

    /** True when the file exists with the expected size and SHA-256 (both must be given). */
    static bool isExpectedInstaller(const juce::File& file, const ExpectedInstaller& expected);

    /** The name the runtime's bootstrap installer is downloaded under. */
    static constexpr const char* installerFileName = "MicrosoftEdgeWebview2Setup.exe";

private:
    const ExpectedInstaller expected;
    const Launcher launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WinBootstrapManager)
};

} // namespace pz::Features::Account
