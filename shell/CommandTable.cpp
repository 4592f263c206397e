/*
 * Holds the program's commands, ribbon pages, menus and shortcut keys as plain data, built once on
 * the first call of Get and constant afterwards. Pages, menus and keys refer to commands by id,
 * and a command may in turn name a popup menu by id, so an entry in one list often needs its
 * partner in another. The display texts are not stored here: the static functions load a resource
 * string on each call and pick the line they need from it.
 */
#include "shell/CommandTable.h"

#include <algorithm>

#include "res/Commands.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

using namespace res;

namespace {

std::string StringOf(int id) {
    return GetResourceLibrary().LoadString(id);
}

// A popup of 0 means that the command has no menu; another value is the id of a MenuDef in menus_.
CommandInfo Cmd(int id, CommandRoute route, bool unavailable = false, int popup = 0) {
    return CommandInfo{id, route, unavailable, popup};
}

// With no text given, the item carries the command id alone, as in the popup menus of the ribbon
// commands; the main, tray and status pane menus bring their own wording.
MenuItem Item(int id, std::string text = {}) {
    MenuItem item;
    item.id = id;
    item.text = std::move(text);
    return item;
}

// A separator is an item with nothing set. An item that opens a submenu has no id set either, so
// code that tells the two apart must look at the submenu as well.
MenuItem Separator() {
    return MenuItem{};
}

// Shorthand for plain buttons; controls of another kind or size are written out in full in the
// page list.
RibbonControl Large(int id, bool startsGroup = false) {
    return RibbonControl{id, ControlKind::Button, ControlSize::Large, startsGroup};
}
RibbonControl Small(int id, bool startsGroup = false) {
    return RibbonControl{id, ControlKind::Button, ControlSize::Small, startsGroup};
}

}  // namespace

// Cuts at each newline and keeps empty pieces: "a\nb" gives "a" and "b", "a\n" gives "a" and "",
// and "" gives one empty line. The result therefore has at least one element, which ToolTip, Label
// and Link rely on when they take the first line unchecked. A carriage return is not removed.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Tested after the push, so the text behind the last newline is included.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

const CCommandTable& CCommandTable::Get() {
    // A function-local static is initialised once even if several threads arrive together, and the
    // resulting references and pointers stay valid until the program ends.
    static const CCommandTable table;
    return table;
}

