/*
 * Builds the page the browser shows once the loopback sign-in ends, and the HTTP reply that
 * carries it. A private table turns a client identifier and the outcome into a display name, a
 * logo and a link, with addresses taken from an Endpoints value. `document` puts that together
 * with the outcome's heading, message and colours, and with icons and fonts loaded from the maker
 * site. `reply` puts the fixed HTTP head in front. The overloads without Endpoints read the
 * addresses configured at call time.
 */
#include "features/account/SignInResultPage.h"

#include "app/Endpoints.h"
#include "app/SharedConstants.h"
#include "features/update/Products.h"

namespace pz::Features::Account
{

namespace
{
// What the page shows for one client: its display name, the logo's image source (a data URI
// written straight into `src`) and the address the logo links to.
struct Product
{
    std::string name;
    std::string logo;
    std::string link;
};

// Trims every trailing slash of the base before the path is appended, so a path that starts with
// one gives exactly one separator: base "a/b//" with path "/c" gives "a/b/c".
std::string siteAddress(juce::URL const& base, juce::String const& path)
{
    auto text = base.toString(false).trimCharactersAtEnd("/");
    return (text + path).toStdString();
}

std::string nameOf(pz::Features::UpdateManager::ClientId id)
{
    return pz::Features::Products::displayName(id).toStdString();
}

// Compares against the known client identifiers in order and takes the first match. Any other
// identifier falls back to the generic name, the default logo and the maker site root. Only two
// entries switch to a red logo when the sign-in failed.
Product productFor(std::string const& clientId, bool succeeded, pz::App::Endpoints const& endpoints)
{
    namespace Ids = pz::TNAPI::ClientIds;
    using Id = pz::Features::UpdateManager::ClientId;
    // Holds `endpoints` by reference; it is used only within this call.
    const auto maker = [&endpoints](juce::String const& path)
    { return siteAddress(endpoints.makerSite, path); };

    if (clientId == Ids::Wqd)
        return {nameOf(Id::Wqd), wqdSvgDataUri, siteAddress(endpoints.webRoot, "/wqd")};
    if (clientId == Ids::Corvel)
        return {nameOf(Id::Corvel), succeeded ? corvelSvgDataUri : corvelSvgDataUriRed, maker("/corvel")};
    if (clientId == Ids::Pennic)
        return {nameOf(Id::Pennic), succeeded ? plixSvgDataUri : plixSvgDataUriRed, maker("/pennic")};
    if (clientId == Ids::Stowport)
        return {nameOf(Id::Stowport), wqdSvgDataUri, maker("/")};
    return {"Brevant", wqdSvgDataUri, maker("/")};
}
} // namespace

std::string SignInResultPage::productName(std::string const& clientId)
{
    // Only the name is read, and no entry's name depends on the addresses, so the default
    // endpoints serve.
    return productFor(clientId, true, pz::App::Endpoints::defaults()).name;
}

std::string SignInResultPage::reply(std::string const& clientId, bool succeeded)
{
    // Reads the addresses configured now, as the header asks, on the message thread; other threads
    // pass their own Endpoints.
    return reply(clientId, succeeded, pz::App::Endpoints::current());
}

std::string SignInResultPage::reply(std::string const& clientId, bool succeeded,
                                    pz::App::Endpoints const& endpoints)
{
    // The head gives no length, so the browser takes the page to end when the connection closes.
    return httpHead + document(clientId, succeeded, endpoints);
}

std::string SignInResultPage::document(std::string const& clientId, bool succeeded)
{
    return document(clientId, succeeded, pz::App::Endpoints::current());
}

std::string SignInResultPage::document(std::string const& clientId, bool succeeded,
                                       pz::App::Endpoints const& endpoints)
{
    const auto product = productFor(clientId, succeeded, endpoints);
    // The configured addresses end up in attribute values.
    const auto maker = escaped(siteAddress(endpoints.makerSite, "/"));

    const std::string heading = succeeded ? "Sign-in Successful" : "Sign-in Failed";
    const std::string message =
        succeeded
            ? "You have successfully signed in to " + product.name + ". You may close this window."
            : "There's a problem with signing in, which might be caused by network issues.<br><br> Please "
              "close this browser window and try logging in again.  If you keep having trouble, please "
              "check your firewall settings.";
    // `dark` colours the container and the paragraph text; `bright` is the paragraph's background.
    const auto& dark = succeeded ? brandDarkGreen : brandDarkRed;
    const auto& bright = succeeded ? brandGreen : brandRed;

    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n";
    html += "<meta charset=\"UTF-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n";
    html += "<title>" + product.name + " - " + heading + "</title>\n";
    html += "<link rel=\"icon\" href=\"" + maker + "favicon.svg\" type=\"image/svg+xml\">\n";
    html += "<link rel=\"icon\" href=\"" + maker + "favicon.png\" type=\"image/png\" sizes=\"32x32\">\n";
    html += "<meta name=\"description\" content=\"An accessible music creation tool to enhance and simplify "
            "modern workflows.\">\n";
    html += "<style>\n";
    // One @font-face rule per face, loading a woff2 file from the maker site's fonts folder inside
    // a single-quoted url(), which is why `maker` is escaped.
    const auto fontFace = [&maker](std::string const& family, std::string const& file, int weight)
    {
        return "@font-face { font-family: '" + family + "'; src: url('" + maker + "fonts/" + file +
               ".woff2') format('woff2'); font-weight: " + std::to_string(weight) +
               "; font-style: normal; font-display: swap; }\n";
    };
    html += fontFace("Brevant Mono", "brevant-mono-regular", 400);
    html += fontFace("Brevant Mono", "brevant-mono-bold", 700);
    html += fontFace("Brevant Sans", "brevant-sans-medium", 500);
    html += fontFace("Brevant Sans", "brevant-sans-regular", 400);
    // 62.5% makes 1rem 10px under the common 16px browser default; wider windows raise it step by
    // step to 100% at 1920px.
    html += "html { font-size: 62.5%; }\n";
    html += "@media (min-width: 1280px) { html { font-size: 75%; } }\n";
    html += "@media (min-width: 1440px) { html { font-size: 80%; } }\n";
    html += "@media (min-width: 1600px) { html { font-size: 90%; } }\n";
    html += "@media (min-width: 1920px) { html { font-size: 100%; } }\n";
    html += "body { margin-top: 5rem; font-family: 'Brevant Sans', ui-sans-serif, system-ui, -apple-system, "
            "BlinkMacSystemFont, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, 'Noto Sans', sans-serif, "
            "'Apple Color Emoji', 'Segoe UI Emoji', 'Segoe UI Symbol', 'Noto Color Emoji'; background: " +
            backgroundColor + "; color: " + textColor1 + "; text-align: left; }\n";
    html += ".container { padding: 0; max-width: 40rem; margin-left: auto; margin-right: auto; background: " +
            dark + "; }\n";
    html += ".header { padding: 3rem; padding-bottom: 0; }\n";
    html += ".brevant-logo { height: 2.0rem; margin-bottom: 1.5rem; }\n";
    html += "h1 { margin-top: 0; margin-bottom: 1.5rem; font-size: 2.25rem; font-weight: normal; }\n";
    html += "p { padding: 1.5rem 3rem; font-size: 1.5rem; color: " + dark + "; background: " + bright +
            "; margin-bottom: 0; }\n";
    html += "</style>\n</head>\n<body>\n";
    html += "<div class=\"container\">\n<div class=\"header\">\n";
    // The link is escaped because it comes from configured addresses; the logo is one of the fixed
    // data URIs and goes in as it is.
    html += "<a href=\"" + escaped(product.link) + "\"><img class=\"brevant-logo\" src=\"" + product.logo +
            "\" alt=\"Brevant Logo\"></a>\n";
    html += "<h1>" + heading + "</h1>\n";
    // The failure message holds `<br>` markup, so it is inserted unescaped.
    html += "</div>\n<p>" + message + "</p>\n</div>\n</body>\n</html>\n";
    return html;
}

// Replaces the five characters &, ", <, >, ' and copies every other byte unchanged, so UTF-8
// passes through: a"b&c becomes a&quot;b&amp;c. Text that already holds an entity is escaped
// again, so "&amp;" becomes "&amp;amp;".
std::string SignInResultPage::escaped(std::string const& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace pz::Features::Account
