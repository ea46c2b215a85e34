/*
 * Locates and reads the version file that a product's installer leaves in a shared folder.
 * installedVersionFile builds its path, and readInstalledVersionFile returns the version text, or
 * an empty text on any failure.
 */
#include "platform/InstalledVersionFile.h"

namespace pz::Platform
{

juce::File installedVersionFile(const juce::File& sharedFolder, const juce::String& key)
{
    // An empty key or a default folder gives a default File, which readInstalledVersionFile turns
    // into an empty text.
    if (key.isEmpty() || sharedFolder == juce::File())
        return {};

    return sharedFolder.getChildFile("Brevant")
        .getChildFile("Versions")
        .getChildFile(key)
        .withFileExtension("json");
}

juce::String readInstalledVersionFile(const juce::File& file, const juce::String& key,
                                      const std::function<void()>& beforeOpen)
{
    if (key.isEmpty() || file.getFullPathName().isEmpty() || !file.exists())
        return {};

    if (beforeOpen)
        beforeOpen();

    // A folder in the file's place exists but is no readable file.
    if (file.isDirectory())
        return {};

    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return {};

    const auto root = juce::JSON::parse(stream.readEntireStreamAsString());
    auto* object = root.getDynamicObject();
    if (object == nullptr)
        return {};

    const auto product = object->getProperty(juce::Identifier(key));
    if (product.isVoid())
        return {};

    // A member without "version" gives the void default, whose text is empty.
    return product.getProperty("version", {}).toString();
}

} // namespace pz::Platform
