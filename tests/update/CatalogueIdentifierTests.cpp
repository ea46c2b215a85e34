/*
 * Pins the mapping between UpdateManager client ids and catalogue key strings in both directions,
 * plus the defaults of a fresh BuildInfo record. The round trip skips the values 11 to 13. The
 * three local help ids share one key, and that key maps back only to the general help id, so they
 * cannot round-trip.
 */
#include "features/update/KeyConstants.h"
#include "features/update/UpdateManager.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;
using ClientId = UpdateManager::ClientId;

TEST(CatalogueKeys, EveryProductWithAKeyOfItsOwnRoundTrips)
{
    // Values 0 to 18 are covered. 19 is out of range and gives an empty key, as the unknown-id
    // test shows.
    for (int value = 0; value <= 18; ++value)
    {
        if (value >= 11 && value <= 13)
            continue;

        const auto id = static_cast<ClientId>(value);
        EXPECT_EQ(UpdateManager::getClientIdForKey(UpdateManager::getClientKey(id)), id) << value;
    }
}

TEST(CatalogueKeys, LocalHelpIdsShareTheHelpKeyAndNeverComeBack)
{
    for (auto id : {ClientId::HelpDocsPennic, ClientId::HelpDocsCorvel, ClientId::HelpDocsWqd})
        EXPECT_EQ(UpdateManager::getClientKey(id), "helpDocs");

    EXPECT_EQ(UpdateManager::getClientIdForKey("helpDocs"), ClientId::HelpDocs);
}

TEST(CatalogueKeys, UnknownIdsAndKeys)
{
    for (int value : {100, -1, 19})
        EXPECT_TRUE(UpdateManager::getClientKey(static_cast<ClientId>(value)).isEmpty()) << value;

    // Key lookup is exact and case-sensitive: a lowercase name or surrounding spaces give None.
    // The last three lines show keys whose text differs from the id they map to.
    for (const char* key : {"", "corvel", " Corvel", "Corvel ", "demoProjects", "PLIX"})
        EXPECT_EQ(UpdateManager::getClientIdForKey(key), ClientId::None) << key;

    EXPECT_EQ(UpdateManager::getClientIdForKey("Corvel"), ClientId::Corvel);
    EXPECT_EQ(UpdateManager::getClientIdForKey("plix"), ClientId::Pennic);
    EXPECT_EQ(UpdateManager::getClientIdForKey("brevant"), ClientId::Wqd);
}

TEST(BuildRecord, DefaultsAndCopies)
{
    const UpdateManager::BuildInfo build;
    EXPECT_EQ(build.clientId, ClientId::None);
    EXPECT_EQ(build.updateType, UpdateManager::UpdateType::None);
    EXPECT_EQ(build.versionStatus, 0);
    // The promo timeout defaults to 20. Every other field checked here starts at zero, empty or
    // false.
    EXPECT_EQ(build.promoTimeout, 20);
    EXPECT_EQ(build.downloadSize, 0);
    EXPECT_EQ(build.releaseDate.toMilliseconds(), 0);
    EXPECT_TRUE(build.displayVersion.isEmpty() && build.version.isEmpty() && build.channelKey.isEmpty());
    EXPECT_TRUE(build.downloadUrl.isEmpty() && build.linkGeneral.isEmpty() && build.linkWhatsNew.isEmpty());
    EXPECT_FALSE(build.earlyAccessInstalled || build.isPremiumAddOn || build.promoEnabled);
    // Each record gets a new non-null uuid when constructed, and a copy keeps it. This is how the
    // model tests match records across lists.
    EXPECT_FALSE(build.uuid.isNull());

    const UpdateManager::BuildInfo other;
    EXPECT_NE(build.uuid, other.uuid);

    const auto copy = build;
    EXPECT_EQ(copy.uuid, build.uuid);
}
} // namespace
