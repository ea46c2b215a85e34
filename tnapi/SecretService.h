#pragma once

#include "app/JuceIncludes.h"

#include <optional>
#include <string>

namespace pz::TNAPI
{

/** The desktop's Secret Service (through libsecret), holding the account's refresh token of one
    settings profile.

    Every call blocks the calling thread, which is never the message thread, for at most the time
    given at construction; on a job of the program's workers a stop request ends it at once.
    Nothing here asks the user anything: a store into a default keyring that is locked, or that
    does not exist yet, fails at once instead of raising the desktop's unlock prompt. */
class SecretService
{
public:
    /** `profile` keys the secret (the settings file's path), so profiles never share a token. */
    SecretService(juce::String profile, int timeoutMs);

    /** True when the process has a session bus to ask (without one libsecret would try to start
        one). */
    static bool sessionBusPresent();

    /** The stored token (empty when none is stored); nothing when the service gave no answer in
        time, or an error. */
    std::optional<std::string> lookUp() const;

    /** Stores the token in the default keyring; false when that is locked, missing or silent. */
    bool store(std::string const& token) const;

    /** Removes the stored token; true also when there was none. */
    bool clear() const;

private:
    const juce::String profile;
    const int timeoutMs;
};

} // namespace pz::TNAPI
