#pragma once

#include "app/JuceIncludes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace pz::View::Presentation
{

/** Turns blocks of embedded image data (PNG, JPEG or SVG) into drawables once and hands the same
    drawable to every later user. Entries are keyed by the block's address, so only data with static
    lifetime (the program's binary resources) may be passed. Requested-once entries are dropped by a
    purge every two minutes. Message thread only. */
class ImageCache : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    struct CachedDrawable
    {
        /** Null when the block is neither a readable bitmap nor SVG the framework can draw. */
        std::shared_ptr<juce::Drawable> drawable;
        std::uint64_t requestCount = 0;
    };

    static constexpr int purgeIntervalMs = 120000;

    ImageCache();
    ~ImageCache() override;

    /** The block's entry, parsed on the first request. The reference is valid only until the next
        purge: copy the drawable pointer at once. */
    CachedDrawable& getOrCreateCachedDrawable(const void* data, size_t size);

    /** Drops every entry requested only once. */
    void purge();

    size_t size() const noexcept { return entries.size(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED(ImageCache, false)

private:
    void timerCallback() override;

    static std::shared_ptr<juce::Drawable> parse(const void* data, size_t size);

    std::unordered_map<const void*, CachedDrawable> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageCache)
};

} // namespace pz::View::Presentation
