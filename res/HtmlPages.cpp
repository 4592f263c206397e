/*
 * Holds the program's HTML pages as string literals and hands them out by name. The pages share
 * one style block, which each styled page marks with a placeholder; the first successful lookup
 * fills the placeholders of all pages into a static list, and later lookups read from it. The list
 * of filled pages and the page table run in the same order, so an index into one is valid for the
 * other. The views returned point into static storage, so callers neither own nor free them.
 */
#include "res/HtmlPages.h"

#include <cctype>
#include <string>

namespace missivant::res {

namespace {

// Put in place of the %STYLE% marker inside each page's head, so a change here reaches all pages
// that carry the marker.
constexpr std::string_view kStyle = R"(<style>
body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 10pt; color: #222; margin: 0; background: #f4f7fa; }
.page { padding: 18px 24px; }
h1 { font-size: 16pt; color: #2a5d84; margin: 0 0 12px 0; font-weight: normal; }
h2 { font-size: 11pt; color: #2a5d84; margin: 18px 0 6px 0; }
.tasks a { display: block; padding: 6px 10px; margin: 3px 0; background: #fff; border: 1px solid #d5dee6; border-radius: 4px; color: #1d4f77; text-decoration: none; }
.tasks a:hover { background: #e9f1f8; }
.note { color: #666; font-size: 9pt; margin-top: 18px; }
</style>)";

struct Page {
    std::string_view name;
    std::string_view html;
};

// The pages carry the style block through the marker, filled at first use.
constexpr std::string_view kHome =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Home</title>%STYLE%</head>
<body><div class="page">
<h1>Welcome to Missivant</h1>
<h2>Messages</h2>
<div class="tasks">
<a href="app:send_std">Send a text message</a>
<a href="app:compose_richmessage">Create a Lumi-card</a>
</div>
<h2>Contacts</h2>
<div class="tasks">
<a href="app:create_contact">Add a contact</a>
<a href="app:create_group">Create a group</a>
<a href="app:import_contacts">Import contacts</a>
<a href="app:add_datasource">Link to an external contact database</a>
</div>
<h2>Account</h2>
<div class="tasks">
<a href="app:purchase_credits">Buy credits</a>
<a href="app:claim_credits">Claim credits</a>
<a href="app:contact_details">Contact us</a>
<a href="app:send_support_mail">E-mail support</a>
</div>
<p class="note">Help is in the Help group of the Support tab, or <a href="app:open_helpfile">open the help book</a>.</p>
</div></body></html>
)";

constexpr std::string_view kLoggedOut =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Logged out</title>%STYLE%</head>
<body><div class="page">
<h1>You are logged out</h1>
<p>Use Log In on the ribbon to open your profile again.</p>
<p class="note">Help is available in the <a href="app:open_helpfile">help book</a>.</p>
</div></body></html>
)";

constexpr std::string_view kXdbRoot =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>External contacts</title>%STYLE%</head>
<body><div class="page">
<h1>External contact databases</h1>
<div class="tasks">
<a href="app:add_datasource">Link to a new external contact database</a>
<a href="app:load_datasources">Load existing external contact databases</a>
<a href="app:setup_xdboptions">Start-up options of the external databases</a>
</div>
</div></body></html>
)";

// The <%...%> markers here and in the group page are not touched by the style step; they are still
// in the text that FindHtmlPage returns.
constexpr std::string_view kXdbSource =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>External source</title>%STYLE%</head>
<body><div class="page">
<h1><%XDB_DATASOURCE_NAME%></h1>
<p>This source is divided into <%XDB_GROUP_COUNT%> groups. Choose a group in the folder tree.</p>
</div></body></html>
)";

constexpr std::string_view kXdbGroup =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>External group</title>%STYLE%</head>
<body><div class="page">
<h1><%XDB_GROUP_NAME%></h1>
<p>This group holds <%ITEM_COUNT%> contacts, items <%RANGE_START%> to <%RANGE_END%> of its source.</p>
<div class="tasks">
<a href="app:view_group_contacts">View the contacts of this group</a>
<a href="app:send_std_xdb">Send a message to this group</a>
<a href="app:send_prs_xdb">Send a personalized message to this group</a>
<a href="app:import_contacts_xdb">Import these contacts as a group</a>
</div>
</div></body></html>
)";

constexpr std::string_view kOutlookRoot =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Contact folders</title>%STYLE%</head>
<body><div class="page">
<h1>Contact folders</h1>
<div class="tasks">
<a href="app:activate_outlook_contacts">Load your contact folders</a>
<a href="app:setup_outlook_options">Contact folder options</a>
</div>
</div></body></html>
)";

// Has no style marker, so it passes through the filling step unchanged. Its text is not empty,
// which keeps it distinct from the empty result for an unknown name.
constexpr std::string_view kBlank =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title></title></head><body></body></html>
)";

// The order fixes the index that FindHtmlPage uses for the filled pages and the order of
// HtmlPageNames. A new page needs only its row here.
const Page kPages[] = {
    {"HOME.HTM", kHome},           {"LOGGEDOUT.HTM", kLoggedOut},   {"XDBROOT.HTM", kXdbRoot},
    {"XDBDSNAME.HTM", kXdbSource}, {"XDBGROUPNAME.HTM", kXdbGroup}, {"OUTLOOKROOT.HTM", kOutlookRoot},
    {"BLANK.HTM", kBlank},
};

// Folds case byte by byte. The cast to unsigned char is needed because std::toupper is undefined
// for negative values, which a plain char above 127 can have.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Each page with the style block put in, built once.
const std::vector<std::string>& FilledPages() {
    // A function-local static is initialized once even when several threads arrive together. The
    // vector is never changed afterwards, so views into its strings stay valid.
    static const std::vector<std::string> filled = [] {
        std::vector<std::string> pages;
        for (const auto& page : kPages) {
            std::string html(page.html);
            const std::size_t at = html.find("%STYLE%");
            // 7 is the length of "%STYLE%". Only the first marker in a page is replaced, so a page
            // should carry just one.
            if (at != std::string::npos) html.replace(at, 7, kStyle);
            pages.push_back(std::move(html));
        }
        return pages;
    }();
    return filled;
}

}  // namespace

// Matches against the table of raw pages but returns the filled text at the same index. A name
// that matches nothing returns before the filled pages are built.
std::string_view FindHtmlPage(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kPages); ++i)
        if (EqualNoCase(kPages[i].name, name)) return FilledPages()[i];
    return {};
}

const std::vector<std::string_view>& HtmlPageNames() {
    // The views refer to the literals in the page table, not to copies, and are collected on the
    // first call.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& page : kPages) out.push_back(page.name);
        return out;
    }();
    return names;
}

}  // namespace missivant::res
