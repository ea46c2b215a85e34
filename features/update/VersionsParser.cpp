/*
 * Turns a versions catalogue reply (a juce::var tree) into update entries and build records for
 * one product. Every read goes through member(), which gives the fallback for a missing key or a
 * node that is no object, so absent or mistyped parts end as empty texts or void payloads and
 * never throw. A check reads the expiry data and walks the product entry for its channel and
 * add-on entries. For each build, getLatestBuildInfo extracts the entry's payload, which also
 * updates the latest-version texts, picks the newest version by release date and parses it. The
 * early-access parse compares against latestVersion, so it depends on the value that extraction
 * has just left there.
 */
#include "features/update/VersionsParser.h"

#include "features/update/AppVersion.h"
#include "features/update/KeyConstants.h"
#include "platform/Platform.h"
#include "platform/Variant.h"
#include "platform/mac/MacDownloadChoice.h"
#include "platform/windows/WindowsDownloadChoice.h"

namespace pz::Features
{

namespace
{
namespace K = KeyConstants;

/** The catalogue's keys as identifiers, made once: lookups then skip the string pool. */
struct Keys
{
    const juce::Identifier updates{K::Updates}, expiration{K::Expiration},
        minSupportedVersion{K::MinSupportedVersion}, terminalVersions{K::TerminalVersions},
        versions{K::Versions}, releaseDate{K::ReleaseDate}, version{K::Version},
        versionNameShort{K::VersionNameShort}, description{K::Description}, changelogId{K::ChangelogId},
        download{K::Download}, installer{K::Installer}, updater{K::Updater}, updaterMin{K::UpdaterMin},
        updaterMax{K::UpdaterMax}, installerFileSize{K::InstallerFileSize},
        installerFileSizeUpdater{K::InstallerFileSizeUpdater}, premium{K::IsPremiumAddOn},
        linkGeneral{K::LinkGeneral}, linkWhatsNew{K::LinkWhatsNew}, promo{K::PromoObject},
        promoEnabled{K::PromoEnabled}, promoTimeout{K::PromoTimeout}, promoContentId{K::PromoContentId},
        beta{K::Beta}, earlyAccess{K::EarlyAccess}, production{K::Production}, addOns{K::AddOns};
};

const Keys& keys()
{
    // A function-local static is built once, on first use, even when several check workers get
    // here at once; after that it is only read.
    static const Keys instance;
    return instance;
}

/** x[key]: the member when x is an object that has it, otherwise the fallback. */
juce::var member(const juce::var& x, const juce::Identifier& key, const juce::var& fallback = {})
{
    // Arrays, like strings and numbers, have no dynamic object and so give the fallback. A key
    // that is present returns its value even when that is void (a JSON null), so the fallback only
    // stands in for a missing key.
    if (auto* object = x.getDynamicObject())
        if (auto* value = object->getProperties().getVarPointer(key))
            return *value;

    return fallback;
}

/** The same for a key read from outside; an empty key names no member. */
juce::var member(const juce::var& x, const juce::String& key)
{
    // A juce::Identifier cannot be made from an empty string, so an empty product or item key
    // returns void before one is built.
    if (key.isEmpty())
        return {};

    return member(x, juce::Identifier(key));
}

std::int64_t asInt64(const juce::var& value)
{
    // A number past the 64-bit range (1e300, NaN) has no integer value: it counts as missing,
    // rather than being converted, which is undefined.
    if (value.isDouble())
    {
        const auto number = static_cast<double>(value);
        // The condition is written negated so that NaN, for which every comparison is false, also
        // returns 0. 9.2e18 stays just under 2^63 (about 9.22e18), so any double that passes
        // converts without overflow; 5e9, for example, gives 5000000000.
        if (!(number > -9.2e18 && number < 9.2e18))
            return 0;
    }

    return static_cast<std::int64_t>(static_cast<juce::int64>(value));
}

juce::String text(const juce::var& x, const juce::Identifier& key)
{
    return member(x, key).toString();
}

// Any other channel name maps to None, and walk still records such an entry, with that type.
UpdateManager::UpdateType typeOfChannel(const juce::String& channelKey)
{
    using T = UpdateManager::UpdateType;
    if (channelKey == K::Production)
        return T::Production;
    if (channelKey == K::Beta)
        return T::Beta;
    if (channelKey == K::EarlyAccess)
        return T::EarlyAccess;
    if (channelKey == K::AddOns)
        return T::AddOns;
    return T::None;
}

// The pointer aims into the static keys and stays valid; it is null only for None.
const juce::Identifier* channelIdentifier(UpdateManager::UpdateType type)
{
    using T = UpdateManager::UpdateType;
    switch (type)
    {
    case T::Beta:
        return &keys().beta;
    case T::EarlyAccess:
        return &keys().earlyAccess;
    case T::Production:
        return &keys().production;
    case T::AddOns:
        return &keys().addOns;
    case T::None:
        break;
    }
    return nullptr;
}

/** The installed version lies in the updater window: not below its lower end (or the same text)
    and not above its upper end (or the same text). */
bool installedInUpdaterWindow(const juce::String& installed, const juce::String& updaterMin,
                              const juce::String& updaterMax)
{
    const AppVersion installedVersion(installed);
    const bool fromMin = installedVersion.greaterThan(updaterMin) || installed == updaterMin;
    return fromMin && installedVersion <= AppVersion(updaterMax);
}

/** The texts both version parsers read, after the release date and a new identity for the build. */
struct VersionTexts
{
    juce::String version, shortName, description, changelog, updaterMin, updaterMax, linkGeneral,
        linkWhatsNew;
};

VersionTexts readVersionTexts(const juce::var& v, UpdateManager::BuildInfo& build)
{
    const auto& k = keys();

    // With no date, the build keeps the release date it already had.
    if (const auto date = text(v, k.releaseDate); date.isNotEmpty())
        build.releaseDate = juce::Time::fromISO8601(date);

    // Each parse gives the build a new random id, even when the version is the same as before.
    build.uuid = juce::Uuid();

    VersionTexts texts;
    texts.version = text(v, k.version);
    texts.shortName = text(v, k.versionNameShort);
    // Only a missing description falls back to the short name; a null one gives an empty text.
    texts.description = member(v, k.description, texts.shortName).toString();
    texts.changelog = text(v, k.changelogId);
    texts.updaterMin = text(v, k.updaterMin);
    texts.updaterMax = text(v, k.updaterMax);
    texts.linkGeneral = text(v, k.linkGeneral);
    texts.linkWhatsNew = text(v, k.linkWhatsNew);
    return texts;
}

void walk(const juce::var& node, const juce::String& parentKey,
          std::vector<UpdateManager::DownloadableItemData>& items)
{
    auto* object = node.getDynamicObject();
    if (object == nullptr)
        return;

    for (const auto& property : object->getProperties())
    {
        // JUCE arrays also report isObject, hence the second test.
        if (!property.value.isObject() || property.value.isArray())
            continue;

        UpdateManager::DownloadableItemData item;
        const auto name = property.name.toString();
        if (parentKey.isEmpty())
        {
            item.channelKey = name.toStdString();
        }
        else
        {
            item.channelKey = parentKey.toStdString();
            item.itemKey = name.toStdString();
        }

        item.updateType = typeOfChannel(juce::String::fromUTF8(item.channelKey.c_str()));

        // The add-ons object is not an entry itself: its members become entries with AddOns as
        // channel and their own names as item keys. Recursion happens only at the top level, so
        // the depth is at most two. For example, {production:{}, addOns:{a:{}, b:{}}} gives three
        // entries.
        if (item.updateType == UpdateManager::UpdateType::AddOns && item.itemKey.empty())
            walk(property.value, K::AddOns, items);
        else
            items.push_back(std::move(item));
    }
}
} // namespace

VersionsParser::DownloadChooser VersionsParser::platformDownloadChooser()
{
    // Only the branch for the built variant is compiled. The Mac choice ignores the short name,
    // while the Windows choice is given the machine's native architecture and the short name.
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
        return [](const juce::var& version, juce::String&)
        { return pz::Platform::Mac::chooseDownload(version); };
    else
        return [](const juce::var& version, juce::String& shortName)
        {
            return pz::Platform::Windows::chooseDownload(version, pz::Utils::GetNativeMachineArchitecture(),
                                                         shortName);
        };
}

VersionsParser::VersionsParser(ClientId clientId, DownloadChooser chooser)
    : currentClientId(clientId), downloadChooser(std::move(chooser)),
      productKey(UpdateManager::getClientKey(clientId))
{
}

juce::var VersionsParser::productEntry(const juce::var& reply) const
{
    return member(member(reply, keys().updates), productKey);
}

// Both values are reset first, so a reply without expiration data leaves them empty instead of
// keeping an earlier reply's values. An expiration that is void, false or 0 counts as absent.
// Terminal versions are kept as text, so numeric elements are converted.
void VersionsParser::readExpiration(const juce::var& reply)
{
    minSupportedVersion = {};
    terminalVersions.clear();

    const auto expiration = member(productEntry(reply), keys().expiration);
    if (!static_cast<bool>(expiration))
        return;

    minSupportedVersion = text(expiration, keys().minSupportedVersion);
    if (auto* list = member(expiration, keys().terminalVersions).getArray())
        for (const auto& element : *list)
            terminalVersions.add(element.toString());
}

void VersionsParser::getUpdateItems(const juce::var& reply, std::vector<DownloadableItemData>& items) const
{
    walk(productEntry(reply), {}, items);
}

juce::var VersionsParser::extractPayloadOfType(juce::var reply, UpdateType type, juce::String itemKey)
{
    // Such a reply leaves the latest-version texts untouched. An array passes this test, but its
    // product entry is void.
    if (!reply.isObject() && !reply.isArray())
        return {};

    const auto entry = productEntry(reply);
    if (type == UpdateType::None)
        return entry;

    juce::var payload;
    if (const auto* channel = channelIdentifier(type))
        payload = member(entry, *channel);
    if (itemKey.isNotEmpty())
        payload = member(payload, itemKey);

    // A void payload still sets latestVersion, to an empty text. For AddOns, latestVersion becomes
    // the add-on's own version, while latestProductionVersion keeps its old value.
    if (type == UpdateType::Production || type == UpdateType::AddOns)
    {
        latestVersion = extractLatestVersionNumber(payload);
        if (type == UpdateType::Production)
            latestProductionVersion = latestVersion;
    }
    else
    {
        // Beta and EarlyAccess take latestVersion from the production channel; without one, the
        // previous value stays.
        const auto production = member(entry, keys().production);
        if (static_cast<bool>(production))
            latestVersion = extractLatestVersionNumber(production);
    }

    return payload;
}

juce::var VersionsParser::chooseLatestVersion(const juce::var& payload)
{
    const auto versions = member(payload, keys().versions);
    const auto* list = versions.getArray();
    if (list == nullptr)
        return payload;

    // Because best starts at 0, a version wins only when its time is above 0, and a later equal
    // time never replaces the first one: times 100, 300, 300 choose the first 300. Versions
    // without a date are skipped, and void is returned when none qualifies.
    juce::int64 best = 0;
    juce::var choice;
    for (const auto& element : *list)
    {
        const auto date = text(element, keys().releaseDate);
        if (date.isEmpty())
            continue;

        const auto time = juce::Time::fromISO8601(date).toMilliseconds();
        if (time > best)
        {
            best = time;
            choice = element;
        }
    }

    return choice;
}

juce::String VersionsParser::extractLatestVersionNumber(juce::var payload) const
{
    return text(chooseLatestVersion(payload), keys().version);
}

void VersionsParser::parseUpdateResponse(const juce::var& v, BuildInfo& build) const
{
    const auto& k = keys();
    auto t = readVersionTexts(v, build);

    // The platform decides which download object holds this machine's installer.
    const auto download =
        downloadChooser != nullptr ? downloadChooser(v, t.shortName) : member(v, k.download);
    const bool downloadIsObject = download.isObject() && !download.isArray();

    juce::String installer, updater;
    if (build.updateType == UpdateType::AddOns)
    {
        // When download is no object, an add-on takes the "download" member's text itself as its
        // installer. An add-on never gets an updater, so it always downloads its installer.
        installer = downloadIsObject ? text(download, k.installer) : text(v, k.download);
        build.isPremiumAddOn = static_cast<bool>(member(v, k.premium, false));
    }
    else if (downloadIsObject)
    {
        installer = text(download, k.installer);
        updater = text(download, k.updater);
    }

    // The size is set before the version test, so a version without "version" still records its
    // size, release date and premium flag, while versionStatus keeps its previous value.
    build.downloadSize = downloadIsObject ? asInt64(member(download, k.installerFileSize))
                                          : asInt64(member(v, k.installerFileSize));

    if (t.version.isEmpty())
        return;

    const bool newer = AppVersion(build.installedVersion).numbers() < AppVersion(t.version).numbers();

    // The short name is shown only for a newer build; otherwise the plain version text is shown.
    build.displayVersion = newer && t.shortName.isNotEmpty() ? t.shortName : t.version;
    build.versionStatus = newer ? 1 : 2;
    build.version = t.version;
    build.description = t.description;
    build.changelogId = t.changelog;
    build.linkGeneral = juce::URL(t.linkGeneral);
    build.linkWhatsNew = juce::URL(t.linkWhatsNew);

    const auto promo = member(v, k.promo);
    if (!promo.isVoid())
    {
        // A promo member that is missing falls back to the build's current value, so a fresh build
        // keeps false and 20.
        build.promoEnabled = static_cast<bool>(member(promo, k.promoEnabled, build.promoEnabled));
        build.promoTimeout = static_cast<int>(member(promo, k.promoTimeout, build.promoTimeout));
        build.promoContentId = text(promo, k.promoContentId);
    }

    auto url = installer;
    // The updater is used only when both ends of the window are given, the installed version lies
    // inside it and an updater exists; its size is then read from the updater's own size member.
    if (t.updaterMin.isNotEmpty() && t.updaterMax.isNotEmpty() &&
        installedInUpdaterWindow(build.installedVersion, t.updaterMin, t.updaterMax) && updater.isNotEmpty())
    {
        url = updater;
        if (downloadIsObject)
            build.downloadSize = asInt64(member(download, k.installerFileSizeUpdater));
    }
    else if (downloadIsObject)
    {
        build.downloadSize = asInt64(member(download, k.installerFileSize));
    }

    // No installer leaves an empty URL, not one parsed from an empty text.
    build.downloadUrl = url.isNotEmpty() ? juce::URL(url) : juce::URL();
}

void VersionsParser::parseEarlyAccessResponse(const juce::var& v, BuildInfo& build) const
{
    const auto& k = keys();
    const auto t = readVersionTexts(v, build);

    // The chooser is not consulted here: early-access builds always read the version's own
    // "download" object.
    const auto download = member(v, k.download);
    const bool downloadIsObject = download.isObject() && !download.isArray();
    const auto installer = downloadIsObject ? text(download, k.installer) : juce::String();
    const auto updater = downloadIsObject ? text(download, k.updater) : juce::String();

    // An early-access version needs a version, an installer and an updater. Without them, only the
    // date and id of the build change.
    if (t.version.isEmpty() || installer.isEmpty() || updater.isEmpty())
        return;

    // Only a build that is not older than the installed one and newer than the latest production.
    if (!(AppVersion(build.installedVersion) <= AppVersion(t.version)))
        return;
    // latestVersion is the production version left by extractPayloadOfType.
    if (!AppVersion(t.version).greaterThan(latestVersion))
        return;

    // Equal text means the installed build is this early-access one, so it is marked installed
    // with status 2.
    const bool installedFlag = t.version == build.installedVersion;

    auto url = installer;
    build.downloadSize = asInt64(member(download, k.installerFileSize));
    // Unlike parseUpdateResponse, this does not test the updater for emptiness again, because the
    // earlier return already required it.
    if (t.updaterMin.isNotEmpty() && t.updaterMax.isNotEmpty() &&
        installedInUpdaterWindow(build.installedVersion, t.updaterMin, t.updaterMax))
    {
        url = updater;
        build.downloadSize = asInt64(member(download, k.installerFileSizeUpdater));
    }

    build.earlyAccessInstalled = installedFlag;
    build.linkGeneral = juce::URL(t.linkGeneral);
    build.linkWhatsNew = juce::URL(t.linkWhatsNew);
    // The short name is shown even when it is empty.
    build.displayVersion = t.shortName;
    build.versionStatus = installedFlag ? 2 : 1;
    build.version = t.version;
    build.description = t.description;
    build.changelogId = t.changelog;
    build.downloadUrl = juce::URL(url);
}

void VersionsParser::getLatestBuildInfo(const juce::var& reply, BuildInfo& build)
{
    // The build's type, item key and installed version must already be set. Extraction updates the
    // latest-version texts even when no version is chosen below.
    const auto payload = extractPayloadOfType(reply, build.updateType, build.itemKey);
    const auto chosen = chooseLatestVersion(payload);
    if (chosen.isVoid())
        return;

    switch (build.updateType)
    {
    case UpdateType::Production:
    case UpdateType::AddOns:
    case UpdateType::Beta:
        parseUpdateResponse(chosen, build);
        break;
    case UpdateType::EarlyAccess:
        parseEarlyAccessResponse(chosen, build);
        break;
    // For None, the product entry was extracted, but nothing is parsed into the build.
    case UpdateType::None:
        break;
    }
}

} // namespace pz::Features
