#pragma once

// Every key of the versions catalogue. The parsers read the JSON through these names only, so a
// renamed key is changed in one place.

namespace pz::Features::KeyConstants
{

// Product keys: the member names under "updates" and the installed-version file names.
inline constexpr const char* Wqd = "brevant";
inline constexpr const char* Corvel = "Corvel";
inline constexpr const char* Pennic = "plix";
inline constexpr const char* Stowport = "stowport";
inline constexpr const char* CorvelMembership = "corvelMembership";
inline constexpr const char* PennicMembership = "pennicMembership";
inline constexpr const char* Ostinel = "ostinel";
inline constexpr const char* Thrumwell = "thrumwell";
inline constexpr const char* Kadrenne = "kadrenne";
inline constexpr const char* WqdThemeEditor = "themeEditor";
inline constexpr const char* HelpDocs = "helpDocs";
inline constexpr const char* SarquelQxr = "qxr";
inline constexpr const char* Velisto = "velisto";
inline constexpr const char* CorePlugins = "corePlugins";
inline constexpr const char* VNPlugins = "vnPlugins";
inline constexpr const char* TrellaneModules = "trellane";

// Document structure.
inline constexpr const char* Updates = "updates";
inline constexpr const char* Expiration = "expiration";
inline constexpr const char* MinSupportedVersion = "minSupportedVersion";
inline constexpr const char* TerminalVersions = "terminalVersions";
inline constexpr const char* Versions = "versions";
inline constexpr const char* ReleaseDate = "releaseDate";
inline constexpr const char* Version = "version";
inline constexpr const char* VersionNameShort = "versionNameShort";
inline constexpr const char* Description = "description";
inline constexpr const char* ChangelogId = "changelog_id";
inline constexpr const char* Download = "download";
inline constexpr const char* DownloadMac = "downloadMac";
inline constexpr const char* Installer = "installer";
inline constexpr const char* Updater = "updater";
inline constexpr const char* UpdaterMin = "updaterMin";
inline constexpr const char* UpdaterMax = "updaterMax";
inline constexpr const char* InstallerFileSize = "installerFileSize";
inline constexpr const char* InstallerFileSizeUpdater = "installerFileSizeUpdater";
inline constexpr const char* IsPremiumAddOn = "premium";
inline constexpr const char* LinkGeneral = "linkGeneral";
inline constexpr const char* LinkWhatsNew = "linkWhatsNew";
inline constexpr const char* PromoObject = "brevPromo";
inline constexpr const char* PromoEnabled = "enable";
inline constexpr const char* PromoTimeout = "timeout";
inline constexpr const char* PromoContentId = "contentId";

// Channels.
inline constexpr const char* Beta = "beta";
inline constexpr const char* EarlyAccess = "earlyAccess";
inline constexpr const char* Production = "production";
inline constexpr const char* AddOns = "addOns";

/** An add-on that belongs to no product of its own; the application leaves it out of its lists. */
inline constexpr const char* DemoProjects = "demoProjects";

} // namespace pz::Features::KeyConstants
