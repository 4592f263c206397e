// The help pages the link selector shows beside its choices. A page of the same
// name in the common data folder is shown instead when one is installed.
#include <cctype>

#include "richpages/LinkEditing.h"

namespace missivant {

namespace {

// Both views point at string literals, which live as long as the program, so an entry or its html
// can be handed out without copying or freeing.
struct HelpPage {
    std::string_view name;
    std::string_view html;
};

// The lookup walks this table from the top and stops at the first matching name, so a second entry
// with the same name would never be shown. The pages are raw string literals: their line breaks
// belong to the html, and a parenthesis followed directly by a double quote would end the text
// early.
constexpr HelpPage kPages[] = {
    {"user_action_link.htm",
     R"(<html><body><h3>User Selection Link</h3>
<p>A choice your reader can touch, such as <b>Yes</b>, <b>No</b> or <b>Book me in</b>.</p>
<p>When the reader chooses it, you receive a message in your Inbox that carries the link's
reporting code, so you can tell which choice was made and by whom.</p>
<p>After the choice the reader can return to this page, go to another published page, return
to the master page or go to a web address.</p></body></html>)"},
    {"page_to_page_links.htm",
     R"(<html><body><h3>Page to Page Link</h3>
<p>Opens another Lumi-card that you have already published, so several pages can form a small
site: a menu page, an offer page, a map page and so on.</p>
<p>Choose the page with the browse button and type the text of the link.</p></body></html>)"},
    {"internet_message_link.htm",
     R"(<html><body><h3>Internet Message Link</h3>
<p>Lets your reader type a short message back to you from the page. The message arrives in your
Inbox like any other reply.</p></body></html>)"},
    {"opt_out.htm",
     R"(<html><body><h3>Opt-Out Link</h3>
<p>Lets your reader ask not to receive any more messages from you. The reader is asked to confirm
first, and the request arrives in your Inbox with its reporting code.</p>
<p>Include an opt-out link on every page you send to a distribution list.</p></body></html>)"},
    {"email_link.htm",
     R"(<html><body><h3>E-Mail Link</h3>
<p>Opens the reader's e-mail program with a new message to the address you give, and with the
subject you give.</p></body></html>)"},
    {"custom_link.htm",
     R"(<html><body><h3>Custom Link</h3>
<p>Opens a web address of your choice, such as your web site or a booking form.</p></body></html>)"},
};

// The length test comes first so that the loop can index b with a's positions. "Opt_Out.HTM"
// equals "opt_out.htm".
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts are needed because tolower is undefined for negative char values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The whole name must match, so a name with a folder in front finds nothing.
std::string_view EmbeddedLinkHelpPage(std::string_view fileName) {
    for (const HelpPage& page : kPages)
        if (SameName(page.name, fileName)) return page.html;
    // An unknown or empty name gives an empty view, which callers can test with empty().
    return {};
}

}  // namespace missivant
