// How long the shared look and feel takes to paint the toolkit's widgets: 1,000 buttons and 1,000
// labels of mixed classes and types (a tenth of each drawn through the styled path) painted into one
// image, time per widget paint; and whether the image cache parsed any artwork twice while doing it.
// Run by hand; prints the figures.

#include "view/components/Button.h"
#include "view/components/Label.h"
#include "view/components/ToggleSwitch.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <StowportBinaryData.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace pz::View::Components;
using pz::View::Presentation::ImageCache;
using pz::View::Presentation::PZControlState;
using pz::View::Presentation::ComponentStyle::Style;

constexpr int widgetCount = 1000;
constexpr int passes = 20;
constexpr int columns = 25;
constexpr int cellWidth = 130;
constexpr int cellHeight = 34;

/** The shared look and feel with a few styles, so that styled controls fetch their indicator icons
    from the image cache on every paint, as combo boxes and styled buttons do. */
class BenchLookAndFeel : public pz::View::Presentation::PlixSharedLookAndFeel
{
public:
    BenchLookAndFeel()
    {
        Style chevron;
        chevron.backgroundColourId = 0x30000600;
        chevron.foregroundColourId = 0x30000602;
        chevron.indicator = 1;
        Style arrow = chevron;
        arrow.indicator = 4;
        arrow.border = juce::BorderSize<float>(1.0f);
        arrow.borderColourId = 0x30000604;
        Style corner = chevron;
        corner.indicator = 3;
        corner.justification = juce::Justification::centredLeft;

        styles[2] = {{pz::View::Presentation::PZStateOff, chevron}};
        styles[3] = {{pz::View::Presentation::PZStateOff, arrow}};
        styles[4] = {{pz::View::Presentation::PZStateOff, corner}};
    }

    const StyleMap& getStyleMap() const override { return styles; }

    StyleMap styles;
};

std::unique_ptr<Button> makeButton(int i)
{
    static const int classes[]{0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 0, 0, 20};
    const int buttonClass = classes[i % static_cast<int>(std::size(classes))];

    std::unique_ptr<Button> button = buttonClass == SwitchButton
                                         ? std::make_unique<ToggleSwitch>()
                                         : std::make_unique<Button>(static_cast<ButtonClass>(buttonClass));

    if (buttonClass == PlainButton || buttonClass == ImageBesideTextButton || buttonClass == UnderlinedButton)
        button->setButtonText("Install " + juce::String(i));
    if (buttonClass == ImageBesideTextButton || buttonClass == HoverIconButton || i % 7 == 0)
        button->SetImage(StowportBinaryData::arrowdown_svg, StowportBinaryData::arrowdown_svgSize);

    button->buttonType = static_cast<ButtonType>(i % 7);
    button->styleFlags = (i % 5 == 0) ? Button::flatStyle : 0;
    button->setToggleState(i % 3 == 0, juce::dontSendNotification);
    if (buttonClass != SwitchButton)
        button->setSize(120, 30);
    if (i % 10 == 0)
        button->setStyleId(2 + i % 3);
    return button;
}

std::unique_ptr<Label> makeLabel(int i)
{
    auto label = std::make_unique<Label>("Corvel 4.2." + juce::String(i) + " is installed");
    label->SetLabelClass(static_cast<LabelClass>(i % 17));
    label->multiLine = i % 11 == 0;
    label->setSize(120, 30);
    if (i % 10 == 0)
        label->setStyleId(2 + i % 3);
    return label;
}

template <typename Widget>
double microsecondsPerPaint(juce::Graphics& g, const std::vector<std::unique_ptr<Widget>>& widgets)
{
    const auto start = std::chrono::steady_clock::now();

    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < widgets.size(); ++i)
        {
            const juce::Graphics::ScopedSaveState state(g);
            // As a parent does for its children: each widget paints within its own bounds.
            g.setOrigin(static_cast<int>(i % columns) * cellWidth,
                        static_cast<int>(i / columns) * cellHeight);
            g.reduceClipRegion(widgets[i]->getLocalBounds());
            widgets[i]->paintEntireComponent(g, false);
        }

    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (passes * static_cast<double>(widgets.size()));
}

/** Every SVG block of the program's resources with the drawable the cache holds for it. */
std::map<juce::String, const juce::Drawable*> cachedSvgDrawables(ImageCache& cache, std::uint64_t* requests)
{
    std::map<juce::String, const juce::Drawable*> drawables;

    for (int i = 0; i < StowportBinaryData::namedResourceListSize; ++i)
    {
        const juce::String name(StowportBinaryData::namedResourceList[i]);
        if (!name.endsWith("_svg"))
            continue;

        int size = 0;
        const auto* data = StowportBinaryData::getNamedResource(name.toRawUTF8(), size);
        auto& entry = cache.getOrCreateCachedDrawable(data, static_cast<size_t>(size));
        drawables[name] = entry.drawable.get();
        if (requests != nullptr)
            *requests += entry.requestCount - 1; // this look-up counts as one
    }

    return drawables;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;

    BenchLookAndFeel lf;
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
    juce::LookAndFeel::setDefaultLookAndFeel(&lf);

    auto& cache = *ImageCache::getInstance();

    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::unique_ptr<Label>> labels;
    for (int i = 0; i < widgetCount; ++i)
    {
        buttons.push_back(makeButton(i));
        labels.push_back(makeLabel(i));
    }

    const auto before = cachedSvgDrawables(cache, nullptr);
    const auto entriesBefore = cache.size();

    juce::Image canvas(juce::Image::ARGB, columns * cellWidth, (widgetCount / columns) * cellHeight, true);
    juce::Graphics g(canvas);

    // One pass to warm the glyph caches, then the measured passes.
    microsecondsPerPaint(g, buttons);
    microsecondsPerPaint(g, labels);
    const double buttonTime = microsecondsPerPaint(g, buttons);
    const double labelTime = microsecondsPerPaint(g, labels);

    std::uint64_t requests = 0;
    const auto after = cachedSvgDrawables(cache, &requests);

    int reparsed = 0;
    for (const auto& [name, drawable] : before)
        if (after.at(name) != drawable)
        {
            std::printf("parsed again: %s\n", name.toRawUTF8());
            ++reparsed;
        }

    std::printf("buttons: %d widgets x %d passes, %.1f us per paint\n", widgetCount, passes, buttonTime);
    std::printf("labels:  %d widgets x %d passes, %.1f us per paint\n", widgetCount, passes, labelTime);
    std::printf("image cache: %zu entries before painting, %zu after; %llu requests in all; "
                "%d SVG blocks parsed more than once\n",
                entriesBefore, cache.size(), static_cast<unsigned long long>(requests), reparsed);

    buttons.clear();
    labels.clear();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    return reparsed == 0 && entriesBefore == cache.size() ? 0 : 1;
}
