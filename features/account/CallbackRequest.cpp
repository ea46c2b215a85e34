#include "features/account/CallbackRequest.h"

namespace pz::Features::Account
{

namespace
{
std::string decoded(juce::String const& text)
{
    return juce::URL::removeEscapeChars(text.replaceCharacter('+', ' ')).toStdString();
}
} // namespace

int CallbackRequest::headLength(std::string const& received)
{
    const auto end = received.find("\r\n\r\n");
    return end == std::string::npos ? -1 : static_cast<int>(end + 4);
}

CallbackRequest CallbackRequest::parse(std::string const& head)
{
    CallbackRequest request;
    const auto lineEnd = head.find("\r\n");
    const auto line = juce::String(head.substr(0, lineEnd));

    juce::StringArray parts;
    parts.addTokens(line, " ", "");
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/"))
        return request;

    const auto target = parts[1];
    request.method = parts[0].toStdString();
    request.path = target.upToFirstOccurrenceOf("?", false, false).toStdString();

    const auto query =
        target.fromFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    for (auto const& pair : juce::StringArray::fromTokens(query, "&", ""))
    {
        if (pair.isEmpty())
            continue;
        // emplace keeps the first value of a repeated name
        request.params.emplace(decoded(pair.upToFirstOccurrenceOf("=", false, false)),
                               pair.containsChar('=') ? decoded(pair.fromFirstOccurrenceOf("=", false, false))
                                                      : std::string());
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