// Fills the four lists in one go. Nothing here checks that an id used in a page, menu or shortcut
// also appears among the commands, so a new command has to be entered in each list where it is
// wanted.
CCommandTable::CCommandTable() {
    constexpr auto View = CommandRoute::View;
    constexpr auto Frame = CommandRoute::Frame;
    constexpr auto App = CommandRoute::App;
    constexpr auto Placeholder = CommandRoute::Placeholder;
    constexpr bool kLater = true;  // the window behind it belongs to a later part of the program

    // Each id should appear once, since Find stops at the first match. Several commands give their
    // own id as popup: command ids and menu ids share one range of numbers here, so ID_FIND is
    // both a command and the key of the menu that drops down from its button. A command listed
    // with a popup needs a menu of that id further down.
    commands_ = {
        // New messages and the compose windows.
        Cmd(ID_NEW_MESSAGE, Frame, kLater),
        Cmd(ID_NEW_SMS_MESSAGE, Frame, kLater, ID_NEW_SMS_MESSAGE),
        Cmd(ID_NEW_MESSAGE_ALT, Frame, kLater),
        Cmd(ID_NEW_PERSONALIZED, Frame, kLater),
        Cmd(ID_NEW_REPLY_LINK, Frame, kLater),
        Cmd(ID_NEW_REPLY_LINK_ALT, Frame, kLater),
        Cmd(ID_NEW_REPLY_LINK_GROUP, Frame, kLater),
        Cmd(ID_NEW_TO_SELECTED, Frame, kLater),
        Cmd(ID_NEW_TO_GROUP, Frame, kLater),
        Cmd(ID_NEW_TO_GROUP_ALT1, Frame, kLater),
        Cmd(ID_NEW_TO_GROUP_ALT2, Frame, kLater),
        Cmd(ID_NEW_PERS_TO_GROUP, Frame, kLater),
        Cmd(ID_NEW_PERS_TO_GROUP_ALT1, Frame, kLater),
        Cmd(ID_NEW_PERS_TO_GROUP_ALT2, Frame, kLater),
        Cmd(ID_NEW_REPLY_LINK_TO_GROUP, Frame, kLater),
        Cmd(ID_NEW_PERS_REPLY_LINK_TO_GROUP, Frame, kLater),
        Cmd(ID_NEW_STD_TEMPLATE, Frame, kLater),
        Cmd(ID_NEW_PERS_TEMPLATE, Frame, kLater),
        Cmd(ID_NEW_LUMICARD, Frame, kLater),
        Cmd(ID_SHOW_CONVERSATION, Frame, kLater),
        Cmd(ID_REMIND_ME, Frame, kLater),
        Cmd(ID_SEND_RECEIVE, Frame, kLater),
        Cmd(ID_MINIMIZE_TO_TRAY, Frame),
        Cmd(ID_OPEN_FROM_TRAY, Frame),
        // Contacts, groups, rules and linked sources.
        Cmd(ID_NEW_CONTACT, Frame, kLater),
        Cmd(ID_NEW_GROUP, Frame, kLater),
        Cmd(ID_SPLIT_GROUPS, Frame, kLater),
        Cmd(ID_DELETE_VIEWED_GROUP, Frame, kLater),
        Cmd(ID_DELETE_VIEWED_GROUP_AND_CONTACTS, Frame, kLater),
        Cmd(ID_DELETE_TREE_GROUP, Frame, kLater),
        Cmd(ID_EDIT_TREE_GROUP, Frame, kLater),
        Cmd(ID_IMPORT_CONTACTS, Frame, kLater),
        Cmd(ID_EXPORT_CONTACTS, Frame, kLater),
        Cmd(ID_INBOX_RULES, Frame, kLater),
        Cmd(ID_MANAGE_INBOX_RULES, Frame, kLater),
        Cmd(ID_NEW_INBOX_RULE, Frame, kLater),
        Cmd(ID_NEW_EXTERNAL_LINK, Frame, kLater, ID_NEW_EXTERNAL_LINK),
        Cmd(ID_EXTERNAL_DB_OPTIONS, Frame, kLater),
        Cmd(ID_ITEM_PROPERTIES, Frame, kLater),
        Cmd(ID_REFRESH_ITEM, Frame, kLater),
        Cmd(ID_REMOVE_LINK, Frame, kLater),
        Cmd(ID_IMPORT_FOLDER_CONTACTS, Frame, kLater),
        Cmd(ID_VIEW_SUBGROUP_CONTACTS, Frame, kLater),
        Cmd(ID_REFRESH_LINKS, Frame, kLater),
        Cmd(ID_LOAD_OUTLOOK_CONTACTS, Frame, kLater),
        Cmd(ID_OUTLOOK_CONTACTS, Frame, kLater, ID_OUTLOOK_CONTACTS),
        Cmd(ID_RELOAD_OUTLOOK, Frame, kLater),
        Cmd(ID_OUTLOOK_OPTIONS, Frame, kLater),
        // Account, web, folders and the window.
        Cmd(ID_PURCHASE_CREDITS, Frame, kLater),
        Cmd(ID_CLAIM_CREDITS, Frame, kLater),
        Cmd(ID_REGISTER, Frame, kLater),
        Cmd(ID_WEB_PORTAL, Frame, kLater),
        Cmd(ID_FAQ, Frame),
        Cmd(ID_EMAIL_SUPPORT, Frame),
        Cmd(ID_WEB_SITE, Frame),
        Cmd(ID_OPEN_DATA_FOLDER, Frame),
        Cmd(ID_OPEN_APP_FOLDER, Frame),
        Cmd(ID_EMPTY_DELETED_ITEMS, Frame, kLater),
        Cmd(ID_CUSTOMIZE, Frame),
        Cmd(ID_PREVIEW_PANE, Frame),
        Cmd(ID_PANE_USER, Frame, false, IDR_USER_PANE_MENU),
        Cmd(ID_PANE_CREDITS, Frame, false, IDR_CREDITS_PANE_MENU),
        Cmd(ID_PANE_CONNECTION, Frame, false, IDR_CONNECTION_PANE_MENU),
        Cmd(ID_MOVE_TO_FOLDER, Placeholder),
        Cmd(ID_POPUP_PARENT, Placeholder),
        Cmd(ID_FOLDERS_POPUP, Placeholder, false, ID_FOLDERS_POPUP),
        Cmd(ID_PLACEHOLDER_27048, Placeholder),
        Cmd(ID_ACCOUNT_POPUP, Placeholder),
        Cmd(ID_PLACEHOLDER_27061, Placeholder),
        Cmd(ID_PLACEHOLDER_27062, Placeholder),
        Cmd(ID_PLACEHOLDER_27063, Placeholder),
        Cmd(ID_PLACEHOLDER_27064, Placeholder),
        Cmd(ID_PLACEHOLDER_27065, Placeholder),
        Cmd(ID_FILE_BUTTON, Frame),
        Cmd(ID_NEXT_PANE, Frame),
        Cmd(ID_PREV_PANE, Frame),
        // Commands of the current view.
        Cmd(ID_REPLY, View),
        Cmd(ID_REPLY_ALL, View),
        Cmd(ID_FORWARD, View),
        Cmd(ID_VIEW_COMMAND_32782, View),
        Cmd(ID_DELETE, View, false, ID_DELETE),
        Cmd(ID_GET_DELIVERY_REPORT, View),
        Cmd(ID_DELETE_SELECTED_GROUPS, View),
        Cmd(ID_DELETE_SELECTED_GROUPS_AND_CONTACTS, View),
        Cmd(ID_ATTACH_AND_SEND, View),
        Cmd(ID_EDIT_PASTE, View),
        Cmd(ID_EDIT_COPY, View),
        Cmd(ID_EDIT_CUT, View),
        Cmd(ID_EDIT_UNDO, View),
        Cmd(ID_EDIT_REDO, View),
        Cmd(ID_EDIT_SELECT_ALL, View),
        Cmd(ID_FILE_OPEN, View),
        Cmd(ID_FILE_SAVE, View),
        Cmd(ID_FILE_PRINT, View),
        Cmd(ID_UNASSIGNED_CTRL_K, CommandRoute::None),
        // Commands of the application.
        Cmd(ID_APP_ABOUT, App),
        Cmd(ID_APP_EXIT, App),
        Cmd(ID_COMPACT_FOLDERS, App, kLater),
        Cmd(ID_DELETE_ALL_CONTACTS, App, kLater),
        Cmd(ID_SETTINGS, App, kLater),
        Cmd(ID_TEST_CONNECTIVITY, App, kLater),
        Cmd(ID_CHECK_FOR_UPDATES, App, kLater),
        Cmd(ID_FIND_AND_MANAGE, App, kLater),
        Cmd(ID_FIND, App, kLater, ID_FIND),
        Cmd(ID_FIND_FAILED_CONTACTS, App, kLater),
        Cmd(ID_FIND_UNALLOCATED_CONTACTS, App, kLater),
        Cmd(ID_LOG_IN, App, kLater),
        Cmd(ID_LOG_OUT, App, kLater),
    };

    using CK = ControlKind;
    using CS = ControlSize;
    // Each page has a title string, a flag set for the account options page alone, and its groups
    // of controls. The popup kinds are used for commands that name a popup above. ID_DELETE shows
    // that the kind belongs to the control and not to the command: it is a plain button on the
    // home page and a split button on the contacts page. The hyperlinks carry string ids instead
    // of command ids, so Find returns null for them; Link takes such ids apart.
    pages_ = {
        {IDS_TAB_HOME,
         false,
         {{IDS_GROUP_CREATE,
           {{ID_NEW_SMS_MESSAGE, CK::SplitPopup, CS::Large, false},
            Large(ID_NEW_LUMICARD),
            Large(ID_REMIND_ME)}},
          {IDS_GROUP_GENERAL,
           {Large(ID_SEND_RECEIVE, true), Small(ID_REPLY), Small(ID_FORWARD), Small(ID_DELETE),
            Large(ID_FIND_AND_MANAGE, true), Large(ID_GET_DELIVERY_REPORT), Large(ID_INBOX_RULES),
            Large(ID_SHOW_CONVERSATION)}},
          {IDS_GROUP_CLIPBOARD,
           {Small(ID_EDIT_PASTE), Small(ID_EDIT_COPY), Small(ID_EDIT_CUT), Small(ID_EDIT_UNDO, true),
            Small(ID_EDIT_REDO), Small(ID_EDIT_SELECT_ALL)}}}},
        {IDS_TAB_CONTACTS,
         false,
         {{IDS_GROUP_LOCAL_CONTACTS, {Large(ID_NEW_CONTACT), Large(ID_NEW_GROUP), Large(ID_SPLIT_GROUPS)}},
          {IDS_GROUP_EXTERNAL_CONTACTS,
           {{ID_NEW_EXTERNAL_LINK, CK::SplitPopup, CS::Large, false},
            {ID_OUTLOOK_CONTACTS, CK::ButtonPopup, CS::Large, false},
            Large(ID_IMPORT_CONTACTS),
            Large(ID_EXPORT_CONTACTS)}},
          {IDS_GROUP_MANAGE_CONTACTS,
           {{ID_FIND, CK::SplitPopup, CS::Large, false}, {ID_DELETE, CK::SplitPopup, CS::Small, false}}}}},
        {IDS_TAB_MY_ACCOUNT,
         false,
         {{IDS_GROUP_CREDITS, {Large(ID_CLAIM_CREDITS), Large(ID_PURCHASE_CREDITS)}},
          {IDS_GROUP_ACCOUNT, {Large(ID_WEB_PORTAL), Large(ID_LOG_OUT), Large(ID_SETTINGS, true)}}}},
        {IDS_TAB_SUPPORT,
         false,
         {{IDS_GROUP_SUPPORT,
           {Large(ID_CHECK_FOR_UPDATES),
            Large(ID_TEST_CONNECTIVITY),
            Large(ID_COMPACT_FOLDERS),
            {ID_FOLDERS_POPUP, CK::ButtonPopup, CS::Automatic, false}}},
          {IDS_GROUP_QUICK_LINKS,
           {{IDS_LINK_WEB_SITE, CK::Hyperlink, CS::Automatic, false},
            {IDS_LINK_EMAIL_SUPPORT, CK::Hyperlink, CS::Automatic, false},
            {IDS_LINK_CONTACT_US, CK::Hyperlink, CS::Automatic, false}}},
          {IDS_GROUP_HELP, {Large(ID_FAQ), Large(ID_APP_ABOUT)}}}},
        {IDS_TAB_ACCOUNT_OPTIONS,
         true,
         {{IDS_GROUP_ACCOUNT_OPTIONS,
           {{ID_LOG_IN, CK::Button, CS::CaptionOnly, false},
            {ID_REGISTER, CK::Button, CS::CaptionOnly, false},
            {ID_APP_EXIT, CK::Button, CS::CaptionOnly, false}}}}},
    };

    // Built beforehand because it is nested: the entry has a submenu title and items of its own
    // but no command id, and it is copied into the new message menu below.
    MenuItem templates;
    templates.submenu = "Message Template";
    templates.items = {Item(ID_NEW_STD_TEMPLATE), Item(ID_NEW_PERS_TEMPLATE)};
    // The first six menus have ids of their own; the rest are keyed by the id of the command that
    // opens them. Apart from the folders menu, those repeat that command as their first item, so
    // the main action of a split button can also be chosen from its list. The two menus titled
    // "&File" differ only by id, which is what FindMenu goes by.
    menus_ = {
        {IDR_MAINFRAME,
         "&File",
         {Item(ID_NEW_MESSAGE, "New Message"), Item(ID_REMIND_ME, "Remind Me"), Separator(),
          Item(ID_SETTINGS, "Settings"), Item(ID_COMPACT_FOLDERS, "Compact Folders"), Separator(),
          Item(ID_MINIMIZE_TO_TRAY, "Minimize to Tray"), Item(ID_LOG_OUT, "Log Out"), Separator(),
          Item(ID_APP_EXIT, "Exit")}},
        {IDR_LOGGED_OUT_MENU,
         "&File",
         {Item(ID_LOG_IN, "&Log in..."), Item(ID_REGISTER, "&Register..."), Separator(),
          Item(ID_APP_EXIT, "E&xit")}},
        {IDR_TRAY_MENU,
         "",
         {Item(ID_OPEN_FROM_TRAY, "&Open Missivant"), Item(ID_NEW_SMS_MESSAGE, "&New SMS Text Message..."),
          Item(ID_REMIND_ME, "New 'Remind Me' Message..."), Separator(),
          Item(ID_CHECK_FOR_UPDATES, "Check for updated software..."), Item(ID_APP_ABOUT, "&About"),
          Separator(), Item(ID_APP_EXIT, "E&xit")}},
        {IDR_USER_PANE_MENU,
         "",
         {Item(ID_REGISTER, "Register a new/additional user account..."),
          Item(ID_SETTINGS, "Account Settings..."), Separator(), Item(ID_LOG_OUT, "Log Out...")}},
        {IDR_CREDITS_PANE_MENU,
         "",
         {Item(ID_PURCHASE_CREDITS, "Purchase credits..."),
          Item(ID_CLAIM_CREDITS, "Claim credit voucher...")}},
        {IDR_CONNECTION_PANE_MENU, "", {Item(ID_TEST_CONNECTIVITY, "&Test connectivity... ")}},
        {ID_NEW_SMS_MESSAGE,
         "New Message",
         {Item(ID_NEW_SMS_MESSAGE), Item(ID_NEW_PERSONALIZED), Item(ID_NEW_LUMICARD), templates}},
        {ID_NEW_EXTERNAL_LINK,
         "Link",
         {Item(ID_NEW_EXTERNAL_LINK), Item(ID_REFRESH_LINKS), Item(ID_EXTERNAL_DB_OPTIONS)}},
        {ID_OUTLOOK_CONTACTS,
         "Contact Folders",
         {Item(ID_OUTLOOK_CONTACTS), Item(ID_RELOAD_OUTLOOK), Item(ID_OUTLOOK_OPTIONS)}},
        {ID_FIND, "Find", {Item(ID_FIND), Item(ID_FIND_FAILED_CONTACTS), Item(ID_FIND_UNALLOCATED_CONTACTS)}},
        {ID_DELETE, "Delete", {Item(ID_DELETE), Item(ID_DELETE_ALL_CONTACTS)}},
        {ID_FOLDERS_POPUP, "Folders", {Item(ID_OPEN_DATA_FOLDER), Item(ID_OPEN_APP_FOLDER)}},
    };

    // Several key combinations may lead to one command, as Ctrl+C and Ctrl+Insert both do for
    // copy, but a combination should appear only once. Modifiers are combined with the bitwise or,
    // and 0 stands for none. Ctrl+K is tied to a command whose route is None.
    accelerators_ = {
        {kCtrl, 'N', ID_NEW_MESSAGE},
        {kCtrl | kShift, 'R', ID_REMIND_ME},
        {kCtrl, 'F', ID_FIND_AND_MANAGE},
        {kCtrl, 'D', ID_DELETE},  // plain Delete: bound by the list views, never here
        {kCtrl, 'C', ID_EDIT_COPY},
        {kCtrl, kKeyInsert, ID_EDIT_COPY},
        {kCtrl, 'X', ID_EDIT_CUT},
        {kShift, kKeyDelete, ID_EDIT_CUT},
        {kCtrl, 'V', ID_EDIT_PASTE},
        {kShift, kKeyInsert, ID_EDIT_PASTE},
        {kCtrl, 'A', ID_EDIT_SELECT_ALL},
        {kCtrl, 'Z', ID_EDIT_UNDO},
        {kAlt, kKeyBackspace, ID_EDIT_UNDO},
        {kCtrl, 'K', ID_UNASSIGNED_CTRL_K},
        {kCtrl, 'O', ID_FILE_OPEN},
        {kCtrl, 'S', ID_FILE_SAVE},
        {kCtrl, 'P', ID_FILE_PRINT},
        {0, kKeyF6, ID_NEXT_PANE},
        {kShift, kKeyF6, ID_PREV_PANE},
    };
}

