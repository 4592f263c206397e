/*
 * Converts between the HTML anchor of a link in a rich page and the fields of an action link.
 * Parsing takes the href and the visible text out of the anchor, then treats the link as mail, web
 * address or action query, in that order; the first kind that fits decides what the fields mean.
 * Building picks the kind again from the af field and writes the matching href. Values are decoded
 * on the way in, and mail and action values are percent-encoded on the way out, while web
 * addresses stay in address form.
 */
#include "richpages/ActionLink.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "gateway/UrlEncoding.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Turns the negative "not found" of FindNoCase into npos, so callers can treat it like a
// std::string search that ignores case.
std::size_t Find(std::string_view text, std::string_view sub, std::size_t start = 0) {
    const int at = FindNoCase(text, sub, static_cast<int>(start));
    return at < 0 ? std::string::npos : static_cast<std::size_t>(at);
}

// Takes its argument by value because DecodeUrl changes the string in place.
std::string Decoded(std::string text) {
    DecodeUrl(text);
    return text;
}

// The href attribute's value, with "&amp;" read as "&".
std::string Href(std::string_view anchor) {
    const std::size_t at = Find(anchor, "href=");
    if (at == std::string::npos) return {};
    std::size_t start = at + 5;
    std::size_t end;
    // A quoted value ends at the same kind of quote that opened it, so the other kind may occur
    // inside. An unquoted one ends at a space or the closing bracket.
    if (start < anchor.size() && (anchor[start] == '"' || anchor[start] == '\'')) {
        const char quote = anchor[start++];
        end = anchor.find(quote, start);
    } else {
        end = anchor.find_first_of(" >", start);
    }
    // Without an end mark the value runs to the end of the anchor.
    std::string href(
        anchor.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    ReplaceAll(href, "&amp;", "&");
    return href;
}

// The value of `key` in a query "k=v&k=v", decoded; empty when missing.
std::string QueryValue(std::string_view query, std::string_view key) {
    std::size_t pos = 0;
    // The last pair has no '&' after it, so amp becomes the query's size and pos ends one past it,
    // which stops the loop. An empty query makes one harmless pass.
    while (pos <= query.size()) {
        std::size_t amp = query.find('&', pos);
        if (amp == std::string_view::npos) amp = query.size();
        const std::string_view pair = query.substr(pos, amp - pos);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos) {
            std::string name(pair.substr(0, eq));
            // Equal length plus a match at 0 means the whole name is equal, ignoring case. The
            // first such pair wins, and decoding comes after the split so that an encoded '&'
            // stays inside its value.
            if (name.size() == key.size() && FindNoCase(name, key) == 0)
                return Decoded(std::string(pair.substr(eq + 1)));
        }
        pos = amp + 1;
    }
    return {};
}

// Lower-cases the host part of "host[:port]/path?query#x".
std::string LowerHost(std::string address) {
    // Stops at the first '/', '?' or '#', because paths and queries can be case-sensitive:
    // "HOST:80/Path" becomes "host:80/Path".
    const std::size_t end = address.find_first_of("/?#");
    for (std::size_t i = 0; i < (end == std::string::npos ? address.size() : end); ++i)
        address[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(address[i])));
    return address;
}

}  // namespace

// Keeps letters, digits and the listed marks and writes other bytes as %XX, so a space becomes %20
// and '&' becomes %26. A multi-byte UTF-8 character is escaped one byte at a time.
std::string EncodeActionValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ';' || c == ':' ||
            c == '/' || c == ',' || c == '@' || c == '!' || c == '*' || c == '(' || c == ')' || c == '$' ||
            c == '\'') {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminating null.
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", c);
            out += esc;
        }
    }
    return out;
}

