#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <memory>
#include <string>

namespace pz::TNAPI
{
class SecretStore;
}

namespace pz::Settings
{

// Names of the keys that several parts of the program share. The others are written as literals
// where they are used.
namespace AppSettingKey
{
inline constexpr const char* ClientId = "ClientId";
inline constexpr const char* ShowAddOns = "ShowAddOns";
inline constexpr const char* ShowBeta = "ShowBeta";
inline constexpr const char* ShowEA = "ShowEA";
inline constexpr const char* InstallerPath = "InstallerPath";
inline constexpr const char* WindowState = "WindowState";
} // namespace AppSettingKey

/** The program's one settings file: a JUCE properties file in XML under the user's data folder.

    The framework deletes it at the very end of the process (after the application object), which
    is when the clean-exit marker is written. The file holds account data, so it is kept owner-only.
*/
class AppSettings : public juce::DeletedAtShutdown, private juce::ChangeListener, private juce::Timer
{
public:
    AppSettings(juce::String applicationFolderName, juce::String subFolderName);
    ~AppSettings() override;

    /** The live store of the process, or null before start-up created one / after shutdown. */
    static AppSettings* getInstance() noexcept;

    /** Creates the store for this program the first time and returns it. */
    static AppSettings* getOrCreate();

    /** The user property set every key is read from and written to; null only if set-up failed. */
    juce::PropertiesFile* getUserSettings();

    juce::File GetApplicationDataFolder(bool user, bool unused = false) const;
    juce::File getSettingsFile() const;
    /** The "Presets" folder beside the settings file, known once the store is set up (empty
        before); nothing creates it. */
    juce::File getPresetsFolder() const { return presetsFolder; }

    int GetUseTestEndpoints();
    std::string GetUserId();
    /** Keeps the account's refresh token (an empty one removes it) in the desktop's secret store,
        or where none takes it, in this file; returns at once. */
    void SetApiRefreshToken(const std::string& token);

    /** Where the refresh token is kept; null only if set-up failed. */
    pz::TNAPI::SecretStore* getRefreshTokenStore();

    /** Writes the file now if anything changed (and keeps it owner-only). */
    bool saveIfNeeded();

    /** Why the settings file cannot be written where it belongs, in plain words; empty when it
        can. Looks at the file system as it is now. */
    juce::String whyCannotSave() const;

    /** Told (the file, and why) the first time the settings are found to be unsaveable, at most
        once per run: at set-up, or when a save fails. A problem found before it was set is told at
        once when it is set. Message thread; an empty function stops the telling. */
    void whenCannotSave(std::function<void(juce::File const& file, juce::String const& why)> tell);

    static constexpr int millisecondsBeforeSaving = 3000;

private:
    void setUp();
    void moveAsideIfUnreadable(const juce::File& file) const;
    void restrictPermissions() const;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void cannotSave(juce::String const& why);

    juce::String applicationFolderName;
    juce::String subFolderName;
    std::unique_ptr<juce::ApplicationProperties> properties;
    juce::File presetsFolder;
    std::unique_ptr<pz::TNAPI::SecretStore> refreshTokens; // over the user settings
    std::function<void(juce::File const&, juce::String const&)> tellCannotSave;
    juce::String cannotSaveReason; // found, not yet told
    bool cannotSaveTold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AppSettings)
};

} // namespace pz::Settings