// Searches from the front and returns null for an unknown id. The pointer leads into the table
// itself, so the caller must not delete it.
const CommandInfo* CCommandTable::Find(int id) const {
    const auto it =
        std::find_if(commands_.begin(), commands_.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it == commands_.end() ? nullptr : &*it;
}

// Looks at top-level menus only, so a submenu such as the message templates is not found here.
// Null is the normal answer for a command without a popup.
const MenuDef* CCommandTable::FindMenu(int id) const {
    const auto it = std::find_if(menus_.begin(), menus_.end(), [id](const MenuDef& m) { return m.id == id; });
    return it == menus_.end() ? nullptr : &*it;
}

// The strings hold the tooltip on the first line and the caption on the second. The caption comes
// back as stored, with its ampersands and dots, and is empty when there is no second line.
std::string CCommandTable::Caption(int id) {
    const auto lines = SplitLines(StringOf(id));
    return lines.size() > 1 ? lines[1] : std::string{};
}

std::string CCommandTable::ToolTip(int id) {
    return SplitLines(StringOf(id)).front();
}

// Turns a caption into words for running text, falling back to the tooltip when there is none.
// "Save && &Exit... " becomes "Save & Exit": the doubled ampersand is kept as one, the single one
// is dropped, then the trailing space goes and after it the three dots.
std::string CCommandTable::PlainCaption(int id) {
    std::string caption = Caption(id);
    if (caption.empty()) caption = ToolTip(id);
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // The increment steps over the second ampersand, which would otherwise be taken for
            // the start of another marker. A single ampersand at the very end is dropped as well.
            if (i + 1 < caption.size() && caption[i + 1] == '&') plain += caption[++i];
            continue;
        }
        plain += caption[i];
    }
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    // Works only because the trailing spaces are already gone. One group of three dots is removed,
    // and a space in front of it would remain.
    if (plain.size() >= 3 && plain.compare(plain.size() - 3, 3, "...") == 0) plain.resize(plain.size() - 3);
    return plain;
}

