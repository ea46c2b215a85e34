#include "mainwindow/BuildIcons.h"

#include "features/update/UpdateManager.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"

#include <StowportBinaryData.h>

#include <memory>
#include <vector>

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

bool paintsStroke(const juce::DrawableShape& shape)
{
    return shape.getStrokeType().getStrokeThickness() > 0.0f && !shape.getStrokeFill().isInvisible();
}

/** Replaces every plain stroke below the node by a filled path of the stroke's outline, the shape
    the stroke paints. A copy of a stroked path works its outline out again, and every row of the
    builds list takes copies: with strokes, that was a quarter of the time a product switch took. */
void outlineStrokes(juce::Component& node)
{
    for (int i = node.getNumChildComponents(); --i >= 0;)
    {
        auto* child = node.getChildComponent(i);
        auto* shape = dynamic_cast<juce::DrawablePath*>(child);
        if (shape == nullptr)
        {
            outlineStrokes(*child);
            continue;
        }

        // Dashes and transformed shapes are rare enough to be copied as they are.
        if (!paintsStroke(*shape) || !shape->getDashLengths().isEmpty() ||
            !shape->getTransform().isIdentity())
            continue;

        juce::Path outline;
        shape->getStrokeType().createStrokedPath(outline, shape->getPath(), {}, 4.0f);

        // Added before its path is set: a shape takes its position from its parent's origin.
        auto* filled = new juce::DrawablePath();
        node.addChildComponent(filled, i + 1);
        filled->setFill(shape->getStrokeFill());
        filled->setPath(std::move(outline));
        filled->setAlpha(shape->getAlpha());
        filled->setVisible(shape->isVisible());

        // A stroke-only shape has nothing left to draw: one component less to copy for every row.
        if (shape->getFill().isInvisible())
            delete shape;
        else
            shape->setStrokeThickness(0.0f);
    }
}

bool replaceColourInFill(juce::FillType& fill, juce::Colour original, juce::Colour replacement)
{
    if (fill.isColour() && fill.colour == original)
    {
        fill.setColour(replacement);
        return true;
    }

    bool replaced = false;
    if (auto* gradient = fill.gradient.get())
        for (int i = gradient->getNumColours(); --i >= 0;)
            if (gradient->getColour(i) == original)
            {
                gradient->setColour(i, replacement);
                replaced = true;
            }

    return replaced;
}

/** Artwork made of filled shapes only, painted by one component whose copies share the shapes: a
    copy of the parsed artwork is a component per shape, and every row of a long builds list takes
    copies of its icons. Recolouring a copy gives that copy shapes of its own. */
class FilledShapes : public juce::Drawable
{
public:
    struct Shape
    {
        juce::Path path;
        juce::FillType fill;
    };
    using Shapes = std::vector<Shape>;

    /** The same picture as `source`, or null when it holds anything other than plain filled paths
        and plain groups (a transform, a stroke, transparency, an image, text). A clip path cannot
        be seen from outside a drawable: the rows' artwork has none, and every icon is tested to
        paint as parsed. */
    static std::unique_ptr<FilledShapes> from(const juce::Drawable& source)
    {
        auto shapes = std::make_shared<Shapes>();
        if (!collect(source, *shapes))
            return {};

        return std::make_unique<FilledShapes>(std::move(shapes), source.getDrawableBounds());
    }

    FilledShapes(std::shared_ptr<const Shapes> shapesToPaint, juce::Rectangle<float> drawableBounds)
        : shapes(std::move(shapesToPaint)), bounds(drawableBounds)
    {
        setBoundsToEnclose(bounds);
    }

    std::unique_ptr<juce::Drawable> createCopy() const override
    {
        return std::make_unique<FilledShapes>(shapes, bounds);
    }

    void paint(juce::Graphics& g) override
    {
        transformContextToCorrectOrigin(g);
        for (const auto& shape : *shapes)
        {
            g.setFillType(shape.fill);
            g.fillPath(shape.path);
        }
    }

    juce::Rectangle<float> getDrawableBounds() const override { return bounds; }

    juce::Path getOutlineAsPath() const override
    {
        juce::Path outline;
        for (const auto& shape : *shapes)
            outline.addPath(shape.path);
        return outline;
    }

    bool replaceColour(juce::Colour original, juce::Colour replacement) override
    {
        auto recoloured = std::make_shared<Shapes>(*shapes);
        bool replaced = false;
        for (auto& shape : *recoloured)
            replaced = replaceColourInFill(shape.fill, original, replacement) || replaced;

        if (!replaced)
            return false;

        shapes = std::move(recoloured);
        repaint();
        return true;
    }

private:
    // With no transforms anywhere, a shape's path is in the coordinates of the whole picture.
    static bool collect(const juce::Drawable& node, Shapes& shapes)
    {
        if (node.isTransformed() || node.getAlpha() < 1.0f)
            return false;

        if (auto* path = dynamic_cast<const juce::DrawablePath*>(&node))
        {
            if (paintsStroke(*path))
                return false;
            if (path->isVisible() && !path->getFill().isInvisible())
                shapes.push_back({path->getPath(), path->getFill()});
            return true;
        }

        if (dynamic_cast<const juce::DrawableComposite*>(&node) == nullptr)
            return false;

        for (auto* child : node.getChildren())
        {
            auto* drawable = dynamic_cast<const juce::Drawable*>(child);
            if (drawable == nullptr || (child->isVisible() && !collect(*drawable, shapes)))
                return false;
        }
        return true;
    }

    std::shared_ptr<const Shapes> shapes;
    const juce::Rectangle<float> bounds;
};

/** The artwork with its strokes outlined, as filled shapes where it allows, kept with the cache's
    drawable so that it goes when the cache lets that one go. */
class OutlinedArtwork : public juce::ReferenceCountedObject
{
public:
    std::unique_ptr<juce::Drawable> drawable;
};

juce::Drawable& outlinedVersionOf(juce::Drawable& shared)
{
    static const juce::Identifier key("outlinedArtwork");
    if (auto* kept = dynamic_cast<OutlinedArtwork*>(shared.getProperties()[key].getObject()))
        return *kept->drawable;

    juce::ReferenceCountedObjectPtr<OutlinedArtwork> kept = new OutlinedArtwork();
    kept->drawable = DrawableTint::copyOf(shared);
    if (kept->drawable == nullptr)
        return shared;

    outlineStrokes(*kept->drawable);
    if (auto filled = FilledShapes::from(*kept->drawable))
    {
        filled->getProperties() = kept->drawable->getProperties();
        kept->drawable = std::move(filled);
    }

    shared.getProperties().set(key, kept.get());
    return *kept->drawable;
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

    auto& artwork = outlinedVersionOf(*shared);
    if (tint.has_value())
        DrawableTint::apply(artwork, *tint);

    return DrawableTint::copyOf(artwork);
}
