#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <utility>

namespace pz::View::Presentation
{

namespace Enums::Palette
{
/** A named colour place of a scheme's palette, from 10000 upward. The values are referred to by
    number; each scheme gives the ids it uses its own colour. */
enum Id : int
{
    BaseEntry = 10000
};
} // namespace Enums::Palette

/** The source colours of one colour scheme: palette id to 32-bit ARGB. Built once from a list of
    pairs; when an id occurs twice the first pair wins. Never changed afterwards. */
class Palette
{
public:
    using Id = Enums::Palette::Id;
    using Entry = std::pair<int, unsigned int>;

    Palette(const std::initializer_list<Entry>& entries);
    explicit Palette(std::span<const Entry> entries);

    /** The ARGB of the id; throws std::out_of_range when the palette lacks it. */
    unsigned int GetColor(Id id) const;

    size_t size() const noexcept { return colours.size(); }
    const std::map<int, unsigned int>& getEntries() const noexcept { return colours; }

private:
    std::map<int, unsigned int> colours;
};

} // namespace pz::View::Presentation
