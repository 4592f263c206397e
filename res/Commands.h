// Ids of the main window: commands (ribbon controls, menu items, accelerators,
// tray-menu items, status-pane clicks), menus, dialogs, controls, icons and the
// strings of the ribbon's tabs, groups and links. The numbers are those of the
// original resource script, so a resource library beside the program that
// overrides a command's string keeps working. Captions and tool tips of the
// commands live in the string table under the command's own id
// ("tool tip\ncaption"), read through shell/CommandTable.
#pragma once

namespace missivant::res {

// Commands -------------------------------------------------------------------------
// New messages (frame).
inline constexpr int ID_NEW_MESSAGE = 300;             // "New Message" (Ctrl+N)
inline constexpr int ID_NEW_SMS_MESSAGE = 27054;       // "SMS &Text Message", also a popup
inline constexpr int ID_NEW_MESSAGE_ALT = 33173;       // same as 300
inline constexpr int ID_NEW_PERSONALIZED = 32857;      // "Personalized"
inline constexpr int ID_NEW_REPLY_LINK = 32785;        // "Internet Reply Message to single contact..."
inline constexpr int ID_NEW_REPLY_LINK_ALT = 33135;    // same as 32785
inline constexpr int ID_NEW_REPLY_LINK_GROUP = 33136;  // "Internet Reply Message to Group..."
inline constexpr int ID_NEW_TO_SELECTED = 32892;       // "New &Message to selected Contact(s)..."
inline constexpr int ID_NEW_TO_GROUP = 32893;          // "New message to Group"
inline constexpr int ID_NEW_TO_GROUP_ALT1 = 33073;
inline constexpr int ID_NEW_TO_GROUP_ALT2 = 3302;
inline constexpr int ID_NEW_PERS_TO_GROUP = 33062;  // "New personalized message to Group"
inline constexpr int ID_NEW_PERS_TO_GROUP_ALT1 = 33072;
inline constexpr int ID_NEW_PERS_TO_GROUP_ALT2 = 33005;
inline constexpr int ID_NEW_REPLY_LINK_TO_GROUP = 33178;       // (no caption)
inline constexpr int ID_NEW_PERS_REPLY_LINK_TO_GROUP = 33180;  // (no caption)
inline constexpr int ID_NEW_STD_TEMPLATE = 32945;              // "Standard Message Template"
inline constexpr int ID_NEW_PERS_TEMPLATE = 32946;             // "Personalized Message Template"
inline constexpr int ID_NEW_LUMICARD = 34005;                  // "New Lumi-card"
inline constexpr int ID_SHOW_CONVERSATION = 32874;             // "Show Conversation"
inline constexpr int ID_REMIND_ME = 32896;                     // "Remind Me" (Ctrl+Shift+R)
inline constexpr int ID_SEND_RECEIVE = 32778;                  // "Send\Receive"
inline constexpr int ID_MINIMIZE_TO_TRAY = 32908;              // "&Minimize to Tray"
inline constexpr int ID_OPEN_FROM_TRAY = 32806;                // "&Open Missivant"
// Contacts, groups, rules, linked sources (frame).
inline constexpr int ID_NEW_CONTACT = 32791;
inline constexpr int ID_NEW_GROUP = 32792;
inline constexpr int ID_SPLIT_GROUPS = 33075;
inline constexpr int ID_DELETE_VIEWED_GROUP = 33126;
inline constexpr int ID_DELETE_VIEWED_GROUP_AND_CONTACTS = 33127;
inline constexpr int ID_DELETE_TREE_GROUP = 33070;
inline constexpr int ID_EDIT_TREE_GROUP = 33071;
inline constexpr int ID_IMPORT_CONTACTS = 32954;
inline constexpr int ID_EXPORT_CONTACTS = 32914;
inline constexpr int ID_INBOX_RULES = 32869;
inline constexpr int ID_MANAGE_INBOX_RULES = 33098;
inline constexpr int ID_NEW_INBOX_RULE = 33097;
inline constexpr int ID_NEW_EXTERNAL_LINK = 3305;  // also the "Link" popup
inline constexpr int ID_EXTERNAL_DB_OPTIONS = 3306;
inline constexpr int ID_ITEM_PROPERTIES = 2100;
inline constexpr int ID_REFRESH_ITEM = 3300;
inline constexpr int ID_REMOVE_LINK = 3301;
inline constexpr int ID_IMPORT_FOLDER_CONTACTS = 3303;
inline constexpr int ID_VIEW_SUBGROUP_CONTACTS = 33009;
inline constexpr int ID_REFRESH_LINKS = 33055;
inline constexpr int ID_LOAD_OUTLOOK_CONTACTS = 33054;
inline constexpr int ID_OUTLOOK_CONTACTS = 27050;  // also the "Outlook" popup
inline constexpr int ID_RELOAD_OUTLOOK = 27051;
inline constexpr int ID_OUTLOOK_OPTIONS = 27052;
// Account, web, folders, window (frame).
inline constexpr int ID_PURCHASE_CREDITS = 32842;
inline constexpr int ID_CLAIM_CREDITS = 32843;
inline constexpr int ID_REGISTER = 32844;
inline constexpr int ID_WEB_PORTAL = 32846;
inline constexpr int ID_FAQ = 2000;
inline constexpr int ID_EMAIL_SUPPORT = 2001;
inline constexpr int ID_WEB_SITE = 2004;
inline constexpr int ID_OPEN_DATA_FOLDER = 33130;
inline constexpr int ID_OPEN_APP_FOLDER = 33131;
inline constexpr int ID_EMPTY_DELETED_ITEMS = 32961;
inline constexpr int ID_CUSTOMIZE = 35001;  // no counterpart here: not built
inline constexpr int ID_PREVIEW_PANE = 32774;
inline constexpr int ID_PANE_USER = 8001;
inline constexpr int ID_PANE_CREDITS = 8002;
inline constexpr int ID_PANE_CONNECTION = 8003;
inline constexpr int ID_MOVE_TO_FOLDER = 32772;
// Popup parents and placeholders: their handlers only keep them enabled.
inline constexpr int ID_POPUP_PARENT = 306;
inline constexpr int ID_FOLDERS_POPUP = 27043;
inline constexpr int ID_PLACEHOLDER_27048 = 27048;
inline constexpr int ID_ACCOUNT_POPUP = 27059;
inline constexpr int ID_PLACEHOLDER_27061 = 27061;
inline constexpr int ID_PLACEHOLDER_27062 = 27062;
inline constexpr int ID_PLACEHOLDER_27063 = 27063;
inline constexpr int ID_PLACEHOLDER_27064 = 27064;
inline constexpr int ID_PLACEHOLDER_27065 = 27065;
// The File button of the strip above the ribbon.
inline constexpr int ID_FILE_BUTTON = 301;
// Commands of the current view.
inline constexpr int ID_REPLY = 32781;
inline constexpr int ID_REPLY_ALL = 32776;
inline constexpr int ID_FORWARD = 32783;
inline constexpr int ID_VIEW_COMMAND_32782 = 32782;
inline constexpr int ID_DELETE = 32773;  // also the "Delete" popup
inline constexpr int ID_GET_DELIVERY_REPORT = 32868;
inline constexpr int ID_DELETE_SELECTED_GROUPS = 33122;
inline constexpr int ID_DELETE_SELECTED_GROUPS_AND_CONTACTS = 33123;
inline constexpr int ID_ATTACH_AND_SEND = 34006;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_UNASSIGNED_CTRL_K = 32820;  // no handler anywhere: the key does nothing
// Commands of the application.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_COMPACT_FOLDERS = 32855;
inline constexpr int ID_DELETE_ALL_CONTACTS = 32888;
inline constexpr int ID_SETTINGS = 32891;
inline constexpr int ID_TEST_CONNECTIVITY = 2002;
inline constexpr int ID_CHECK_FOR_UPDATES = 2003;
inline constexpr int ID_FIND_AND_MANAGE = 32775;
inline constexpr int ID_FIND = 27049;  // also the "Find" popup
inline constexpr int ID_FIND_FAILED_CONTACTS = 3100;
inline constexpr int ID_FIND_UNALLOCATED_CONTACTS = 33114;
inline constexpr int ID_LOG_IN = 27053;
inline constexpr int ID_LOG_OUT = 32875;
inline constexpr int ID_ICON_27055 = 27055;  // an icon cell of the image strips, no command

// Menus ----------------------------------------------------------------------------
inline constexpr int IDR_MAINFRAME = 1;            // first popup: the File menu when signed in
inline constexpr int IDR_TRAY_MENU = 27003;        // the tray icon's context menu
inline constexpr int IDR_LOGGED_OUT_MENU = 27037;  // first popup: the File menu when signed out
inline constexpr int IDR_USER_PANE_MENU = 27059;
inline constexpr int IDR_CREDITS_PANE_MENU = 27039;
inline constexpr int IDR_CONNECTION_PANE_MENU = 27041;
// The ribbon's popups use the menu of their command's id: 27054, 3305, 27050,
// 27049, 32773, 27043.

// Dialogs ---------------------------------------------------------------------------
inline constexpr int IDD_ABOUT = 1000;
inline constexpr int IDD_SPLASH = 1098;
inline constexpr int IDD_STATIC_MESSAGE = 1116;
inline constexpr int IDD_SEND_RECEIVE_STATUS = 1076;
inline constexpr int IDD_COMPOSE_EXT = 1109;
inline constexpr int IDD_COMPOSE_PERS = 1034;
inline constexpr int IDD_COMPOSE_REPLY_LINK = 1118;
inline constexpr int IDD_COMPOSE_REPLY_LINK2 = 1120;
inline constexpr int IDD_OUTLOOK_FOLDER_OPTIONS = 1044;
inline constexpr int IDD_CONNECT_XDB = 1070;
inline constexpr int IDD_XDB_SUBGROUP = 1071;
inline constexpr int IDD_GROUP_SPLIT = 1048;
inline constexpr int IDD_SEARCH = 1041;

// Controls of the About box (1000) and the splash (1098).
inline constexpr int IDC_ABOUT_VERSION = 1079;
inline constexpr int IDC_ABOUT_SERVER = 1854;
inline constexpr int IDC_ABOUT_BUILD = 1865;
inline constexpr int IDC_LOGO = 1072;
inline constexpr int IDC_ABOUT_BANNER = 1109;
inline constexpr int IDC_SPLASH_LEGAL = 2517;
inline constexpr int IDC_SPLASH_EMPTY = 808;
inline constexpr int IDC_SPLASH_STATUS = 2518;

// Status-bar panes (field ids).
inline constexpr int ID_PANE_STATUS_LINE = 0;
inline constexpr int ID_PANE_MESSAGE = 8000;

// Folder pane item of the navigation bar and its sibling icon.
inline constexpr int ID_SHORTCUT_MAIL = 812;
inline constexpr int ID_SHORTCUT_799 = 799;

// Icons and images ------------------------------------------------------------------
inline constexpr int IDI_BUSY = 10060;
inline constexpr int IDI_IDLE = 10015;
inline constexpr int IDI_POPUP_CLOSE = 10027;
inline constexpr int IDI_INBOX_MESSAGE = 10068;
inline constexpr int IDI_APP = 1;
inline constexpr int IDB_SPLASH = 28070;
inline constexpr int IDI_LUMICARD_SMALL = 28002;
inline constexpr int IDI_LUMICARD = 28004;
inline constexpr int IDI_ABOUT = 28074;
inline constexpr int IDI_FAQ = 10050;
inline constexpr int IDR_NOTIFY_SOUND = 27047;

// Strings ---------------------------------------------------------------------------
// Tabs.
inline constexpr int IDS_TAB_HOME = 557;
inline constexpr int IDS_TAB_CONTACTS = 552;
inline constexpr int IDS_TAB_MY_ACCOUNT = 553;
inline constexpr int IDS_TAB_SUPPORT = 554;
inline constexpr int IDS_TAB_ACCOUNT_OPTIONS = 555;
// Groups.
inline constexpr int IDS_GROUP_CREATE = 506;
inline constexpr int IDS_GROUP_GENERAL = 515;
inline constexpr int IDS_GROUP_CLIPBOARD = 516;
inline constexpr int IDS_GROUP_LOCAL_CONTACTS = 507;
inline constexpr int IDS_GROUP_EXTERNAL_CONTACTS = 508;
inline constexpr int IDS_GROUP_MANAGE_CONTACTS = 510;
inline constexpr int IDS_GROUP_CREDITS = 512;
inline constexpr int IDS_GROUP_ACCOUNT = 505;
inline constexpr int IDS_GROUP_SUPPORT = 514;
inline constexpr int IDS_GROUP_QUICK_LINKS = 519;
inline constexpr int IDS_GROUP_HELP = 513;
inline constexpr int IDS_GROUP_ACCOUNT_OPTIONS = 520;
// Quick links: "description\nlink\ncaption" (configuration).
inline constexpr int IDS_LINK_WEB_SITE = 27057;
inline constexpr int IDS_LINK_EMAIL_SUPPORT = 27056;
inline constexpr int IDS_LINK_CONTACT_US = 27058;
// Configuration of the account and help links.
inline constexpr int IDS_ACCOUNT_PAGE_OVERRIDE = 25002;
inline constexpr int IDS_PORTAL_PAGE_OVERRIDE = 25007;
inline constexpr int IDS_WEB_SITE = 25014;
inline constexpr int IDS_FAQ_PAGE = 25022;
// Tray tool tips (after the product title).
inline constexpr int IDS_TRAY_TIP = 25048;
inline constexpr int IDS_TRAY_TIP_UNREAD = 25049;

}  // namespace missivant::res
