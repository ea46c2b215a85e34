#pragma once

#include <string>

namespace pz::Utils::Strings
{

/** Replaces every occurrence of `find` in `text` with `replacement`, never searching text that a
    replacement produced. An empty `find` leaves the text as it is. */
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

} // namespace pz::Utils::Strings