// Unlike Caption, falls back to the first line, so a string without a newline serves as its own
// label.
std::string CCommandTable::Label(int stringId) {
    const auto lines = SplitLines(StringOf(stringId));
    return lines.size() > 1 ? lines[1] : lines.front();
}

// The lines come in the order description, address, caption. Missing lines leave their fields
// empty, and further lines are ignored.
QuickLink CCommandTable::Link(int stringId) {
    const auto lines = SplitLines(StringOf(stringId));
    QuickLink link;
    link.description = lines[0];
    if (lines.size() > 1) link.url = lines[1];
    if (lines.size() > 2) link.caption = lines[2];
    return link;
}

int CCommandTable::CommandOfMenuId(int menuId) const {
    // The shift applies only when three things hold: the id lies from 0 up to but not including
    // the limit, it is not a command itself, and the shifted id is one. Checking the plain id
    // first keeps a command with a small number from being redirected to another.
    if (menuId >= 0 && menuId < kMenuIdLimit && !Find(menuId) && Find(menuId + kMenuIdOffset))
        return menuId + kMenuIdOffset;
    // An id that matches nothing comes back unchanged, so the result is not necessarily a known
    // command and Find may still return null for it.
    return menuId;
}

std::string CCommandTable::UnavailableText(int id) {
    // The plain caption is needed because markers and dots would look wrong inside a sentence:
    // "&Settings..." gives "Settings is not available yet."
    return PlainCaption(id) + " is not available yet.";
}

}  // namespace missivant
