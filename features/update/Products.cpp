/*
 * Holds the single product table and answers lookups by id or by catalogue key against it. Each
 * row sits at the index of its id, which the static_assert checks at compile time, so a lookup by
 * id is a bounds check and an array index; lookups by key scan the rows in order.
 */
#include "features/update/Products.h"

#include "features/update/KeyConstants.h"

#include <iterator>

namespace pz::Features
{

namespace
{
using Id = UpdateManager::ClientId;
namespace Keys = KeyConstants;

// In id order; each row's id is its index.
constexpr Product table[] = {
    {Id::Wqd, Keys::Wqd, "Brevant by Tonmere", "KTMV100"},
    {Id::Corvel, Keys::Corvel, "Brevant Corvel", "KVRL100"},
    {Id::Pennic, Keys::Pennic, "Brevant Pennic", "KPNC100"},
    {Id::Stowport, Keys::Stowport, "Brevant Stowport", "QDR100"},
    {Id::CorvelMembership, Keys::CorvelMembership, "", ""},
    {Id::PennicMembership, Keys::PennicMembership, "", ""},
    {Id::Ostinel, Keys::Ostinel, "Brevant Ostinel", ""},
    {Id::Thrumwell, Keys::Thrumwell, "Brevant Thrumwell", ""},
    {Id::Kadrenne, Keys::Kadrenne, "Brevant Kadrenne", ""},
    {Id::WqdThemeEditor, Keys::WqdThemeEditor, "Theme Editor", ""},
    {Id::HelpDocs, Keys::HelpDocs, "Local Help", ""},
    {Id::HelpDocsPennic, Keys::HelpDocs, "Brevant Pennic Local Help", ""},
    {Id::HelpDocsCorvel, Keys::HelpDocs, "Brevant Corvel Local Help", ""},
    {Id::HelpDocsWqd, Keys::HelpDocs, "Wqd Local Help", ""},
    {Id::SarquelQxr, Keys::SarquelQxr, "Sarquel QX-R Brevant", ""},
    {Id::Velisto, Keys::Velisto, "Arnvik Velisto Trial", ""},
    {Id::CorePlugins, Keys::CorePlugins, "Brevant Core Plugins", ""},
    {Id::VNPlugins, Keys::VNPlugins, "Vantic Plugins", ""},
    {Id::TrellaneModules, Keys::TrellaneModules, "Additional Trellane Modules", ""},
};

// Evaluated at compile time: a row out of place stops the build instead of letting find return the
// wrong product.
constexpr bool idsAreIndices()
{
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (static_cast<std::size_t>(table[i].id) != i)
            return false;
    return true;
}
static_assert(idsAreIndices(), "the product table is in id order, one row per id");
} // namespace

const Product* Products::find(int id)
{
    // Negative ids and ids at or past the row count give null.
    if (id < 0 || id >= static_cast<int>(std::size(table)))
        return nullptr;

    return &table[id];
}

UpdateManager::ClientId Products::forKey(juce::String const& key)
{
    // Rows are scanned in id order, so "helpDocs", the key of four rows, always gives HelpDocs,
    // the first of them.
    for (const auto& product : table)
        if (key == product.key)
            return product.id;

    return Id::None;
}

juce::String Products::key(int id)
{
    const auto* product = find(id);
    // An unknown id gives an empty text rather than touching a null pointer; the name and code
    // lookups below follow the same rule.
    return product != nullptr ? product->key : "";
}

juce::String Products::displayName(int id)
{
    const auto* product = find(id);
    return product != nullptr ? product->displayName : "";
}

juce::String Products::productCode(int id)
{
    const auto* product = find(id);
    return product != nullptr ? product->productCode : "";
}

} // namespace pz::Features
