/*
 * Decides whether an embedded sign-in page may load an address. parse splits an absolute URL by
 * hand and rejects any address whose host a browser could read differently. allows then requires
 * https (or http to a loopback host) and a host equal to, or beneath, one of the listed domains.
 * The anonymous helpers check the scheme's characters, plain host names, bracketed IPv6 literals
 * and ports. ApiClient::IsOauthDomainWhiteListed applies this check to the built-in list.
 */
#include "tnapi/OauthDomainWhiteList.h"

#include "tnapi/ApiClient.h"

namespace pz::TNAPI
{

namespace OauthDomainWhiteList
{

namespace
{
// Only an ASCII letter may start a scheme. Later characters may also be digits, '+', '-' or '.',
// so "svn+ssh" passes and "1http" fails.
bool isSchemeChar(juce::juce_wchar c, bool first)
{
    if (juce::CharacterFunctions::isLetter(c) && c < 0x80)
        return true;
    return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// Only lower-case ASCII letters, digits, '-' and '.' are accepted. parse lower-cases the host
// first, so upper-case input still passes, while any non-ASCII character fails.
bool isHostNameChar(juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isValidHostName(juce::String const& host)
{
    // Rejects empty labels: "a..b", ".a" and "a." all fail. parse has already dropped one trailing
    // dot, so "host.." arrives here as "host." and fails.
    if (host.isEmpty() || host.startsWithChar('.') || host.endsWithChar('.') || host.contains(".."))
        return false;

    for (auto c : host)
        if (!isHostNameChar(c))
            return false;
    return true;
}

bool isValidIpv6Literal(juce::String const& host)
{
    if (host.length() < 3 || !host.startsWithChar('[') || !host.endsWithChar(']'))
        return false;

    for (auto c : host.substring(1, host.length() - 1))
        if (juce::CharacterFunctions::getHexDigitValue(c) < 0 && c != ':' && c != '.')
            return false;
    return true;
}

// On empty text `port` is left untouched, so it keeps WebAddress's -1.
bool parsePort(juce::String const& text, int& port)
{
    if (text.isEmpty())
        return true; // "host:" means the scheme's own port
    // At most five digits keeps getIntValue in range. "99999" still fails the range check below,
    // and "0" fails because no port is 0.
    if (text.length() > 5 || !text.containsOnly("0123456789"))
        return false;

    port = text.getIntValue();
    return port > 0 && port <= 65535;
}

// Normalises a list entry the same way as a parsed host: " Example.ORG. " becomes "example.org".
juce::String normalisedDomain(std::string const& entry)
{
    auto domain = juce::String(entry).trim().toLowerCase();
    if (domain.endsWithChar('.'))
        domain = domain.dropLastCharacters(1);
    return domain;
}
} // namespace

WebAddress parse(juce::String const& url)
{
    WebAddress address;

    const int colon = url.indexOfChar(':');
    // No colon, or a colon at the very start as in ":foo", means there is no scheme.
    if (colon <= 0)
        return address;

    const auto scheme = url.substring(0, colon);
    for (int i = 0; i < scheme.length(); ++i)
        if (!isSchemeChar(scheme[i], i == 0))
            return address;

    auto rest = url.substring(colon + 1);
    if (!rest.startsWith("//"))
        return address;
    rest = rest.substring(2);

    int authorityEnd = rest.indexOfAnyOf("/?#");
    if (authorityEnd < 0)
        authorityEnd = rest.length();
    const auto authority = rest.substring(0, authorityEnd);

    // User-info, escapes, blanks and backslashes are where parsers disagree about the host.
    for (auto c : authority)
        if (c <= ' ' || c == 0x7f || c == '\\' || c == '@' || c == '%')
            return address;

    juce::String host, portText;
    if (authority.startsWithChar('['))
    {
        // For "[::1]:8443", close is 4, host is "[::1]" and portText is "8443". Anything other
        // than ':' right after ']' fails.
        const int close = authority.indexOfChar(']');
        if (close < 0)
            return address;
        host = authority.substring(0, close + 1).toLowerCase();
        const auto after = authority.substring(close + 1);
        if (after.isNotEmpty() && !after.startsWithChar(':'))
            return address;
        portText = after.substring(1);
        if (!isValidIpv6Literal(host))
            return address;
    }
    else
    {
        // The first colon splits host from port. A second colon stays in portText and fails
        // parsePort's digit check.
        const int portColon = authority.indexOfChar(':');
        host = (portColon < 0 ? authority : authority.substring(0, portColon)).toLowerCase();
        portText = portColon < 0 ? juce::String() : authority.substring(portColon + 1);
        if (host.endsWithChar('.'))
            host = host.dropLastCharacters(1); // the same name, written fully qualified
        if (!isValidHostName(host))
            return address;
    }

    if (!parsePort(portText, address.port))
        return address;

    // The fragment is dropped before the query is split off: "/p?q=1#f" gives path "/p" and query
    // "q=1".
    auto remainder = rest.substring(authorityEnd).upToFirstOccurrenceOf("#", false, false);
    const int question = remainder.indexOfChar('?');
    address.path = question < 0 ? remainder : remainder.substring(0, question);
    address.query = question < 0 ? juce::String() : remainder.substring(question + 1);
    if (address.path.isEmpty())
        address.path = "/";

    address.scheme = scheme.toLowerCase();
    address.host = host;
    // valid is set only here, so every early return above reports the address as not valid.
    address.valid = true;
    return address;
}

bool isLoopbackHost(juce::String const& host)
{
    // Compares exact strings against the parsed host, which is lower case and, for IPv6, bracketed
    // as "[::1]".
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

bool allows(juce::String const& url, std::vector<std::string> const& domains)
{
    const auto address = parse(url);
    if (!address.valid)
        return false;

    // Sign-in pages only over TLS; plain http is for local test services.
    if (address.scheme != "https" && !(address.scheme == "http" && isLoopbackHost(address.host)))
        return false;

    // Entries are normalised on each call, so the list may use any case or a trailing dot. An
    // empty entry is skipped.
    for (const auto& entry : domains)
    {
        const auto domain = normalisedDomain(entry);
        if (domain.isEmpty())
            continue;
        // The leading dot keeps "notexample.org" from matching "example.org", while
        // "a.example.org" does match.
        if (address.host == domain || address.host.endsWith("." + domain))
            return true;
    }

    return false;
}

} // namespace OauthDomainWhiteList

bool ApiClient::IsOauthDomainWhiteListed(juce::String const& url)
{
    return OauthDomainWhiteList::allows(url, OauthDomainWhiteList::Domains);
}

} // namespace pz::TNAPI
