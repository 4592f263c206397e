// CCommandTable: the main window's commands as data, with no window in sight:
// every command id with the window that handles it, the ribbon's pages, groups
// and controls, every popup menu and the accelerators. The ribbon, the menus,
// the tray menu and the tests all read this one table. Captions and tool tips
// come from the string table entry of the command's id ("tool tip\ncaption"),
// overridable by the resource library. Built once; read-only afterwards.
#pragma once

#include <string>
#include <vector>

#include "kit/ListIds.h"

namespace missivant {

// Who handles a command. Commands go to the current view first, then the main
// frame, then the application; this says where the table expects it to end.
enum class CommandRoute {
    View,         // the current list or content view (the frame disables it when no view does)
    Frame,        // the main frame
    App,          // the application
    Placeholder,  // popup parents and placeholders: handled only to stay enabled
    None,         // no handler anywhere (the key does nothing)
};

struct CommandInfo {
    int id = 0;
    CommandRoute route = CommandRoute::Frame;
    // True while the window behind it is not built: one handler says so.
    bool unavailable = false;
    int popupMenu = 0;  // the menu a popup control drops (0 = none)
};

enum class ControlKind {
    Button,       // a plain button
    SplitPopup,   // a button with a drop-down part (hybrid)
    ButtonPopup,  // a button that only drops its menu
    Hyperlink,    // a link whose target and caption come from a string
};
enum class ControlSize { Large, Small, CaptionOnly, Automatic };

struct RibbonControl {
    int id = 0;  // command id (hyperlinks: string id)
    ControlKind kind = ControlKind::Button;
    ControlSize size = ControlSize::Large;
    bool startsGroup = false;
};

struct RibbonGroup {
    int stringId = 0;
    std::vector<RibbonControl> controls;
};

struct RibbonPage {
    int stringId = 0;
    bool hidden = false;  // shown only in the signed-out layout
    std::vector<RibbonGroup> groups;
};

struct MenuItem {
    int id = 0;           // command id; 0 = separator
    std::string text;     // the menu's own text; empty = the command's caption
    std::string submenu;  // title of a sub-menu (then `items` holds it)
    std::vector<MenuItem> items;
    bool IsSeparator() const { return id == 0 && submenu.empty(); }
};

struct MenuDef {
    int id = 0;
    std::string title;
    std::vector<MenuItem> items;
};

// Keys of the accelerator table: letters as themselves, the others below.
enum AccelKey : int {
    kKeyDelete = 0x1000,
    kKeyInsert,
    kKeyBackspace,
    kKeyF6,
};
enum AccelModifier : int { kCtrl = 1, kShift = 2, kAlt = 4 };

struct Accelerator {
    int modifiers = 0;
    int key = 0;
    int command = 0;
};

// The quick link of a string "description\nlink\ncaption".
struct QuickLink {
    std::string description;
    std::string url;
    std::string caption;
};

class CCommandTable {
public:
    // The one table of the program.
    static const CCommandTable& Get();

    const std::vector<CommandInfo>& Commands() const { return commands_; }
    // Null for an id that is not a command of the main window.
    const CommandInfo* Find(int id) const;

    const std::vector<RibbonPage>& Pages() const { return pages_; }
    const std::vector<MenuDef>& Menus() const { return menus_; }
    const MenuDef* FindMenu(int id) const;
    // Every accelerator of the frame's table. Plain Delete is not among them: it
    // would delete list rows while the user edits a text field; the list views
    // bind Delete themselves.
    const std::vector<Accelerator>& Accelerators() const { return accelerators_; }

    // Caption of a command ("" when it has none), tool tip ("" when none).
    static std::string Caption(int id);
    static std::string ToolTip(int id);
    // The caption without '&' and without a trailing "...", as a sentence uses it;
    // the tool tip when the command has no caption.
    static std::string PlainCaption(int id);
    // Tab or group label (the part after the line break when the string has one).
    static std::string Label(int stringId);
    static QuickLink Link(int stringId);
    // "%s is not available yet." with the command's plain caption.
    static std::string UnavailableText(int id);

    // Commands at or above kMenuIdLimit stand in menus as id - kMenuIdOffset.
    static constexpr int kMenuIdLimit = listids::kMenuIdLimit;
    static constexpr int kMenuIdOffset = listids::kMenuIdOffset;
    static constexpr int MenuIdOf(int command) { return listids::MenuIdOf(command); }
    // The command of a menu item id (an id that is no menu stand-in comes back as it is).
    int CommandOfMenuId(int menuId) const;

private:
    CCommandTable();

    std::vector<CommandInfo> commands_;
    std::vector<RibbonPage> pages_;
    std::vector<MenuDef> menus_;
    std::vector<Accelerator> accelerators_;
};

// Splits a string-table text at its line breaks.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace missivant
