// The home pane's pages as the program shows them: which page a mode shows, and
// the page source with its placeholders filled and its loaded-state swaps made
// before it is loaded. Every value put into a page is HTML-escaped; nothing else
// of the page is changed. UI-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace missivant {

// Page modes of the home pane.
namespace page_mode {
inline constexpr int kNone = 0;
inline constexpr int kExternalSource = 1;
inline constexpr int kExternalGroup = 2;
inline constexpr int kExternalRoot = 11;
inline constexpr int kOutlookRoot = 16;
}  // namespace page_mode

namespace page_name {
inline constexpr char kHome[] = "HOME.HTM";
inline constexpr char kLoggedOut[] = "LOGGEDOUT.HTM";
inline constexpr char kExternalRoot[] = "XDBROOT.HTM";
inline constexpr char kExternalSource[] = "XDBDSNAME.HTM";
inline constexpr char kExternalGroup[] = "XDBGROUPNAME.HTM";
inline constexpr char kOutlookRoot[] = "OUTLOOKROOT.HTM";
inline constexpr char kBlank[] = "BLANK.HTM";
}  // namespace page_name

// What the pages show of the external sources and the Outlook link.
struct RichPageState {
    int mode = page_mode::kNone;
    bool outlookLoaded = false;
    bool sourcesLoaded = false;
    // Mode 1 and 2: the source (valid only when set).
    bool hasSource = false;
    std::string sourceName;        // the source's own name
    std::string sourceDetail;      // its second name (the data source name)
    std::uint32_t groupCount = 0;  // groups the source is divided into
    // Mode 2: the group.
    bool hasGroup = false;
    std::string groupName;
    std::uint32_t rangeStart = 0;
    std::uint32_t rangeEnd = 0;
};


// The page source with the placeholders and swaps of `state` applied:
// - Outlook page (16) while the Outlook link is loaded: "Load your" -> "Refresh your",
//   "activate_outlook_contacts" -> "refresh_outlook_contacts";
// - external-sources page (11) while the sources are loaded: "Load existing" ->
//   "Refresh existing", "load_datasources" -> "refresh_datasources";
// - external-source page (1) with a source: "<%XDB_DATASOURCE_NAME%>" ->
//   "Connection <name> (<detail>)", "<%XDB_GROUP_COUNT%>" -> the group count;
// - external-group page (2) with source and group: "<%XDB_GROUP_NAME%>",
//   "<%ITEM_COUNT%>" (end - start + 1), "<%RANGE_START%>", "<%RANGE_END%>".
// Numbers are written with thousands separators.
std::string FillRichPage(std::string source, const RichPageState& state);

// Where the pages come from: the resource library's page of that name when it has
// one, else the program's own. Null: the program's own only.
using LibraryPageSource = std::function<bool(std::string_view name, std::string& html)>;
// The source of a page (empty when neither has it).
std::string LoadRichPageSource(std::string_view name, const LibraryPageSource& library);

// The page name at the end of a "res://<module>/<name>" address (a query is dropped).
std::string PageNameOfResourceUrl(std::string_view url);

}  // namespace missivant
