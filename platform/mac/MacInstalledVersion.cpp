/*
 * Finds a product's installed version on macOS, either from an application bundle's Info.plist or
 * from the product's version file through readInstalledVersionFile.
 */
#include "platform/mac/MacInstalledVersion.h"

#include "platform/InstalledVersionFile.h"

namespace pz::Platform::Mac
{

juce::String bundleShortVersion(const juce::File& bundle)
{
    const auto plist = juce::XmlDocument::parse(bundle.getChildFile("Contents/Info.plist"));
    if (plist == nullptr)
        return {};

    // The root may be a plist element wrapping the dict or the dict itself; only a direct dict
    // child is looked at.
    const auto* dict = plist->hasTagName("dict") ? plist.get() : plist->getChildByName("dict");
    if (dict == nullptr)
        return {};

    // A dictionary is a flat run of <key> elements, each followed by its value element.
    for (const auto* element = dict->getFirstChildElement(); element != nullptr;
         element = element->getNextElement())
    {
        if (element->hasTagName("key") && element->getAllSubText() == "CFBundleShortVersionString")
        {
            const auto* value = element->getNextElement();
            // The search stops at the first matching key; a value that is not a string element
            // gives the empty version.
            return value != nullptr && value->hasTagName("string") ? value->getAllSubText() : juce::String();
        }
    }

    return {};
}

juce::String getInstalledProductVersion(const juce::File& sharedDocumentsFolder,
                                        const juce::File& applicationsFolder, int clientId,
                                        const juce::String& key, const std::function<void()>& beforeOpen)
{
    // Products 2 and 5 both read their version from the same bundle.
    if (clientId == 2 || clientId == 5)
    {
        const auto bundle = applicationsFolder.getChildFile("Brevant Pennic.app");
        return bundle.exists() ? bundleShortVersion(bundle) : juce::String();
    }

    return readInstalledVersionFile(installedVersionFile(sharedDocumentsFolder, key), key, beforeOpen);
}

} // namespace pz::Platform::Mac
