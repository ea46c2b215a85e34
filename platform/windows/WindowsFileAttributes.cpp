#include "platform/windows/WindowsFileAttributes.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace pz::Utils
{

void SetFileHidden(juce::File file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return;

#if JUCE_WINDOWS
    // Added to what the file has: read-only and the rest stay as they are.
    const auto path = file.getFullPathName().toWideCharPointer();
    if (const auto attributes = GetFileAttributesW(path); attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(path, attributes | FILE_ATTRIBUTE_HIDDEN);
#endif
}

} // namespace pz::Utils