// Resets the object first, so nothing from an earlier parse remains in fields that the new link
// does not set.
void CRMActionLink::ParseAnchor(std::string_view anchorHtml) {
    *this = CRMActionLink();
    std::string anchor(anchorHtml);
    const std::string href = Href(anchor);
    std::string text = ExtractElementText(anchor);
    ReplaceAll(text, "&amp;", "&");
    ReplaceAll(text, "&nbsp;", "");
    linkText = Decoded(text);

    // The address goes to av and the subject to rm: "mailto:bob?subject=Hi" gives av "bob" and rm
    // "Hi".
    if (Find(href, "mailto:") == 0) {
        af = "mailto:";
        const std::size_t q = href.find('?');
        av = Decoded(href.substr(7, q == std::string::npos ? std::string::npos : q - 7));
        if (q != std::string::npos) rm = QueryValue(std::string_view(href).substr(q + 1), "subject");
        return;
    }
    // The colon is part of the match, so "http:" cannot match an https link. The whole rest of the
    // address, query included, goes to av undecoded.
    for (std::string_view scheme : {"http:", "https:"}) {
        if (Find(href, scheme) == 0) {
            af = std::string(scheme);
            std::string address = href.substr(scheme.size());
            if (address.rfind("//", 0) == 0) address.erase(0, 2);
            av = LowerHost(address);
            return;
        }
    }
    // An action link without text shows a placeholder for its image and keeps the image tag, which
    // BuildAnchor then writes instead of the placeholder.
    if (linkText.empty()) {
        const std::size_t img = Find(anchor, "<IMG");
        if (img != std::string::npos) {
            linkText = "[image]";
            const std::size_t close = anchor.find('>', img);
            imageTag = anchor.substr(img, close == std::string::npos ? std::string::npos : close + 1 - img);
        } else {
            linkText = Decoded(anchor);
        }
    }
    const std::size_t q = href.find('?');
    const std::string_view query =
        q == std::string::npos ? std::string_view() : std::string_view(href).substr(q + 1);
    av = QueryValue(query, "av");
    af = QueryValue(query, "af");
    rm = QueryValue(query, "rm");
    rt = QueryValue(query, "rt");
    rr = QueryValue(query, "rr");
    cp = QueryValue(query, "cp");
}

std::string CRMActionLink::BuildAnchor() const {
    const std::string text = imageTag.empty() ? linkText : imageTag;
    if (af.find("mailto:") != std::string::npos) {
        return "<a href=\"mailto:" + EncodeActionValue(av) + "?subject=" + EncodeActionValue(rm) + "\">" +
               text + "</a>";
    }
    if (af.find("http:") != std::string::npos || af.find("https:") != std::string::npos) {
        std::string address = av;
        std::string scheme = af.find("https:") != std::string::npos ? "https" : "http";
        // An address that still carries its scheme keeps it.
        for (std::string_view s : {"https://", "http://"}) {
            // Dropping the last three characters, "://", leaves the scheme name. This scheme
            // overrides the one from af, and cutting it off the address keeps it from appearing
            // twice.
            if (Find(address, s) == 0) {
                scheme = std::string(s.substr(0, s.size() - 3));
                address.erase(0, s.size());
                break;
            }
        }
        std::string href = scheme + "://" + LowerHost(address);
        // A bare double quote would end the href attribute early.
        ReplaceAll(href, "\"", "%22");
        return "<a href=\"" + href + "\">" + text + "</a>";
    }
    // An empty af is written as "na", so parsing the built anchor gives "na" rather than an empty
    // field.
    const std::string flags = af.empty() ? std::string("na") : EncodeActionValue(af);
    return "<a href=\"rmaction.aspx?av=" + EncodeActionValue(av) + "&af=" + flags +
           "&rm=" + EncodeActionValue(rm) + "&rt=" + EncodeActionValue(rt) + "&rr=" + EncodeActionValue(rr) +
           "&cp=" + EncodeActionValue(cp) + "&ss=" + EncodeActionValue(ss) + "\">" + text + "</a>";
}

}  // namespace missivant
