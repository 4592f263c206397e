/*
 * Turns a page name and the pane's state into the HTML to load. The source is taken from the
 * library or the built-in pages, and the mode then picks which fixed texts in it are swapped. A
 * page whose data is not there yet comes back with its placeholders or first-time wording
 * untouched.
 */
#include "shell/RichContentPages.h"

#include "res/HtmlPages.h"
#include "storage/TextUtils.h"

namespace missivant {

std::string FillRichPage(std::string source, const RichPageState& state) {
    switch (state.mode) {
        case page_mode::kOutlookRoot:
            if (state.outlookLoaded) {
                ReplaceAll(source, "Load your", "Refresh your");
                ReplaceAll(source, "activate_outlook_contacts", "refresh_outlook_contacts");
            }
            break;
        case page_mode::kExternalRoot:
            if (state.sourcesLoaded) {
                ReplaceAll(source, "Load existing", "Refresh existing");
                ReplaceAll(source, "load_datasources", "refresh_datasources");
            }
            break;
        case page_mode::kExternalSource:
            if (state.hasSource) {
                ReplaceAll(source, "<%XDB_DATASOURCE_NAME%>",
                             EscapeHtml("Connection " + state.sourceName + " (" + state.sourceDetail + ")"));
                ReplaceAll(source, "<%XDB_GROUP_COUNT%>", FormatNumberGrouped(state.groupCount));
            }
            break;
        case page_mode::kExternalGroup:
            if (state.hasSource && state.hasGroup) {
                // Both ends count, so 101 to 200 gives 100; a reversed range gives 0 instead of
                // wrapping the unsigned subtraction.
                const std::uint32_t count =
                    state.rangeEnd >= state.rangeStart ? state.rangeEnd - state.rangeStart + 1 : 0;
                // Escaping turns a "<" in the name into an entity, so a name that looks like a
                // later placeholder is not filled in below.
                ReplaceAll(source, "<%XDB_GROUP_NAME%>", EscapeHtml(state.groupName));
                ReplaceAll(source, "<%ITEM_COUNT%>", FormatNumberGrouped(count));
                ReplaceAll(source, "<%RANGE_START%>", FormatNumberGrouped(state.rangeStart));
                ReplaceAll(source, "<%RANGE_END%>", FormatNumberGrouped(state.rangeEnd));
            }
            break;
        default:
            break;
    }
    return source;
}

std::string LoadRichPageSource(std::string_view name, const LibraryPageSource& library) {
    std::string html;
    // An empty page counts as not found, even when the library reports success.
    if (library && library(name, html) && !html.empty()) return html;
    return std::string(res::FindHtmlPage(name));
}

std::string PageNameOfResourceUrl(std::string_view url) {
    // The query is cut first because it may hold slashes: "x/HOME.HTM?a/b" gives "HOME.HTM", not
    // "b".
    const std::size_t query = url.find_first_of("?#");
    if (query != std::string_view::npos) url = url.substr(0, query);
    const std::size_t slash = url.find_last_of('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace missivant
