#pragma once

#include "harness/TestHarness.h"

namespace stowport::test
{

/** A stand-in installer that records its arguments, one per line, and stays up for a moment. */
inline juce::File writeRecordingInstaller(const juce::File& folder, const juce::String& name,
                                          const juce::File& record)
{
    folder.createDirectory();
    const auto script = folder.getChildFile(name);
    script.replaceWithText("#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               record.getFullPathName() + ".part'\nmv '" + record.getFullPathName() +
                               ".part' '" + record.getFullPathName() + "'\nsleep 1\n",
                           false, false, "\n");
    script.setExecutePermission(true);
    return script;
}

/** The arguments the recording installer was started with; nothing if it did not run in 5 s. */
inline juce::StringArray recordedArguments(const juce::File& record)
{
    if (!pumpUntil([&] { return record.existsAsFile(); }, 5000))
        return {};
    return juce::StringArray::fromLines(record.loadFileAsString().trimEnd());
}

} // namespace stowport::test
