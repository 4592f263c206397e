/*
 * Checks that the command table, its ribbon pages, menus and accelerators agree with one another
 * and with the ids, captions and order written out below. The table is reached through Table() as
 * a const reference, so the tests share it without changing it and need no set order. Some follow
 * ids from one part to another, such as from a menu item to its command or from a command to its
 * popup menu; others compare fixed rows and positions. Many expected ids are plain numbers, so
 * renumbering a constant shows up as a mismatch. The last tests cover the line, about, tray tip
 * and icon helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "res/ArtTable.h"
#include "res/Commands.h"
#include "shell/AboutTexts.h"
#include "shell/CommandTable.h"
#include "shell/FrameTexts.h"

namespace missivant {
namespace {

using namespace res;

const CCommandTable& Table() {
    return CCommandTable::Get();
}

// Every command id of the main window's command tables, ribbon, menus and keys.
const int kAllIds[] = {
    300,   27054, 33173, 32857, 32785, 33135, 33136, 32892, 32893, 33073, 3302,  33062, 33072, 33005,
    33178, 33180, 32945, 32946, 34005, 32874, 32896, 32778, 32908, 32806, 32791, 32792, 33075, 33126,
    33127, 33070, 33071, 32954, 32914, 32869, 33098, 33097, 3305,  3306,  2100,  3300,  3301,  3303,
    33009, 33055, 33054, 27050, 27051, 27052, 32842, 32843, 32844, 32846, 2000,  2001,  2004,  33130,
    33131, 32961, 35001, 32774, 8001,  8002,  8003,  32772, 306,   27043, 27048, 27059, 27061, 27062,
    27063, 27064, 27065, 301,   57680, 57681, 32781, 32776, 32783, 32782, 32773, 32868, 33122, 33123,
    34006, 57637, 57634, 57635, 57643, 57644, 57642, 57601, 57603, 57607, 32820, 57664, 57665, 32855,
    32888, 32891, 2002,  2003,  32775, 27049, 3100,  33114, 27053, 32875,
};

// The multiset keeps duplicates, so a count of 1 rules out both a missing and a doubled id. The
// size check then catches a table entry that kAllIds lacks, which means a new command has to be
// added to that list too.
TEST(CommandTable, EveryCommandIdStandsOnceInTheTable) {
    std::multiset<int> ids;
    for (const auto& c : Table().Commands()) ids.insert(c.id);
    for (const int id : kAllIds) EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(ids.size(), std::size(kAllIds));
}

// Hyperlink controls are left out because their ids, such as 27057, are not commands and have no
// entry to find.
TEST(CommandTable, RibbonMenusAndKeysUseOnlyKnownCommands) {
    for (const auto& page : Table().Pages())
        for (const auto& group : page.groups)
            for (const auto& control : group.controls)
                if (control.kind != ControlKind::Hyperlink) {
                    EXPECT_NE(Table().Find(control.id), nullptr) << control.id;
                }
    // A std::function is used so that the lambda can call itself for nested menus. An item with
    // submenu text is only a parent: its children are checked, not its own id.
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const auto& item : items) {
            if (!item.submenu.empty()) {
                walk(item.items);
            } else if (!item.IsSeparator()) {
                EXPECT_NE(Table().Find(item.id), nullptr) << item.id;
            }
        }
    };
    for (const auto& menu : Table().Menus()) walk(menu.items);
    for (const auto& accel : Table().Accelerators()) EXPECT_NE(Table().Find(accel.command), nullptr);
    // A popupMenu of 0 means the command opens no menu; any other value has to name an existing
    // one.
    for (const auto& c : Table().Commands())
        if (c.popupMenu) {
            EXPECT_NE(Table().FindMenu(c.popupMenu), nullptr) << c.id;
        }
}

// One expected table entry. The popup is 0 for none, may equal the command's own id (27054), or
// may name a different menu, as 8001 does with 27059.
struct CommandRow {
    int id;
    CommandRoute route;
    bool unavailable;
    const char* caption;
    int popup;
};

// Captions are compared raw, with the & mnemonic and trailing dots still in them. An empty one is
// a valid expectation, as for 33178.
TEST(CommandTable, KindCaptionAndPopupOfEachCommand) {
    const CommandRow rows[] = {
        {300, CommandRoute::Frame, true, "New Message", 0},
        {27054, CommandRoute::Frame, true, "SMS &Text Message", 27054},
        {32857, CommandRoute::Frame, true, "Personalized", 0},
        {32785, CommandRoute::Frame, true, "Internet Reply Message to single contact...", 0},
        {32892, CommandRoute::Frame, true, "New &Message to selected Contact(s)...", 0},
        {33062, CommandRoute::Frame, true, "New personalized message to Group", 0},
        {33178, CommandRoute::Frame, true, "", 0},
        {33180, CommandRoute::Frame, true, "", 0},
        {34005, CommandRoute::Frame, true, "New Lumi-card", 0},
        {32778, CommandRoute::Frame, true, "Send/Receive", 0},
        {32908, CommandRoute::Frame, false, "&Minimize to Tray", 0},
        {32806, CommandRoute::Frame, false, "&Open Missivant", 0},
        {3305, CommandRoute::Frame, true, "New External Link", 3305},
        {27050, CommandRoute::Frame, true, "Contact Folders", 27050},
        {2001, CommandRoute::Frame, false, "Send an &e-mail to Support...", 0},
        {35001, CommandRoute::Frame, false, "&Customize...", 0},
        {32774, CommandRoute::Frame, false, "Preview Pane", 0},
        {8001, CommandRoute::Frame, false, "User name", 27059},
        {8002, CommandRoute::Frame, false, "Credits", 27039},
        {8003, CommandRoute::Frame, false, "Connection", 27041},
        {32772, CommandRoute::Placeholder, false, "Move To Folder", 0},
        {27043, CommandRoute::Placeholder, false, "Folders", 27043},
        {27065, CommandRoute::Placeholder, false, "", 0},
        {32773, CommandRoute::View, false, "Delete", 32773},
        {57634, CommandRoute::View, false, "Copy", 0},
        {57664, CommandRoute::App, false, "&About", 0},
        {57665, CommandRoute::App, false, "E&xit", 0},
        {27049, CommandRoute::App, true, "Find", 27049},
        {32820, CommandRoute::None, false, "", 0},
    };
    for (const auto& row : rows) {
        // The pointer is checked with ASSERT because the lines below read through it; a missing id
        // therefore ends the test at that row, while a wrong field lets the remaining rows run.
        const CommandInfo* c = Table().Find(row.id);
        ASSERT_NE(c, nullptr) << row.id;
        EXPECT_EQ(c->route, row.route) << row.id;
        EXPECT_EQ(c->unavailable, row.unavailable) << row.id;
        EXPECT_EQ(CCommandTable::Caption(row.id), row.caption) << row.id;
        EXPECT_EQ(c->popupMenu, row.popup) << row.id;
    }
}

// Placeholder and None entries may be without text, as 27065 and 32820 are. For the other routes
// even a command with an empty caption, such as 33178, has to yield a plain text.
TEST(CommandTable, EveryCommandWithAHandlerHasATextToShow) {
    for (const auto& c : Table().Commands()) {
        if (c.route == CommandRoute::Placeholder || c.route == CommandRoute::None) continue;
        EXPECT_FALSE(CCommandTable::PlainCaption(c.id).empty()) << c.id;
    }
}

// The plain caption drops the & and the trailing dots: "SMS &Text Message" gives "SMS Text
// Message", and " is not available yet." follows it.
TEST(CommandTable, UnavailableTextUsesThePlainCaption) {
    EXPECT_EQ(CCommandTable::UnavailableText(ID_NEW_TO_SELECTED),
              "New Message to selected Contact(s) is not available yet.");
    EXPECT_EQ(CCommandTable::UnavailableText(ID_NEW_SMS_MESSAGE), "SMS Text Message is not available yet.");
    // No caption: the tool tip stands in.
    EXPECT_EQ(CCommandTable::UnavailableText(ID_NEW_REPLY_LINK_TO_GROUP),
              "New reply-link message to the selected group is not available yet.");
    EXPECT_EQ(CCommandTable::PlainCaption(ID_TEST_CONNECTIVITY), "Test connectivity");
}

TEST(CommandTable, FivePagesWithTheirGroupsTheLastHidden) {
    const auto& pages = Table().Pages();
    ASSERT_EQ(pages.size(), 5u);
    // Tabs are compared by position, not by number: 557 comes first, ahead of 552 to 555.
    const int tabs[] = {557, 552, 553, 554, 555};
    const char* labels[] = {"Home", "&Contacts", "&My Account", "&Support", "Account Options"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pages[i].stringId, tabs[i]);
        EXPECT_EQ(CCommandTable::Label(tabs[i]), labels[i]);
        // Only index 4, Account Options, is expected to be hidden.
        EXPECT_EQ(pages[i].hidden, i == 4);
    }
    EXPECT_EQ(CCommandTable::Label(IDS_GROUP_CREATE), "Create");
    EXPECT_EQ(pages[0].groups.size(), 3u);
    EXPECT_EQ(pages[1].groups.size(), 3u);
    EXPECT_EQ(pages[2].groups.size(), 2u);
    EXPECT_EQ(pages[3].groups.size(), 3u);
    EXPECT_EQ(pages[4].groups.size(), 1u);
    // The eight controls are addressed by index, so inserting or moving one shifts the
    // expectations below. Groups start at 0 and 4, which puts Delete at 3 last in the first group.
    const auto& general = pages[0].groups[1].controls;
    ASSERT_EQ(general.size(), 8u);
    EXPECT_EQ(general[0].id, ID_SEND_RECEIVE);
    EXPECT_TRUE(general[0].startsGroup);
    EXPECT_EQ(general[3].id, ID_DELETE);
    EXPECT_EQ(general[3].size, ControlSize::Small);
    EXPECT_TRUE(general[4].startsGroup);
    EXPECT_EQ(pages[0].groups[0].controls[0].kind, ControlKind::SplitPopup);
    EXPECT_EQ(pages[1].groups[1].controls[1].kind, ControlKind::ButtonPopup);
    const auto& links = pages[3].groups[1].controls;
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].id, 27057);
    EXPECT_EQ(links[1].id, 27056);
    EXPECT_EQ(links[2].id, 27058);
}

TEST(CommandTable, QuickLinksAreDescriptionLinkAndCaption) {
    EXPECT_EQ(CCommandTable::Link(IDS_LINK_EMAIL_SUPPORT).caption, "E-mail Support");
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // address itself open.
    EXPECT_EQ(CCommandTable::Link(IDS_LINK_EMAIL_SUPPORT).url.rfind("mailto:", 0), 0u);
    EXPECT_EQ(CCommandTable::Link(IDS_LINK_CONTACT_US).caption, "Contact Us");
    EXPECT_FALSE(CCommandTable::Link(IDS_LINK_WEB_SITE).url.empty());
}

// Flattens one menu level to numbers so that its order can be compared in one go: -1 stands for an
// item with a submenu and 0 for a separator. Children of a submenu are not included.
std::vector<int> Ids(const MenuDef& menu) {
    std::vector<int> ids;
    for (const auto& item : menu.items) ids.push_back(item.submenu.empty() ? item.id : -1);
    return ids;
}

TEST(CommandTable, PopupMenusInOrder) {
    EXPECT_EQ(Ids(*Table().FindMenu(IDR_MAINFRAME)),
              (std::vector<int>{300, 32896, 0, 32891, 32855, 0, 32908, 32875, 0, 57665}));
    EXPECT_EQ(Ids(*Table().FindMenu(IDR_LOGGED_OUT_MENU)), (std::vector<int>{27053, 32844, 0, 57665}));
    EXPECT_EQ(Ids(*Table().FindMenu(IDR_TRAY_MENU)),
              (std::vector<int>{32806, 27054, 32896, 0, 2003, 57664, 0, 57665}));
    // A menu item carries its own text, which can differ from the caption: command 27054 is "SMS
    // &Text Message" in the table but reads otherwise in the tray menu.
    EXPECT_EQ(Table().FindMenu(IDR_TRAY_MENU)->items[1].text, "&New SMS Text Message...");
    EXPECT_EQ(Ids(*Table().FindMenu(IDR_USER_PANE_MENU)), (std::vector<int>{32844, 32891, 0, 32875}));
    EXPECT_EQ(Ids(*Table().FindMenu(IDR_CREDITS_PANE_MENU)), (std::vector<int>{32842, 32843}));
    EXPECT_EQ(Ids(*Table().FindMenu(IDR_CONNECTION_PANE_MENU)), (std::vector<int>{2002}));
    // The -1 at index 3 is the Message Template submenu, so its two children are checked
    // separately through items[3].
    const MenuDef& news = *Table().FindMenu(ID_NEW_SMS_MESSAGE);
    EXPECT_EQ(Ids(news), (std::vector<int>{27054, 32857, 34005, -1}));
    EXPECT_EQ(news.items[3].submenu, "Message Template");
    EXPECT_EQ(news.items[3].items[0].id, 32945);
    EXPECT_EQ(news.items[3].items[1].id, 32946);
    EXPECT_EQ(Ids(*Table().FindMenu(ID_NEW_EXTERNAL_LINK)), (std::vector<int>{3305, 33055, 3306}));
    EXPECT_EQ(Ids(*Table().FindMenu(ID_OUTLOOK_CONTACTS)), (std::vector<int>{27050, 27051, 27052}));
    EXPECT_EQ(Table().FindMenu(ID_OUTLOOK_CONTACTS)->title, "Contact Folders");
    EXPECT_EQ(Ids(*Table().FindMenu(ID_FIND)), (std::vector<int>{27049, 3100, 33114}));
    EXPECT_EQ(Ids(*Table().FindMenu(ID_DELETE)), (std::vector<int>{32773, 32888}));
    EXPECT_EQ(Ids(*Table().FindMenu(ID_FOLDERS_POPUP)), (std::vector<int>{33130, 33131}));
}

// A frame accelerator takes a key before the focused control sees it, so plain Delete here would
// stop it from deleting text in an edit field. Delete with Shift is allowed and means cut.
TEST(CommandTable, PlainDeleteIsNeverAFrameAccelerator) {
    const auto& keys = Table().Accelerators();
    for (const auto& a : keys) EXPECT_FALSE(a.key == kKeyDelete && a.modifiers == 0);
    // Modifiers have to match exactly: an entry for Ctrl+Shift+R does not satisfy a search for
    // Ctrl+R.
    auto has = [&](int mods, int key, int command) {
        return std::any_of(keys.begin(), keys.end(), [&](const Accelerator& a) {
            return a.modifiers == mods && a.key == key && a.command == command;
        });
    };
    EXPECT_TRUE(has(kCtrl, 'D', ID_DELETE));
    EXPECT_TRUE(has(kShift, kKeyDelete, ID_EDIT_CUT));
    EXPECT_TRUE(has(kCtrl | kShift, 'R', ID_REMIND_ME));
    EXPECT_TRUE(has(kAlt, kKeyBackspace, ID_EDIT_UNDO));
    EXPECT_TRUE(has(kShift, kKeyF6, ID_PREV_PANE));
    // The total catches an added or dropped key that none of the lookups above name.
    EXPECT_EQ(keys.size(), 19u);
}

// Each command's menu id has to be in range, unique and convertible back to the same command, or a
// menu click could run the wrong one. Negative values are excluded because wxWidgets uses them for
// wxID_ANY and generated ids.
TEST(CommandTable, MenuIdsOfHighCommandsCollideWithNoCommand) {
    std::set<int> menuIds;
    for (const auto& c : Table().Commands()) {
        const int menuId = CCommandTable::MenuIdOf(c.id);
        EXPECT_LT(menuId, CCommandTable::kMenuIdLimit);
        EXPECT_GE(menuId, 0);
        // insert reports false in second when the value is already there, which means two commands
        // share a menu id.
        EXPECT_TRUE(menuIds.insert(menuId).second) << c.id;
        EXPECT_EQ(Table().CommandOfMenuId(menuId), c.id);
        // Clear of the toolkit's stock ids (4999..5999).
        EXPECT_FALSE(menuId >= 4999 && menuId <= 5999) << c.id;
    }
    // A menu id that belongs to no command comes back unchanged.
    EXPECT_EQ(Table().CommandOfMenuId(1), 1);          // 32769 is no command
    EXPECT_EQ(Table().CommandOfMenuId(27054), 27054);  // a command below the limit is itself
}

// The result has one element more than there are newlines: empty input gives one empty string, and
// a trailing newline gives an empty last element.
TEST(CommandTable, SplitLines) {
    EXPECT_EQ(SplitLines("a\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitLines(""), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitLines("tip\n"), (std::vector<std::string>{"tip", ""}));
}

TEST(AboutTexts, Lines) {
    EXPECT_EQ(AboutTexts::VersionLine("Missivant"), "Missivant, version 7.5 (rev 3) Release");
    EXPECT_EQ(AboutTexts::ServerLine("api.example.com"), "Using server: api.example.com");
    // What follows the equals sign is shown after the label. With nothing after it, or with an
    // empty string, the label stands alone.
    EXPECT_EQ(AboutTexts::BuildLine("source_id=QVRLN.ABCD.07.05.03"), "TC: QVRLN.ABCD.07.05.03");
    EXPECT_EQ(AboutTexts::BuildLine("source_id="), "TC: ");
    EXPECT_EQ(AboutTexts::BuildLine(""), "TC: ");
}

// Name and text are joined by one space, even when the text begins with a newline. Too long a
// result is shortened to the limit: 300 one-byte characters fill it exactly.
TEST(FrameTexts, TrayToolTipIsCutNotRefused) {
    EXPECT_EQ(FrameTexts::TrayToolTip("Missivant", "\nDouble click"), "Missivant \nDouble click");
    const std::string tip = FrameTexts::TrayToolTip("Missivant", std::string(300, 'x'));
    EXPECT_EQ(tip.size(), FrameTexts::kTrayTipLimit);
    // Never cut inside a character: "é" is two bytes.
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "é";
    const std::string cut = FrameTexts::TrayToolTip("Missivant", accents);
    // The length may fall short of the limit here, since a two-byte character that does not fit is
    // left out whole.
    EXPECT_LE(cut.size(), FrameTexts::kTrayTipLimit);
    // "Missivant" and the space take 10 bytes, so an even remainder means that no "é" was split.
    EXPECT_EQ((cut.size() - 10) % 2, 0u);
}

TEST(ArtTable, BusyAndIdleIconsDiffer) {
    // Both ids are checked for being non-empty first, because a missing icon would also differ
    // from a present one. An unknown id gives an empty string.
    EXPECT_FALSE(ArtIdFor(IDI_BUSY).empty());
    EXPECT_FALSE(ArtIdFor(IDI_IDLE).empty());
    EXPECT_NE(ArtIdFor(IDI_BUSY), ArtIdFor(IDI_IDLE));
    EXPECT_TRUE(ArtIdFor(12345).empty());
}

}  // namespace
}  // namespace missivant
