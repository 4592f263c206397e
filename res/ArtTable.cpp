/*
 * Maps an icon resource or command id to the name of a toolkit theme icon through one constant
 * table held in id order. The lookup is a binary search, so the order is a hard rule, and the
 * compiler checks it before the search can be built. Nothing is allocated or changed at run time,
 * and the views handed out point at string literals that live as long as the program.
 */
#include "res/ArtTable.h"

#include <algorithm>
#include <iterator>

#include "res/Commands.h"

namespace missivant::res {
namespace {

// Sorted by id.
constexpr ArtEntry kArt[] = {
    {IDI_APP, "wxART_EXECUTABLE_FILE"},
    {ID_NEW_MESSAGE, "wxART_NEW"},
    {ID_FAQ, "wxART_HELP_BOOK"},
    {ID_TEST_CONNECTIVITY, "wxART_GO_FORWARD"},
    {ID_CHECK_FOR_UPDATES, "wxART_GO_DOWN"},
    {ID_FIND_FAILED_CONTACTS, "wxART_FIND"},
    {ID_NEW_EXTERNAL_LINK, "wxART_ADD_BOOKMARK"},
    {ID_EXTERNAL_DB_OPTIONS, "wxART_EXECUTABLE_FILE"},
    {IDI_IDLE, "wxART_TICK_MARK"},
    {IDI_POPUP_CLOSE, "wxART_CLOSE"},
    {IDI_FAQ, "wxART_HELP_BOOK"},
    {IDI_BUSY, "wxART_REDO"},
    {IDI_INBOX_MESSAGE, "wxART_INFORMATION"},
    {ID_FOLDERS_POPUP, "wxART_FOLDER_OPEN"},
    {ID_FIND, "wxART_FIND"},
    {ID_OUTLOOK_CONTACTS, "wxART_LIST_VIEW"},
    {ID_RELOAD_OUTLOOK, "wxART_REDO"},
    {ID_OUTLOOK_OPTIONS, "wxART_EXECUTABLE_FILE"},
    {ID_LOG_IN, "wxART_GO_FORWARD"},
    {ID_NEW_SMS_MESSAGE, "wxART_NEW"},
    {IDB_SPLASH, "wxART_MISSING_IMAGE"},
    {IDI_ABOUT, "wxART_INFORMATION"},
    {ID_DELETE, "wxART_DELETE"},
    {ID_FIND_AND_MANAGE, "wxART_FIND"},
    {ID_SEND_RECEIVE, "wxART_GO_FORWARD"},
    {ID_REPLY, "wxART_UNDO"},
    {ID_FORWARD, "wxART_REDO"},
    {ID_NEW_CONTACT, "wxART_NEW"},
    {ID_NEW_GROUP, "wxART_NEW_DIR"},
    {ID_PURCHASE_CREDITS, "wxART_PLUS"},
    {ID_CLAIM_CREDITS, "wxART_TICK_MARK"},
    {ID_REGISTER, "wxART_NEW"},
    {ID_WEB_PORTAL, "wxART_GO_HOME"},
    {ID_COMPACT_FOLDERS, "wxART_HARDDISK"},
    {ID_GET_DELIVERY_REPORT, "wxART_REPORT_VIEW"},
    {ID_INBOX_RULES, "wxART_LIST_VIEW"},
    {ID_SHOW_CONVERSATION, "wxART_HELP_SIDE_PANEL"},
    {ID_LOG_OUT, "wxART_QUIT"},
    {ID_DELETE_ALL_CONTACTS, "wxART_DELETE"},
    {ID_SETTINGS, "wxART_HELP_SETTINGS"},
    {ID_REMIND_ME, "wxART_TIP"},
    {ID_EXPORT_CONTACTS, "wxART_FILE_SAVE_AS"},
    {ID_IMPORT_CONTACTS, "wxART_FILE_OPEN"},
    {ID_REFRESH_LINKS, "wxART_REDO"},
    {ID_SPLIT_GROUPS, "wxART_CUT"},
    {ID_FIND_UNALLOCATED_CONTACTS, "wxART_FIND"},
    {ID_NEW_LUMICARD, "wxART_NORMAL_FILE"},
    {ID_EDIT_COPY, "wxART_COPY"},
    {ID_EDIT_CUT, "wxART_CUT"},
    {ID_EDIT_PASTE, "wxART_PASTE"},
    {ID_EDIT_SELECT_ALL, "wxART_LIST_VIEW"},
    {ID_EDIT_UNDO, "wxART_UNDO"},
    {ID_EDIT_REDO, "wxART_REDO"},
    {ID_APP_ABOUT, "wxART_INFORMATION"},
    {ID_APP_EXIT, "wxART_QUIT"},
};

// Compares each entry with the one before it, hence the start at 1. Equal ids fail as well as
// falling ones, so an id can have one icon only, while several ids may share the same icon name.
constexpr bool IsSorted() {
    for (std::size_t i = 1; i < std::size(kArt); ++i)
        if (kArt[i - 1].id >= kArt[i].id) return false;
    return true;
}

}  // namespace

std::string_view ArtIdFor(int id) {
    // A new row put in the wrong place stops the build here; otherwise the search could miss ids
    // that are in the table.
    static_assert(IsSorted(), "the art table must be sorted by id, without duplicates");
    // Finds the first entry whose id is not below the wanted one, which need not be a match: 301
    // lands on the entry for 2000, the next id after 300, and so gives an empty view. An id above
    // 57665 lands on the end, which must be tested before the entry is read.
    const auto it = std::lower_bound(std::begin(kArt), std::end(kArt), id,
                                     [](const ArtEntry& e, int key) { return e.id < key; });
    return it != std::end(kArt) && it->id == id ? it->art : std::string_view{};
}

}  // namespace missivant::res
