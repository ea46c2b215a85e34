/*
 * Replaces substrings in place, scanning from left to right.
 */
#include "app/Strings.h"

namespace pz::Utils::Strings
{

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return;

    for (auto pos = text.find(find); pos != std::string::npos; pos = text.find(find, pos))
    {
        text.replace(pos, find.size(), replacement);
        // Resuming after the inserted text keeps "a" replaced by "aa" from looping forever.
        pos += replacement.size();
    }
}

} // namespace pz::Utils::Strings
