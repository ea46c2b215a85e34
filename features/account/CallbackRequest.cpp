/*
 * Reads a browser's request head. headLength finds where the head ends. parse splits the request
 * line into method, path and query, percent-decodes each query name and value into bytes, flags
 * any control character, and keeps the first value of each name. param and hasParam then look
 * those values up.
 */
#include "features/account/CallbackRequest.h"

#include <algorithm>

namespace pz::Features::Account
{

namespace
{
int hexValue(char c)
{
    // Going through unsigned char keeps bytes above 0x7f from turning into negative code points; a
    // non-hex character gives -1.
    return juce::CharacterFunctions::getHexDigitValue(
        static_cast<juce::juce_wchar>(static_cast<unsigned char>(c)));
}

/** Percent-decoding into bytes: a "%00" stays a byte of its own rather than ending the text. */
std::string decoded(juce::String const& text)
{
    const std::string raw = text.toStdString();
    std::string bytes;
    bytes.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const char c = raw[i];
        // A '+' stands for a space, so a literal plus has to arrive as %2B.
        if (c == '+')
            bytes += ' ';
        else if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0)
        {
            // For example "%41" followed by more text gives 4 * 16 + 1 = 65, the byte 'A'.
            bytes += static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
            i += 2;
        }
        else
            bytes += c;
    }
    return bytes;
}

bool hasControlCharacter(std::string const& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c)
                       {
                           const auto byte = static_cast<unsigned char>(c);
                           return byte < 0x20 || byte == 0x7f;
                       });
}
} // namespace

int CallbackRequest::headLength(std::string const& received)
{
    const auto end = received.find("\r\n\r\n");
    // For "GET / HTTP/1.1\r\n\r\n" the blank line starts at 14, so the head length is 18, the
    // whole text.
    return end == std::string::npos ? -1 : static_cast<int>(end + 4);
}

CallbackRequest CallbackRequest::parse(std::string const& head)
{
    CallbackRequest request;
    const auto lineEnd = head.find("\r\n");
    const auto line = juce::String(head.substr(0, lineEnd));

    juce::StringArray parts;
    parts.addTokens(line, " ", "");
    // Anything but three space-separated parts ending in an HTTP version leaves the request with
    // an empty method and path and no parameters.
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/"))
        return request;

    const auto target = parts[1];
    request.method = parts[0].toStdString();
    request.path = target.upToFirstOccurrenceOf("?", false, false).toStdString();

    // The fragment is dropped; a target without '?' gives an empty query and so no parameters.
    const auto query =
        target.fromFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    for (auto const& pair : juce::StringArray::fromTokens(query, "&", ""))
    {
        if (pair.isEmpty())
            continue;
        auto name = decoded(pair.upToFirstOccurrenceOf("=", false, false));
        // A name without '=' still counts for hasParam, with an empty value.
        auto value =
            pair.containsChar('=') ? decoded(pair.fromFirstOccurrenceOf("=", false, false)) : std::string();
        // Once set, the flag stays set for the rest of the query.
        request.controlCharacters =
            request.controlCharacters || hasControlCharacter(name) || hasControlCharacter(value);

        // emplace keeps the first value of a repeated name
        request.params.emplace(std::move(name), std::move(value));
    }

    return request;
}

std::string CallbackRequest::param(std::string const& name) const
{
    const auto found = params.find(name);
    return found != params.end() ? found->second : std::string();
}

bool CallbackRequest::hasParam(std::string const& name) const
{
    return params.count(name) > 0;
}

} // namespace pz::Features::Account
