#pragma once

#include "AssetRoutes.h"
#include "DemoService.h"
#include "app/JuceIncludes.h"

#include <functional>
#include <string>

namespace stowport::test
{

/** The demo's stand-in installer, padded with comment lines to exactly `size` bytes: a real
    installer's size for the download, while running it still only records its version (it ends
    before the padding, which the shell therefore never reads). False when `size` is too small to
    hold the script. */
inline bool writeSizedInstaller(const juce::File& file, juce::int64 size)
{
    const auto script = juce::File(juce::String((stowport::demo::DemoService::sampleDataFolder() /
                                                 stowport::demo::AssetRoutes::installerTemplate)
                                                    .string()))
                            .loadFileAsString() +
                        "\nexit 0\n";
    const auto head = script.toStdString();
    if (size < static_cast<juce::int64>(head.size()) + 2)
        return false;

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file, 1 << 20);
    if (!out.openedOk() || !out.write(head.data(), head.size()))
        return false;

    std::string line(1023, '#');
    line += '\n';
    for (auto left = size - static_cast<juce::int64>(head.size()); left > 0;)
    {
        auto piece = std::min<juce::int64>(left, static_cast<juce::int64>(line.size()));
        if (piece < static_cast<juce::int64>(line.size()) && piece > 1)
        {
            const std::string last = std::string(static_cast<size_t>(piece - 1), '#') + '\n';
            if (!out.write(last.data(), last.size()))
                return false;
        }
        else if (!out.write(line.data(), static_cast<size_t>(piece)))
            return false;
        left -= piece;
    }
    out.flush();
    return out.getStatus().wasOk() && file.getSize() == size;
}

/** The sample catalogue as the demo service reads it. */
inline juce::var sampleCatalogue()
{
    return juce::JSON::parse(juce::File(
        juce::String((stowport::demo::DemoService::sampleDataFolder() / "catalogue.json").string())));
}

/** Walks every object of a catalogue, depth first. */
inline void forEachObject(const juce::var& node, const std::function<void(juce::DynamicObject&)>& visit)
{
    if (auto* object = node.getDynamicObject())
    {
        visit(*object);
        for (const auto& property : object->getProperties())
            forEachObject(property.value, visit);
    }
    else if (const auto* array = node.getArray())
    {
        for (const auto& element : *array)
            forEachObject(element, visit);
    }
}

/** Gives every download entry whose installer is the asset `name` the size `size`. */
inline void setInstallerSize(juce::var& catalogue, const juce::String& name, juce::int64 size)
{
    forEachObject(catalogue,
                  [&](juce::DynamicObject& object)
                  {
                      if (object.getProperty("installer").toString().endsWith("/assets/" + name))
                          object.setProperty("installerFileSize", size);
                  });
}

} // namespace stowport::test
