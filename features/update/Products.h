#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"

namespace pz::Features
{

/** One product of the catalogue. */
struct Product
{
    UpdateManager::ClientId id;
    const char* key;         // its member under "updates" and its installed-version file's name
    const char* displayName; // the caption of its tab; empty for products that never get one
    const char* productCode; // what the web API client is told while it is selected; mostly empty
};

/** The catalogue's products: the one table every lookup of a product's key, name or code uses. */
class Products
{
public:
    /** The product with this id, or null for an id the catalogue does not have. */
    static const Product* find(int id);

    /** The product a catalogue key belongs to; where several share a key (the local-help
        documents) the first in id order; None for an unknown key. */
    static UpdateManager::ClientId forKey(juce::String const& key);

    /** Empty texts for an unknown id. */
    static juce::String key(int id);
    static juce::String displayName(int id);
    static juce::String productCode(int id);
};

} // namespace pz::Features
