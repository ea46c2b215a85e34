#include "view/presentation/ImageCache.h"

#include <dlfcn.h>

namespace pz::View::Presentation
{

JUCE_IMPLEMENT_SINGLETON(ImageCache)

namespace
{
/** True when the address lies in a loaded binary's image (static data), not on a stack or heap. */
[[maybe_unused]] bool hasStaticLifetime(const void* data)
{
    Dl_info info{};
    return ::dladdr(data, &info) != 0;
}
} // namespace

ImageCache::ImageCache()
{
    startTimer(purgeIntervalMs);
}

ImageCache::~ImageCache()
{
    stopTimer();
    clearSingletonInstance();
}

ImageCache::CachedDrawable& ImageCache::getOrCreateCachedDrawable(const void* data, size_t size)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto found = entries.find(data); found != entries.end())
    {
        ++found->second.requestCount;
        return found->second;
    }

    // The key is the address: a block that can move or die would alias another block later.
    jassert(hasStaticLifetime(data));

    auto& entry = entries[data];
    entry.drawable = parse(data, size);
    entry.requestCount = 1;
    return entry;
}

void ImageCache::purge()
{
    std::erase_if(entries, [](const auto& item) { return item.second.requestCount == 1; });
}

void ImageCache::timerCallback()
{
    purge();
}

std::shared_ptr<juce::Drawable> ImageCache::parse(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    const auto image = juce::ImageFileFormat::loadFrom(data, size);
    if (image.isValid())
    {
        auto drawable = std::make_shared<juce::DrawableImage>();
        drawable->setImage(image);
        return drawable;
    }

    const auto text = juce::String::createStringFromData(data, static_cast<int>(size));
    if (const auto svg = juce::parseXMLIfTagMatches(text, "svg"))
        return std::shared_ptr<juce::Drawable>(juce::Drawable::createFromSVG(*svg));

    return {};
}

} // namespace pz::View::Presentation
