#include "mainwindow/BuildIcons.h"

#include "features/update/UpdateManager.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"

#include <StowportBinaryData.h>

namespace
{
using ClientId = pz::Features::UpdateManager::ClientId;
using pz::View::Presentation::DrawableTint;
using pz::View::Presentation::ImageCache;

constexpr juce::uint32 orangeArgb = 0xffff8626;
constexpr juce::uint32 blueArgb = 0xff33affe;

bool isPennic(int clientId)
{
    return clientId == ClientId::Pennic || clientId == ClientId::PennicMembership;
}

bool isCorvel(int clientId)
{
    return clientId == ClientId::Corvel || clientId == ClientId::CorvelMembership;
}
} // namespace

BuildIcons::Resource BuildIcons::productIcon(int clientId, bool addOn)
{
    if (addOn)
        return {StowportBinaryData::rowaddon_svg, StowportBinaryData::rowaddon_svgSize};
    if (isCorvel(clientId))
        return {StowportBinaryData::rowproductorange_svg, StowportBinaryData::rowproductorange_svgSize};
    if (isPennic(clientId))
        return {StowportBinaryData::rowproductblue_svg, StowportBinaryData::rowproductblue_svgSize};

    return {StowportBinaryData::rowproductbars_svg, StowportBinaryData::rowproductbars_svgSize};
}

juce::Colour BuildIcons::addOnTint(int clientId)
{
    return juce::Colour(isPennic(clientId) ? blueArgb : orangeArgb);
}

BuildIcons::Resource BuildIcons::installedIcon()
{
    return {StowportBinaryData::rowstatusinstalled_svg, StowportBinaryData::rowstatusinstalled_svgSize};
}

BuildIcons::Resource BuildIcons::updateAvailableIcon()
{
    return {StowportBinaryData::rowstatusupdate_svg, StowportBinaryData::rowstatusupdate_svgSize};
}

BuildIcons::Resource BuildIcons::kebabIcon()
{
    return {StowportBinaryData::rowkebab_svg, StowportBinaryData::rowkebab_svgSize};
}

BuildIcons::Resource BuildIcons::cancelIcon()
{
    return {StowportBinaryData::cancelcircle_svg, StowportBinaryData::cancelcircle_svgSize};
}

std::unique_ptr<juce::Drawable> BuildIcons::copyOf(Resource resource, std::optional<juce::Colour> tint)
{
    auto* cache = ImageCache::getInstance();
    if (cache == nullptr)
        return {};

    // Copy the pointer at once: the entry itself may go with the cache's next purge.
    const auto shared = cache->getOrCreateCachedDrawable(resource.data, resource.size).drawable;
    if (shared == nullptr)
        return {};

    if (tint.has_value())
        DrawableTint::apply(*shared, *tint);

    return DrawableTint::copyOf(*shared);
}
