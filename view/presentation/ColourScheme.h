#pragma once

#include "app/JuceIncludes.h"

#include <map>

namespace pz::View::Presentation
{

/** A colour table keyed by colour id, kept sorted by id: UI colours, the shared look and feel's own
    colours, the further scheme colours, palette ids and widget colour ids all live in one of these.
    Copied freely; a look and feel owns one as its current scheme. */
class ColourScheme
{
public:
    using Entries = std::map<int, juce::Colour>;

    ColourScheme() = default;

    /** The colour stored for the id, transparent black when there is none. */
    juce::Colour getUIColour(int id) const;

    /** Stores the colour under the id, replacing an earlier one. Negative ids are ignored. */
    void setUIColour(int id, juce::Colour colour);

    /** A table holding exactly these entries, negative ids included. */
    static ColourScheme fromEntries(const Entries& entries);

    const Entries& getEntries() const noexcept { return colours; }
    size_t size() const noexcept { return colours.size(); }
    bool contains(int id) const { return colours.count(id) != 0; }

private:
    Entries colours;
};

} // namespace pz::View::Presentation
