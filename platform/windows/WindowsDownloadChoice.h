#pragma once

#include "app/JuceIncludes.h"

namespace pz::Platform::Windows
{

/** The Windows machine code of a native machine as uname names it: 0 x64 or Itanium, 1 x86,
    2 32-bit ARM, 3 ARM64, -1 unknown (also for an empty name, a failed query). */
int machineArchitectureCode(const juce::String& unameMachine);

/** The download object of a version object: on ARM64 (code 3) "downloadWinArm64" when present,
    which marks a non-empty short name with " (ARM64)"; then "downloadWin", then "download".
    Void when none is present; JSON null counts as absent. */
juce::var chooseDownload(const juce::var& version, int machineArchitecture, juce::String& shortName);

} // namespace pz::Platform::Windows

namespace pz::Utils
{
/** The running machine's architecture code (see Windows::machineArchitectureCode). */
int GetNativeMachineArchitecture();
} // namespace pz::Utils
