#include "app/AppSettings.h"

#include "platform/Platform.h"
#include "tnapi/SecretStore.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pz::Settings
{

namespace
{
AppSettings* s_AppSettings = nullptr;

/** Why a folder refuses new files, in plain words, from the error that asking for write access gave. */
juce::String whyFolderRefuses(juce::File const& folder, int error)
{
    const auto name = "the folder \"" + folder.getFullPathName() + "\"";
    switch (error)
    {
    case EROFS:
        return name + " is on a drive that can only be read";
    case EACCES:
    case EPERM:
        return name + " does not let this user make changes (it may belong to another user)";
    default:
        break;
    }

    return name + " cannot be written to (" + juce::String(std::strerror(error)) + ")";
}
} // namespace

AppSettings::AppSettings(juce::String appFolderName, juce::String subFolder)
    : applicationFolderName(std::move(appFolderName)), subFolderName(std::move(subFolder))
{
    s_AppSettings = this;
}

AppSettings::~AppSettings()
{
    s_AppSettings = nullptr;
    stopTimer();
    tellCannotSave = nullptr; // nobody is there to be told any more

    // A store still under way settles first, in the file if need be.
    refreshTokens.reset();

    if (properties != nullptr)
    {
        if (auto* user = properties->getUserSettings())
        {
            user->removeChangeListener(this);
            user->setValue("NormalExit", true);
            user->setValue("LastCloseTime", juce::Time::getCurrentTime().toISO8601(false));
        }

        saveIfNeeded();
        properties.reset();
    }
}

AppSettings* AppSettings::getInstance() noexcept
{
    return s_AppSettings;
}

AppSettings* AppSettings::getOrCreate()
{
    if (s_AppSettings == nullptr)
    {
        auto* store = new AppSettings("Stowport", {});
        store->getUserSettings();
    }

    return s_AppSettings;
}

juce::File AppSettings::GetApplicationDataFolder(bool user, bool) const
{
    return pz::Platform::applicationDataFolder(user, subFolderName, applicationFolderName);
}

juce::File AppSettings::getSettingsFile() const
{
    return GetApplicationDataFolder(true).getChildFile(applicationFolderName + ".settings");
}

juce::PropertiesFile* AppSettings::getUserSettings()
{
    if (properties == nullptr)
        setUp();

    return properties != nullptr ? properties->getUserSettings() : nullptr;
}

void AppSettings::setUp()
{
    const auto folder = GetApplicationDataFolder(true);
    // The folder holds the account's refresh token when no secret store is reachable.
    ::chmod(folder.getFullPathName().toRawUTF8(), 0700);
    presetsFolder = folder.getChildFile("Presets");

    const auto file = getSettingsFile();
    moveAsideIfUnreadable(file);

    juce::PropertiesFile::Options options;
    options.applicationName = applicationFolderName;
    options.filenameSuffix = ".settings";
    options.folderName = folder.getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Saving is timed here rather than by the properties file, so that every write can be
    // followed by restoring the owner-only mode.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    properties = std::make_unique<juce::ApplicationProperties>();
    properties->setStorageParameters(options);

    if (auto* user = properties->getUserSettings())
    {
        user->removeValue("NormalExit");
        user->addChangeListener(this);
        refreshTokens = std::make_unique<pz::TNAPI::SecretStore>(*user);
    }

    // Found now, so that the user learns it at the start rather than at the first change.
    if (const auto why = whyCannotSave(); why.isNotEmpty())
        cannotSave(why);
}

void AppSettings::moveAsideIfUnreadable(const juce::File& file) const
{
    if (!file.existsAsFile() || file.getSize() == 0)
        return;

    const auto xml = juce::parseXML(file);

    if (xml != nullptr && xml->hasTagName("PROPERTIES"))
        return;

    // Starting from defaults must not destroy what the user had: keep the unreadable file (and
    // one earlier copy) beside the new one.
    const auto aside = file.getSiblingFile(file.getFileName() + ".bad");
    if (aside.existsAsFile())
        aside.moveFileTo(aside.getSiblingFile(aside.getFileName() + ".1"));

    file.moveFileTo(aside);
}

void AppSettings::restrictPermissions() const
{
    const auto file = getSettingsFile();
    if (file.existsAsFile())
        ::chmod(file.getFullPathName().toRawUTF8(), 0600);
}

bool AppSettings::saveIfNeeded()
{
    if (properties == nullptr)
        return false;

    const bool ok = properties->saveIfNeeded();
    restrictPermissions();

    if (!ok)
    {
        const auto why = whyCannotSave();
        cannotSave(why.isNotEmpty() ? why : juce::String("the file could not be written"));
    }
    return ok;
}

juce::String AppSettings::whyCannotSave() const
{
    const auto file = getSettingsFile();
    if (file.isDirectory())
        return "there is a folder named \"" + file.getFileName() + "\" where the settings file belongs";

    // The nearest folder on the way that exists is the one that has to take the new folders.
    auto folder = file.getParentDirectory();
    while (!folder.exists() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();

    if (!folder.isDirectory())
        return "there is a file named \"" + folder.getFileName() + "\" where a folder belongs";

    // The file is written beside itself and then moved into place, so its folder must take changes.
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        return whyFolderRefuses(folder, errno);

    return {};
}

void AppSettings::whenCannotSave(std::function<void(juce::File const&, juce::String const&)> tell)
{
    tellCannotSave = std::move(tell);
    if (cannotSaveReason.isNotEmpty())
        cannotSave(cannotSaveReason);
}

void AppSettings::cannotSave(juce::String const& why)
{
    if (cannotSaveTold)
        return;

    cannotSaveReason = why;
    if (!tellCannotSave)
        return;

    cannotSaveTold = true;
    tellCannotSave(getSettingsFile(), why);
}

void AppSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    startTimer(millisecondsBeforeSaving);
}

void AppSettings::timerCallback()
{
    stopTimer();
    saveIfNeeded();
}

int AppSettings::GetUseTestEndpoints()
{
    auto* user = getUserSettings();
    return user != nullptr ? user->getIntValue("UseTestEndpoints", 0) : 0;
}

std::string AppSettings::GetUserId()
{
    if (properties == nullptr)
        return {};

    auto* user = properties->getUserSettings();
    return user != nullptr ? user->getValue("UserId").toStdString() : std::string();
}

void AppSettings::SetApiRefreshToken(const std::string& token)
{
    // The token goes to the desktop's secret store where there is one, never in the clear.
    if (auto* store = getRefreshTokenStore())
        store->storeRefreshToken(token);
}

pz::TNAPI::SecretStore* AppSettings::getRefreshTokenStore()
{
    return refreshTokens.get();
}

} // namespace pz::Settings
