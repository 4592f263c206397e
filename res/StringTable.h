// The program's own string table: texts by string id. The ids are those of
// the original resource script; a resource library file beside the program
// may override them (storage/ResourceLibrary).
#pragma once

#include <string_view>

namespace missivant::res {

// String ids. An id marked "library only" has no text of the program's own: it is
// empty unless the resource library beside the program supplies it.
enum StringId : int {
    IDS_PRODUCT_TITLE = 25005,          // "Missivant": caption of every message box
    IDS_BRAND_NAME = 25008,             // the service's brand name in texts
    IDS_SUPPORT_EMAIL = 25017,          // the support e-mail address
    IDS_PRODUCT_FOLDER = 25021,         // folder of the program's data in the user's data folder
    IDS_MAX_SINGLE_PART_CHARS = 25023,  // characters of one single-part message (1..160)
    IDS_MESSAGE_FOOTER = 25024,         // footer appended to outgoing messages (library only)
    IDS_BRAND_CODE = 25025,             // four-letter brand code (library only)
    IDS_API_HOST = 25029,               // fixed API host of a branded build (library only)
    IDS_MAIN_WINDOW_CLASS = 25030,      // main window class name, the single-instance key
    // The service's host table: the host of site number n is string 25100 + n.
    IDS_SERVICE_HOST_SITE1 = 25101,
    IDS_SERVICE_HOST_SITE2 = 25102,
    IDS_SERVICE_HOST_SITE3 = 25103,
    IDS_SERVICE_HOST_SITE4 = 25104,
    IDS_SERVICE_HOST_SITE5 = 25105,
    IDS_SERVICE_HOST_SITE6 = 25106,
    IDS_SERVICE_HOST_SITE7 = 25107,
    IDS_SERVICE_HOST_SITE8 = 25108,
    IDS_SERVICE_HOST_SITE9 = 25109,
    IDS_REST_API_HOST = 25110,        // host of the service's REST interface (log-in check)
    IDS_WEB_HOST = 25111,             // the service's public web host (country list)
    IDS_RICH_LINK_PREFIX = 25112,     // address prefix of the rich-message service's click links
    IDS_SHORT_LINK_PREFIX = 25113,    // address prefix of the short-link service's links
    IDS_RICH_MESSAGE_HOST = 25114,    // host of the rich-message service (pages, batches, answers)
    IDS_REPLY_LINK_HOST = 25115,      // host of the reply-link service
    IDS_AFX_DEFAULT_CAPTION = 57344,  // caption of boxes shown without one
};

// The built-in text of a string id; empty when the program has none.
std::string_view BuiltinString(int id);

}  // namespace missivant::res
