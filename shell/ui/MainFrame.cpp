#include "shell/ui/MainFrame.h"

#include <wx/artprov.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/notifmsg.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/taskbar.h>
#include <wx/textentry.h>
#include <wx/tipwin.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <filesystem>

#include "gateway/ServiceContext.h"
#include "gateway/ui/ResourceBitmap.h"
#include "platform/MessagePump.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "res/ArtTable.h"
#include "res/Commands.h"
#include "res/StringTable.h"
#include "shell/FrameCustomization.h"
#include "shell/FrameTexts.h"
#include "kit/ui/ControlHelpers.h"
#include "kit/ui/PopupControlEx.h"
#include "kit/ui/SplitterWndEx2.h"
#include "shell/ui/CustomizeDlg.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

constexpr char kCustomizeToolTip[] = "Customize Quick Access Toolbar...";

// The Customize button's glyph, in the text colour of buttons: a bar over an arrow
// pointing down, plain to see beside the quick-access buttons.
wxBitmap CustomizeArrow() {
    constexpr int kSize = 16;
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    wxImage image(kSize, kSize);
    image.InitAlpha();
    // InitAlpha makes an image without a mask opaque, so the pixels are cleared first and only
    // those set by dot show.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) image.SetAlpha(x, y, wxIMAGE_ALPHA_TRANSPARENT);
    const auto dot = [&](int x, int y) {
        image.SetRGB(x, y, ink.Red(), ink.Green(), ink.Blue());
        image.SetAlpha(x, y, wxIMAGE_ALPHA_OPAQUE);
    };
    for (int x = 4; x <= 11; ++x) {
        dot(x, 4);
        dot(x, 5);
    }
    // Each row loses one pixel at both ends: row 0 covers x 4 to 11 at y 8, row 3 covers x 7 to 8
    // at y 11.
    for (int row = 0; row < 4; ++row)
        for (int x = 4 + row; x <= 11 - row; ++x) dot(x, 8 + row);
    return wxBitmap(image);
}

// Falls back to the plain file picture twice: when the id has no art name, and when the art
// provider has no picture for the name. The result can still be invalid if that picture is missing
// too.
wxBitmap ArtBitmap(int id, int size) {
    const auto art = res::ArtIdFor(id);
    const wxString name = art.empty() ? wxString(wxART_NORMAL_FILE) : wxString(art.data(), art.size());
    wxBitmap bitmap = wxArtProvider::GetBitmap(name, wxART_TOOLBAR, wxSize(size, size));
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_TOOLBAR, wxSize(size, size));
    // A provider may answer with another size than asked for; scaling keeps the pictures of a bar
    // alike.
    if (bitmap.IsOk() && (bitmap.GetWidth() != size || bitmap.GetHeight() != size))
        bitmap = wxBitmap(bitmap.ConvertToImage().Scale(size, size, wxIMAGE_QUALITY_HIGH));
    return bitmap;
}

// A wx menu from a menu of the command table.
void FillMenu(wxMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (!item.submenu.empty()) {
            auto* sub = new wxMenu;
            // Submenus nest to any depth by recursion; the parent menu takes ownership of sub.
            FillMenu(*sub, item.items);
            menu.AppendSubMenu(sub, Wx(item.submenu));
        } else if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else {
            const std::string text = item.text.empty() ? CCommandTable::Caption(item.id) : item.text;
            // The item carries a menu id that can differ from the command id; TryBefore and the
            // tray icon turn it back with CommandOfMenuId.
            menu.Append(CCommandTable::MenuIdOf(item.id), Wx(text), Wx(CCommandTable::ToolTip(item.id)));
        }
    }
}

// An unknown menu id gives an empty menu rather than null, so callers can use the result without a
// test.
std::unique_ptr<wxMenu> MenuOf(int menuId) {
    auto menu = std::make_unique<wxMenu>();
    if (const MenuDef* def = CCommandTable::Get().FindMenu(menuId)) FillMenu(*menu, def->items);
    return menu;
}

// Translates only the keys that have their own codes in wx; other keys, such as letters, pass
// through unchanged.
int KeyCode(int key) {
    switch (key) {
        case kKeyDelete:
            return WXK_DELETE;
        case kKeyInsert:
            return WXK_INSERT;
        case kKeyBackspace:
            return WXK_BACK;
        case kKeyF6:
            return WXK_F6;
        default:
            return key;
    }
}

// Running a command and asking for its state take the same route, so the state comes from whoever
// would run the command.
bool IsCommandEvent(const wxEvent& event) {
    return event.GetEventType() == wxEVT_MENU || event.GetEventType() == wxEVT_UPDATE_UI;
}

// The tray icon: menu 27003, double click runs 27054; its commands go to the frame.
class CTrayIcon : public wxTaskBarIcon {
public:
    explicit CTrayIcon(CMainFrame* frame) : frame_(frame) {
        Bind(wxEVT_TASKBAR_LEFT_DCLICK,
             [this](wxTaskBarIconEvent&) { frame_->RunCommand(res::ID_NEW_SMS_MESSAGE); });
        // Menu events of the tray go to the icon object, not to the frame, and have to be handed
        // over here.
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            frame_->RunCommand(CCommandTable::Get().CommandOfMenuId(event.GetId()));
        });
    }

protected:
    // wxTaskBarIcon deletes the menu it gets from this method, hence the release.
    wxMenu* CreatePopupMenu() override { return MenuOf(res::IDR_TRAY_MENU).release(); }

private:
    CMainFrame* frame_;
};

}  // namespace

// wxFrame calls this from CreateStatusBar, which is how the frame gets its own kind of status bar.
wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) {
    auto* bar = new CMainStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, Wx(ProductTitle()), wxDefaultPosition, wxSize(1000, 700)),
      app_(this),
      tipTimer_(this) {
    // Leaving through the application must not be taken for a click on the close box, which only
    // hides the window; CloseForExit marks the difference.
    app_.SetExitAction([this] { CloseForExit(); });
    schedule_.SetUpReceiveSchedule();

    // The panes are set up on the status bar, so the bar comes first. ShowLoggedInLayout at the
    // end writes to them and needs the strip, ribbon and splitters as well.
    CreateStatusBar(1);
    panes_.Create(GetStatusBar());
    panes_.SetIdle();

    auto* top = new wxBoxSizer(wxVERTICAL);
    BuildStrip();
    top->Add(strip_, 0, wxEXPAND);
    BuildRibbon();
    top->Add(ribbon_, 0, wxEXPAND);
    BuildClientArea();
    top->Add(outer_, 1, wxEXPAND);
    SetSizer(top);

    BuildAccelerators();
    BindFrameHandlers();
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUi, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            // Closing clears tip_, because ShowTip gave its address to the tip window.
            if (tip_) tip_->Close();
        },
        tipTimer_.GetId());

    ShowLoggedInLayout();
    Layout();
}

CMainFrame::~CMainFrame() {
    attachment_.reset();  // the profile's windows go while the frame's children exist
    tipTimer_.Stop();
    // The tip window is a child of the frame and can outlive this body; without this it would
    // later write through the address of a member that is gone.
    if (tip_) tip_->SetTipWindowPtr(nullptr);
    CloseStaticMessage();
    if (tray_) {
        // The tray icon is no child window, so nothing else deletes it, and it holds a pointer to
        // this frame.
        tray_->RemoveIcon();
        delete tray_;
        tray_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Building.

void CMainFrame::BuildStrip() {
    // The File drop-down, the quick-access buttons and About: the ribbon of wx has
    // no application button and no quick-access bar, so they sit in a slim strip.
    strip_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT | wxTB_NODIVIDER);
    strip_->SetToolBitmapSize(wxSize(16, 16));
    strip_->AddTool(res::ID_FILE_BUTTON, Wx(CCommandTable::Caption(res::ID_FILE_BUTTON)), wxNullBitmap,
                    Wx(CCommandTable::ToolTip(res::ID_FILE_BUTTON)), wxITEM_NORMAL);
    strip_->AddSeparator();
    // The quick-access buttons go in here (SetQuickAccessCommands), then the one that customises them.
    strip_->AddTool(res::ID_CUSTOMIZE, wxEmptyString, CustomizeArrow(), kCustomizeToolTip);
    strip_->AddStretchableSpace();
    strip_->AddTool(res::ID_APP_ABOUT, wxEmptyString, ArtBitmap(res::ID_APP_ABOUT, 16),
                    Wx(CCommandTable::ToolTip(res::ID_APP_ABOUT)));
    strip_->Realize();
    // A right click on the strip, and on any of its buttons (which the toolkit reports
    // as a tool event, not as a mouse event of the strip), offers Customize.
    const auto offerCustomize = [this] {
        wxMenu menu;
        menu.Append(CCommandTable::MenuIdOf(res::ID_CUSTOMIZE), kCustomizeToolTip);
        PopupFrameMenu(res::ID_CUSTOMIZE, menu);
    };
    strip_->Bind(wxEVT_RIGHT_UP, [offerCustomize](wxMouseEvent&) { offerCustomize(); });
    strip_->Bind(wxEVT_TOOL_RCLICKED, [offerCustomize](wxCommandEvent&) { offerCustomize(); });
    SetQuickAccessCommands(CFrameCustomization::DefaultQuickAccess());
}

// Replaces the buttons that an earlier call inserted and leaves the fixed ones alone. The list
// must not be quickAccess_ itself, which is emptied before the list is read.
void CMainFrame::SetQuickAccessCommands(const std::vector<int>& commands) {
    for (const int id : quickAccess_) strip_->DeleteTool(id);
    quickAccess_.clear();
    std::size_t position = 2;  // after the File button and its separator
    for (const int id : commands) {
        const int toolId = id;  // tools, unlike menu items, take every command id
        // Drops a command listed twice as well: the second lookup finds the tool just inserted.
        // Skipped ids stay out of quickAccess_, so the next call does not delete a fixed button.
        if (strip_->FindById(toolId) != nullptr) continue;  // a fixed button of the strip
        const CommandInfo* info = CCommandTable::Get().Find(id);
        const bool dropsMenu = info != nullptr && info->popupMenu != 0;
        strip_->InsertTool(position++, toolId, wxEmptyString, ArtBitmap(id, 16), wxNullBitmap,
                           dropsMenu ? wxITEM_DROPDOWN : wxITEM_NORMAL, Wx(CCommandTable::ToolTip(id)));
        // The tool takes ownership of its drop-down menu.
        if (dropsMenu) strip_->SetDropdownMenu(toolId, MenuOf(info->popupMenu).release());
        quickAccess_.push_back(id);
    }
    strip_->Realize();
    // The first call comes from BuildStrip, before the constructor has set the sizer; there is
    // nothing to lay out then.
    if (GetSizer() != nullptr) Layout();
}

void CMainFrame::OnCustomize() {
    CCustomizeDlg dialog(this, quickAccess_);
    if (dialog.ShowModal() != wxID_OK) return;
    SetQuickAccessCommands(dialog.GetQuickAccess());
    // The sink gets the list as applied, without the commands that SetQuickAccessCommands skipped,
    // and is not called when the dialog is cancelled.
    if (quickAccessSink_) quickAccessSink_(quickAccess_);
}

bool CMainFrame::BuildRibbon() {
    ribbon_ = new wxRibbonBar(
        this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
        wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS | wxRIBBON_BAR_SHOW_TOGGLE_BUTTON);
    ribbon_->SetName(kRibbonName);
    // A button that does not act now shows a greyed caption, not only a greyed picture:
    // a monochrome picture looks the same either way.
    ribbon_->GetArtProvider()->SetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR,
                                         wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    // The first three links are kept in links_; further ones are shown but not remembered.
    int linkIndex = 0;
    for (const RibbonPage& pageDef : CCommandTable::Get().Pages()) {
        // Ribbon tabs show no mnemonics: the '&' of a tab's string is dropped.
        auto* page =
            new wxRibbonPage(ribbon_, wxID_ANY, wxStripMenuCodes(Wx(CCommandTable::Label(pageDef.stringId))));
        for (const RibbonGroup& groupDef : pageDef.groups) {
            auto* panel =
                new wxRibbonPanel(page, wxID_ANY, Wx(CCommandTable::Label(groupDef.stringId)), wxNullBitmap,
                                  wxDefaultPosition, wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
            // The first control decides the direction for the whole group: links stand under each
            // other, button bars side by side. A group therefore needs at least one control.
            auto* sizer = new wxBoxSizer(
                groupDef.controls.front().kind == ControlKind::Hyperlink ? wxVERTICAL : wxHORIZONTAL);
            wxRibbonButtonBar* bar = nullptr;
            for (const RibbonControl& control : groupDef.controls) {
                if (control.kind == ControlKind::Hyperlink) {
                    const QuickLink link = CCommandTable::Link(control.id);
                    auto* ctrl = new wxHyperlinkCtrl(panel, control.id, Wx(link.caption), Wx(link.url));
                    ctrl->SetToolTip(Wx(link.description));
                    // The handler does not skip the event, so wx does not open the browser itself
                    // and the address goes through OpenUrl and its hook.
                    ctrl->Bind(wxEVT_HYPERLINK,
                               [this](wxHyperlinkEvent& event) { OpenUrl(event.GetURL().ToStdString()); });
                    if (linkIndex < 3) links_[linkIndex++] = ctrl;
                    sizer->Add(ctrl, 0, wxALL, 2);
                    continue;
                }
                // A new button bar starts with the first button and at each control marked
                // startsGroup: of three buttons with the third marked, two share a bar and the
                // third gets its own.
                if (!bar || control.startsGroup) {
                    bar = new wxRibbonButtonBar(panel);
                    sizer->Add(bar, 0, wxEXPAND);
                }
                const int size = control.size == ControlSize::Small ? 16 : 32;
                const wxBitmap large = ArtBitmap(control.id, 32);
                const wxBitmap small = ArtBitmap(control.id, 16);
                const wxString caption = Wx(CCommandTable::PlainCaption(control.id));
                const wxString tip = Wx(CCommandTable::ToolTip(control.id));
                const wxRibbonButtonKind kind =
                    control.kind == ControlKind::SplitPopup    ? wxRIBBON_BUTTON_HYBRID
                    : control.kind == ControlKind::ButtonPopup ? wxRIBBON_BUTTON_DROPDOWN
                                                               : wxRIBBON_BUTTON_NORMAL;
                // A small button gets its 16-pixel picture for both sizes, so it keeps that
                // picture in whichever size class the ribbon chooses.
                bar->AddButton(control.id, caption, size == 16 ? small : large, small, wxNullBitmap,
                               wxNullBitmap, kind, tip);
                // The bar is part of the key because the same command may stand elsewhere as a
                // plain button, which must not take its state from a menu.
                if (kind == wxRIBBON_BUTTON_HYBRID) splitButtons_.insert({bar, control.id});
                // A large button has a lower limit and never shrinks; small and caption-only ones
                // have an upper limit and never grow to the large form. Automatic leaves the
                // choice to the ribbon.
                switch (control.size) {
                    case ControlSize::Large:
                        bar->SetButtonMinSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
                        break;
                    case ControlSize::Small:
                        bar->SetButtonMaxSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
                        break;
                    case ControlSize::CaptionOnly:
                        bar->SetButtonMaxSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
                        break;
                    case ControlSize::Automatic:
                        break;
                }
            }
            panel->SetSizer(sizer);
        }
    }
    // Button bar events travel up to the ribbon, so one binding here serves the bars of all pages.
    ribbon_->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &CMainFrame::OnRibbonClick, this);
    ribbon_->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &CMainFrame::OnRibbonDropdown, this);
    return ribbon_->Realize();
}

// Nests two splitters: the outer one holds navigation and the inner splitter, the inner one holds
// list and content. The plain panels only keep the places until SetNavigationWindow, SetListWindow
// and SetContentWindow put views there.
void CMainFrame::BuildClientArea() {
    outer_ = new CXTSplitterWndEx2(this, wxID_ANY, true);
    auto* navigation = new wxPanel(outer_, wxID_ANY);
    inner_ = new CXTSplitterWndEx2(outer_, wxID_ANY, false);
    auto* list = new wxPanel(inner_, wxID_ANY);
    auto* content = new wxPanel(inner_, wxID_ANY);
    outer_->SetPaneMinimum(0, kNavigationMin);
    outer_->SetPaneMinimum(1, kInnerColumnMin);
    inner_->SetPaneMinimum(0, kRowMin);
    inner_->SetPaneMinimum(1, kRowMin);
    inner_->Init(list, content, kListHeight);
    outer_->Init(navigation, inner_, kNavigationWidth);
}

void CMainFrame::BuildAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& accel : CCommandTable::Get().Accelerators()) {
        // The modifiers are bits and add up, so Ctrl+Shift sets both flags.
        int flags = wxACCEL_NORMAL;
        if (accel.modifiers & kCtrl) flags |= wxACCEL_CTRL;
        if (accel.modifiers & kShift) flags |= wxACCEL_SHIFT;
        if (accel.modifiers & kAlt) flags |= wxACCEL_ALT;
        entries.emplace_back(flags, KeyCode(accel.key), accel.command);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// OnMenu looks in this map only for commands whose route in the table is Frame; an entry for
// another route would not be reached.
void CMainFrame::BindFrameHandlers() {
    frameHandlers_[res::ID_MINIMIZE_TO_TRAY] = [this] { OnMinimizeToTray(); };
    frameHandlers_[res::ID_OPEN_FROM_TRAY] = [this] { OnOpenFromTray(); };
    frameHandlers_[res::ID_PREVIEW_PANE] = [this] { OnTogglePreviewPane(); };
    frameHandlers_[res::ID_FILE_BUTTON] = [this] { OnFileButton(); };
    frameHandlers_[res::ID_CUSTOMIZE] = [this] { OnCustomize(); };
    // The lambda copies pane, so each status bar command opens the menu of its own pane.
    for (const int pane : {res::ID_PANE_USER, res::ID_PANE_CREDITS, res::ID_PANE_CONNECTION})
        frameHandlers_[pane] = [this, pane] { ShowPaneMenu(pane); };
    frameHandlers_[res::ID_NEXT_PANE] = [this] { FocusNextPane(true); };
    frameHandlers_[res::ID_PREV_PANE] = [this] { FocusNextPane(false); };
    frameHandlers_[res::ID_OPEN_APP_FOLDER] = [this] {
        ExploreFolder(wxPathOnly(wxStandardPaths::Get().GetExecutablePath()).utf8_string());
    };
    frameHandlers_[res::ID_OPEN_DATA_FOLDER] = [this] { ExploreFolder(GetSettingsFile().GetDataFolder()); };
}

// ---------------------------------------------------------------------------------
// Command routing.

wxWindow* CMainFrame::ActiveView() const {
    // Until a view is made active, the list window receives the commands.
    return activeView_ ? activeView_ : GetListWindow();
}

bool CMainFrame::RouteToView(wxEvent& event) {
    wxWindow* view = ActiveView();
    // A view may send a command to the frame while it handles one. The flag keeps that command
    // from going back to the view, which could recurse without end; it goes on to the frame's own
    // handlers.
    if (!view || inViewRoute_) return false;
    inViewRoute_ = true;
    // ProcessEventLocally does not pass the event up to parent windows, so an event the view
    // leaves comes back here unhandled instead of reaching the frame twice.
    const bool handled = view->GetEventHandler()->ProcessEventLocally(event);
    inViewRoute_ = false;
    // Only commands that run are recorded; the frequent state queries would otherwise overwrite
    // last_.
    if (handled && event.GetEventType() == wxEVT_MENU) last_ = {event.GetId(), Dispatched::View};
    return handled;
}

// The edit commands act on a focused text field before any view: Ctrl+C in a
// field copies its text, whatever the list below would do with it.
bool CMainFrame::RouteToFocusedText(wxEvent& event) {
    const int id = event.GetId();
    if (id != res::ID_EDIT_COPY && id != res::ID_EDIT_CUT && id != res::ID_EDIT_PASTE &&
        id != res::ID_EDIT_UNDO && id != res::ID_EDIT_REDO && id != res::ID_EDIT_SELECT_ALL)
        return false;
    wxWindow* focus = wxWindow::FindFocus();
    auto* text = focus ? dynamic_cast<wxTextEntry*>(focus) : nullptr;
    // A field in another top-level window, such as a dialog, is not this frame's business and
    // leaves the command to the view.
    if (!text || wxGetTopLevelParent(focus) != this) return false;
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        auto& update = static_cast<wxUpdateUIEvent&>(event);
        switch (id) {
            case res::ID_EDIT_COPY:
                update.Enable(text->CanCopy());
                break;
            case res::ID_EDIT_CUT:
                update.Enable(text->CanCut());
                break;
            case res::ID_EDIT_PASTE:
                update.Enable(text->CanPaste());
                break;
            case res::ID_EDIT_UNDO:
                update.Enable(text->CanUndo());
                break;
            case res::ID_EDIT_REDO:
                update.Enable(text->CanRedo());
                break;
            default:
                update.Enable(true);
        }
        // The field claims the query even when the answer is no: with nothing selected Copy is
        // greyed, and the view below is not asked.
        return true;
    }
    switch (id) {
        case res::ID_EDIT_COPY:
            text->Copy();
            break;
        case res::ID_EDIT_CUT:
            text->Cut();
            break;
        case res::ID_EDIT_PASTE:
            text->Paste();
            break;
        case res::ID_EDIT_UNDO:
            text->Undo();
            break;
        case res::ID_EDIT_REDO:
            text->Redo();
            break;
        default:
            text->SelectAll();
    }
    // A text field counts as a view in the record.
    last_ = {id, Dispatched::View};
    return true;
}

bool CMainFrame::TryBefore(wxEvent& event) {
    // A menu item of a high command comes with its stand-in id: run the command
    // itself, and give the item the command's state.
    if (IsCommandEvent(event)) {
        if (const int command = CCommandTable::Get().CommandOfMenuId(event.GetId());
            command != event.GetId()) {
            if (event.GetEventType() == wxEVT_MENU) {
                RunCommand(command);
                return true;
            }
            // Asks for the command's state with a fresh event and copies only what some handler
            // set, so an item keeps its enabled or check state where nobody gave an answer.
            wxUpdateUIEvent state(command);
            state.SetEventObject(this);
            ProcessWindowEvent(state);
            auto& update = static_cast<wxUpdateUIEvent&>(event);
            if (state.GetSetEnabled()) update.Enable(state.GetEnabled());
            if (state.GetSetChecked()) update.Check(state.GetChecked());
            return true;
        }
    }
    if (event.GetEventType() == wxEVT_UPDATE_UI && UpdateSplitButton(static_cast<wxUpdateUIEvent&>(event)))
        return true;
    // A custom handler outranks focused field and view: the event skips both and reaches OnMenu or
    // OnUpdateUi.
    if (IsCommandEvent(event) && !customHandlers_.count(event.GetId())) {
        if (RouteToFocusedText(event)) return true;
        if (RouteToView(event)) return true;
    }
    return wxFrame::TryBefore(event);
}

// Sends the same state query as wx does and reads the answer; a command for which nobody sets a
// state counts as enabled. The event names the frame as its source, which is no split button, so
// UpdateSplitButton can call this without calling itself again.
bool CMainFrame::IsCommandEnabled(int id) {
    wxUpdateUIEvent state(id);
    state.SetEventObject(this);
    ProcessWindowEvent(state);
    return !state.GetSetEnabled() || state.GetEnabled();
}

// A split button is enabled if its own command or a command of its menu is. With the command off
// and one menu item on, the button stays usable and OnRibbonClick drops the menu.
bool CMainFrame::UpdateSplitButton(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (!splitButtons_.count({dynamic_cast<const wxWindow*>(event.GetEventObject()), id})) return false;
    bool enabled = IsCommandEnabled(id);
    const CommandInfo* info = CCommandTable::Get().Find(id);
    if (const MenuDef* menu = info ? CCommandTable::Get().FindMenu(info->popupMenu) : nullptr)
        for (const MenuItem& item : menu->items)
            if (!enabled && item.id != 0 && item.id != id) enabled = IsCommandEnabled(item.id);
    event.Enable(enabled);
    return true;
}

// Replaces an earlier handler for the id. It must be callable, since OnMenu calls what it finds
// here and an empty std::function throws.
void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    customHandlers_[id] = std::move(handler);
}

// Takes effect only together with a custom handler for the same id; OnUpdateUi does not look here
// otherwise.
void CMainFrame::SetCommandState(int id, std::function<void(wxUpdateUIEvent& event)> state) {
    customStates_[id] = std::move(state);
}

// Returns a copy, empty if none is set, so test it before calling or storing it again.
std::function<void()> CMainFrame::GetCommandHandler(int id) const {
    const auto it = customHandlers_.find(id);
    return it == customHandlers_.end() ? std::function<void()>() : it->second;
}

std::function<void(wxUpdateUIEvent& event)> CMainFrame::GetCommandState(int id) const {
    const auto it = customStates_.find(id);
    return it == customStates_.end() ? std::function<void(wxUpdateUIEvent& event)>() : it->second;
}

// Runs the command at once, by the same path as a menu item, and returns when its handler has
// finished. It does not ask whether the command is enabled.
void CMainFrame::RunCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CMainFrame::OnMenu(wxCommandEvent& event) {
    const int id = event.GetId();
    if (const auto it = customHandlers_.find(id); it != customHandlers_.end()) {
        // Recorded before the call, so a command that the handler itself runs leaves its own entry
        // in last_.
        last_ = {id, Dispatched::Custom};
        it->second();
        return;
    }
    const CommandInfo* info = CCommandTable::Get().Find(id);
    if (!info) {
        event.Skip();  // not ours: on to the application object
        return;
    }
    switch (info->route) {
        case CommandRoute::View:
        case CommandRoute::None:
            last_ = {id, Dispatched::Nothing};
            return;  // no view took it: nothing to do
        case CommandRoute::Placeholder:
            last_ = {id, Dispatched::Placeholder};
            return;
        case CommandRoute::Frame:
            if (const auto it = frameHandlers_.find(id); it != frameHandlers_.end()) {
                last_ = {id, Dispatched::Frame};
                it->second();
                return;
            }
            // A frame command without an entry in frameHandlers_ ends with a message instead of
            // silence.
            Unavailable(id);
            return;
        case CommandRoute::App:
            // Recorded as unavailable only if the application has no handler and the table has
            // marked the command unavailable; Run is called in both cases.
            last_ = {id,
                     app_.HasHandler(id) || !info->unavailable ? Dispatched::App : Dispatched::Unavailable};
            app_.Run(id);
            return;
    }
}

void CMainFrame::OnUpdateUi(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (customHandlers_.count(id)) {
        event.Enable(true);
        // Enabled is the default for a custom command; its state function runs afterwards and can
        // change that.
        if (const auto it = customStates_.find(id); it != customStates_.end()) it->second(event);
        return;
    }
    const CommandInfo* info = CCommandTable::Get().Find(id);
    if (!info) {
        event.Skip();
        return;
    }
    switch (info->route) {
        case CommandRoute::View:
        case CommandRoute::None:
            event.Enable(false);  // no view handles it now
            return;
        default:
            break;
    }
    // Returns early so that the general Enable(true) at the end does not undo the answer.
    if (id == res::ID_SHOW_CONVERSATION) {
        event.Enable(currentViewId_ == 6 || currentViewId_ == 11);
        return;
    }
    // previewPane_ changes both through the toggle command and through ShowContentRow, and the
    // check mark follows either.
    if (id == res::ID_PREVIEW_PANE) event.Check(previewPane_);
    event.Enable(true);
}

namespace {

// A window or menu that a ribbon button opened took the mouse without a leave event:
// the button and its group would stay highlighted. The next move over them
// highlights them again.
void LeaveRibbonButton(const wxWeakRef<wxRibbonButtonBar>& bar) {
    // The command may have destroyed the bar; the weak reference is null then.
    if (!bar) return;
    wxWindow* group = bar->GetParent();
    // The bar and its panel each keep a highlight of their own, so both are told that the mouse
    // has left.
    for (wxWindow* window : {static_cast<wxWindow*>(bar.get()), group}) {
        if (window == nullptr) continue;
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        // A point outside the window, so that it cannot be taken for a position over a button.
        leave.SetPosition(wxPoint(-1, -1));
        leave.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(leave);
    }
}

}  // namespace

void CMainFrame::OnRibbonClick(wxRibbonButtonBarEvent& event) {
    // Taken before the command runs, because the bar may not survive it.
    const wxWeakRef<wxRibbonButtonBar> bar = event.GetBar();
    DropToolTip(bar.get());  // the command may open a window over it
    if (splitButtons_.count({bar.get(), event.GetId()}) && !IsCommandEnabled(event.GetId())) {
        // Enabled for its menu alone: the button drops the menu.
        OnRibbonDropdown(event);
        return;
    }
    RunCommand(event.GetId());
    LeaveRibbonButton(bar);
}

void CMainFrame::OnRibbonDropdown(wxRibbonButtonBarEvent& event) {
    const CommandInfo* info = CCommandTable::Get().Find(event.GetId());
    // A button without a menu in the table does nothing here.
    if (!info || !info->popupMenu) return;
    const wxWeakRef<wxRibbonButtonBar> bar = event.GetBar();
    DropToolTip(bar.get());
    auto menu = MenuOf(info->popupMenu);
    // The hook replaces the display of the menu and gets it ready filled. Otherwise the event
    // places it at its button, which PopupFrameMenu could not do.
    if (hooks_.popupMenu)
        hooks_.popupMenu(info->popupMenu, *menu);
    else
        event.PopupMenu(menu.get());
    // The menu (and the window its item opened) had the mouse.
    LeaveRibbonButton(bar);
}

void CMainFrame::Unavailable(int id) {
    last_ = {id, Dispatched::Unavailable};
    MessageBoxes().Show(CCommandTable::UnavailableText(id), BoxIcon::Information);
}

// ---------------------------------------------------------------------------------
// Frame commands.

void CMainFrame::PopupFrameMenu(int menuId, wxMenu& menu) {
    if (hooks_.popupMenu) {
        hooks_.popupMenu(menuId, menu);
        return;
    }
    // Returns after the menu has closed, which is why callers can keep the menu in a local
    // variable.
    PopupMenu(&menu);
}

void CMainFrame::ShowMenu(int menuId) {
    auto menu = MenuOf(menuId);
    PopupFrameMenu(menuId, *menu);
}

// The two layouts set fileMenuId_, so the same button opens a different menu when logged out.
void CMainFrame::OnFileButton() {
    ShowMenu(fileMenuId_);
}

void CMainFrame::ShowPaneMenu(int command) {
    const CommandInfo* info = CCommandTable::Get().Find(command);
    if (info && info->popupMenu) ShowMenu(info->popupMenu);
}

// Returns false for an empty address without calling the hook; otherwise the hook, if set, decides
// the result in place of the browser.
bool CMainFrame::OpenUrl(const std::string& url) {
    if (url.empty()) return false;
    if (hooks_.openUrl) return hooks_.openUrl(url);
    return wxLaunchDefaultBrowser(Wx(url));
}

void CMainFrame::ExploreFolder(const std::string& folder) {
    if (MessageBoxes().AskYesNo(FrameTexts::kFolderQuestion) != BoxAnswer::Yes) return;
    if (folder.empty() || !OpenUrl("file://" + folder))
        MessageBoxes().Show(FrameTexts::ExploreFailed(folder), BoxIcon::Warning);
}

void CMainFrame::OnMinimizeToTray() {
    if (!tray_) {
        Iconize(true);  // no tray to come back from: the window stays reachable
        return;
    }
    Hide();
    // The first two hides of a profile tell where the window went. GTK's tray has no
    // balloon tips: a desktop notification says it instead.
    auto& settings = GetSettingsFile();
    // The count is kept in the settings: at 0 and at 1 the notice appears and the count goes up,
    // from 2 on the window hides without it.
    const int shown = settings.GetInt("TTC_Systray");
    if (shown < 2) {
        // Held in a member so that the notification object lives on after this method returns.
        trayTip_ = std::make_unique<wxNotificationMessage>(
            wxString::Format(FrameTexts::kTrayTipTitle, Wx(ProductTitle())), FrameTexts::kTrayTipText, this,
            wxICON_INFORMATION);
        trayTip_->Show(10);
        settings.SetInt("TTC_Systray", shown + 1);
    }
}

void CMainFrame::OnOpenFromTray() {
    // The home page is chosen before the window appears. The steps below cover both ways of being
    // away: iconised and hidden.
    if (hooks_.showHomePage) hooks_.showHomePage();
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
}

void CMainFrame::OnTogglePreviewPane() {
    previewPane_ = !previewPane_;
    inner_->ShowPane(1, previewPane_);
}

void CMainFrame::FocusNextPane(bool forward) {
    wxWindow* panes[3] = {outer_->GetPane(0), inner_->GetPane(0), inner_->GetPane(1)};
    wxWindow* focus = wxWindow::FindFocus();
    int current = -1;
    // Climbs from the focused control through its parents, so focus deep inside a view still
    // counts for its pane; current stays -1 if it is in none.
    for (int i = 0; i < 3; ++i)
        for (wxWindow* w = focus; w; w = w->GetParent())
            if (w == panes[i]) current = i;
    for (int step = 1; step <= 3; ++step) {
        // Forward from pane 2 tries 0, then 1, then 2; backward from pane 0 tries 2, then 1, then
        // 0. Hidden panes are passed over. Without a current pane the count starts from pane 0, so
        // forward tries pane 1 first.
        const int next = ((current < 0 ? 0 : current) + (forward ? step : 3 - step)) % 3;
        if (panes[next] && panes[next]->IsShownOnScreen()) {
            panes[next]->SetFocus();
            return;
        }
    }
}

void CMainFrame::ShowAtStartUp(bool minimised) {
    if (minimised) {
        // Relies on tray_ as it is now, so a tray icon has to be created before this call for the
        // window to start hidden in the tray.
        RunCommand(res::ID_MINIMIZE_TO_TRAY);
        if (!tray_) Show();  // iconised: its task bar entry brings it back
        return;
    }
    Show();
    Raise();
}

void CMainFrame::CloseForExit() {
    exiting_ = true;
    // Close returns false if OnClose refused; the flag is reset so that the close box goes back to
    // hiding the window.
    if (!Close()) exiting_ = false;
}

// Three outcomes: a normal close hides the window, an exit is refused while compose windows are
// open, and everything else goes through. A close that cannot be vetoed, as when the session ends,
// skips both checks.
void CMainFrame::OnClose(wxCloseEvent& event) {
    if (event.CanVeto() && !exiting_) {
        // The close box only hides the window (to the tray, or to the task bar when there is none).
        event.Veto();
        OnMinimizeToTray();
        return;
    }
    if (event.CanVeto() && composeOpen_ > 0) {
        event.Veto();
        exiting_ = false;
        MessageBoxes().Show(FrameTexts::kCloseRefused, BoxIcon::Information);
        return;
    }
    if (notifier_) notifier_->ClosePopup();
    event.Skip();  // default handling destroys the frame
}

// ---------------------------------------------------------------------------------
// Layouts.

void CMainFrame::ShowRibbonPages(bool loggedIn) {
    const std::size_t count = ribbon_->GetPageCount();
    const auto& pages = CCommandTable::Get().Pages();
    // hidden marks the pages for the logged-out state, so a page shows when the two values differ:
    // hidden false with loggedIn true, or the reverse. The index fits both lists because
    // BuildRibbon adds the pages in table order.
    for (std::size_t i = 0; i < count && i < pages.size(); ++i)
        ribbon_->ShowPage(i, pages[i].hidden != loggedIn);
    // Relies on the table's order: a page for the logged-in state must come first and one for the
    // logged-out state last, or the active page would be a hidden one.
    ribbon_->SetActivePage(loggedIn ? 0 : count - 1);
    ribbon_->Realize();
    ribbon_->Refresh();
}

// Also drops the registered events, which the logged-in layout does not put back.
void CMainFrame::ShowLoggedOutLayout() {
    if (hooks_.showLoggedOutPage) hooks_.showLoggedOutPage();
    panes_.SetMessageText("");
    outer_->ShowPane(0, false);
    ShowRibbonPages(false);
    fileMenuId_ = res::IDR_LOGGED_OUT_MENU;
    events_.RemoveAll();
    loggedIn_ = false;
    Layout();
}

void CMainFrame::ShowLoggedInLayout() {
    // No warning appears while fileMenuId_ is still 0, before either layout has set it.
    if (fileMenuId_ != 0 && GetServiceContext().IsReady() != 1)
        MessageBoxes().Show(FrameTexts::kSettingsWarning, BoxIcon::None);
    outer_->ShowPane(0, true);
    // Goes back to the standard width each time, so a width the user dragged does not survive a
    // new login layout.
    outer_->SetFirstPaneSize(kNavigationWidth);
    if (hooks_.showHomePage) hooks_.showHomePage();
    panes_.SetMessageText("");
    ShowRibbonPages(true);
    fileMenuId_ = res::IDR_MAINFRAME;
    loggedIn_ = true;
    Layout();
}

// A hidden pane counts as width 0, whatever width the splitter still remembers for it.
int CMainFrame::GetNavigationWidth() const {
    return outer_->IsPaneShown(0) ? outer_->GetFirstPaneSize() : 0;
}

// ---------------------------------------------------------------------------------
// Tray, tip, static message, notifier.

bool CMainFrame::CreateTrayIcon() {
    // Calling this again is harmless: an existing icon is kept and reported as success.
    if (tray_) return true;
    if (!wxTaskBarIcon::IsAvailable()) return false;  // no tray here: the frame keeps its no-tray state
    auto* tray = new CTrayIcon(this);
    wxBitmap image = ResourceBitmap(GetResourceLibrary().GetSmallAppIcon());
    if (!image.IsOk()) image = ArtBitmap(res::IDI_APP, 16);
    wxIcon icon;
    icon.CopyFromBitmap(image);
    const std::string tip =
        FrameTexts::TrayToolTip(ProductTitle(), std::string(res::BuiltinString(res::IDS_TRAY_TIP)));
    // tray_ is set only once the icon is really there. OnMinimizeToTray takes a non-null tray_ as
    // leave to hide the window, which could not be brought back by an icon that failed.
    if (!tray->SetIcon(icon, Wx(tip))) {
        delete tray;
        return false;
    }
    tray_ = tray;
    return true;
}

void CMainFrame::SetTrayToolTip(const std::string& text, bool newMessages) {
    if (!tray_) return;
    wxBitmap image = ResourceBitmap(newMessages ? GetResourceLibrary().GetNewMessageIcon()
                                                : GetResourceLibrary().GetSmallAppIcon());
    if (!image.IsOk()) image = ArtBitmap(res::IDI_APP, 16);
    wxIcon icon;
    icon.CopyFromBitmap(image);
    // wx sets icon and text in one call, so the picture is made anew even if only the text
    // changes.
    tray_->SetIcon(icon, Wx(FrameTexts::TrayToolTip(ProductTitle(), text)));
}

void CMainFrame::ShowTip(const wxString& title, const wxString& text) {
    if (tip_) tip_->Close();
    // The tip window sets tip_ to null when it closes, also when the user dismisses it, so the
    // other tests of tip_ can rely on it.
    tip_ = new wxTipWindow(this, title + "\n\n" + text, 300, &tip_);
    // Keeps the tip clear of the pointer: with the mouse at (200, 300) it appears at (215, 315).
    const wxPoint at = wxGetMousePosition() + wxPoint(15, 15);
    tip_->Move(at);
    // Restarts a running timer, so the time left from an earlier tip does not cut this one short.
    tipTimer_.StartOnce(kTipShowMs);
}

void CMainFrame::ShowStaticMessage(const wxString& text, wxWindow* parent) {
    // The lock is recursive because PumpPending runs other handlers while it is held, and these
    // may show or close the message on the same thread.
    std::lock_guard<std::recursive_mutex> lock(frameLock_);
    // An open message window is reused and only its text changes; parent matters just for the call
    // that creates it.
    if (!staticMessage_) {
        if (!hooks_.createStaticMessage) return;
        staticMessage_ = hooks_.createStaticMessage(parent ? parent : this);
        if (!staticMessage_) return;  // could not be made: simply not shown
    }
    staticMessage_->SetMessageText(text);
    // Lets the window paint before the caller goes on with its work. A handler run here may close
    // the message, so staticMessage_ is not touched afterwards.
    MessagePump().PumpPending();
}

void CMainFrame::CloseStaticMessage() {
    std::lock_guard<std::recursive_mutex> lock(frameLock_);
    if (!staticMessage_) return;
    staticMessage_->CloseWindow();
    staticMessage_.reset();
}

bool CMainFrame::IsStaticMessageShown() const {
    return staticMessage_ != nullptr;
}

// Makes the popup on first use and keeps it, so later calls return the same control with its click
// handler in place.
CXTPPopupControlEx& CMainFrame::GetNotifier() {
    if (!notifier_) {
        wxBitmap icon = ResourceBitmap(GetResourceLibrary().GetLargeAppIcon());
        if (!icon.IsOk()) icon = ArtBitmap(res::IDI_APP, 32);
        if (icon.IsOk()) icon = wxBitmap(icon.ConvertToImage().Scale(12, 12, wxIMAGE_QUALITY_HIGH));
        notifier_ = new CXTPPopupControlEx(this, FrameTexts::kPopupTitle, FrameTexts::kPopupText,
                                           FrameTexts::kPopupLink, icon, ArtBitmap(res::IDI_POPUP_CLOSE, 16));
        notifier_->SetOnItemClick([this](int) {
            // The inbox would open out of sight in a hidden or iconised window, so the window is
            // brought back first.
            if (!IsShown() || IsIconized()) RunCommand(res::ID_OPEN_FROM_TRAY);
            if (hooks_.openInbox) hooks_.openInbox();
        });
    }
    return *notifier_;
}

void CMainFrame::ShowNotifier(const wxString& text) {
    GetNotifier().ShowWithText(text);
}

// ---------------------------------------------------------------------------------
// Compose bookkeeping.

int CMainFrame::ComposeWindowOpened() {
    // Keeps two counts: composeOpen_ for windows open now, which OnClose checks, and
    // composeOpened_, which never goes down. Starting from zero, open, open, close, open leaves 2
    // open and returns 3.
    ++composeOpen_;
    return ++composeOpened_;
}

void CMainFrame::ComposeWindowClosed() {
    // A surplus call must not take the count below zero, or a later open window would no longer
    // hold back the exit.
    if (composeOpen_ > 0) --composeOpen_;
}

// ---------------------------------------------------------------------------------
// View slots.

wxWindow* CMainFrame::GetNavigationParent() {
    return outer_;
}
wxWindow* CMainFrame::GetRowParent() {
    return inner_;
}
wxWindow* CMainFrame::SetNavigationWindow(wxWindow* window) {
    return outer_->SwitchView(0, window);
}
wxWindow* CMainFrame::SetListWindow(wxWindow* window) {
    wxWindow* old = inner_->SwitchView(0, window);
    // The outgoing window must not stay the active view, or commands would go to a window that may
    // be gone. ActiveView then falls back to the new list.
    if (activeView_ == old) activeView_ = nullptr;
    return old;
}
wxWindow* CMainFrame::SetContentWindow(wxWindow* window) {
    wxWindow* old = inner_->SwitchView(1, window);
    // As for the list: if the outgoing content was active, commands go to the list window until
    // another view is made active.
    if (activeView_ == old) activeView_ = nullptr;
    return old;
}
wxWindow* CMainFrame::GetListWindow() const {
    // ActiveView asks this for events that can arrive before BuildClientArea has made the
    // splitter.
    return inner_ ? inner_->GetPane(0) : nullptr;
}
wxWindow* CMainFrame::GetContentWindow() const {
    return inner_ ? inner_->GetPane(1) : nullptr;
}
void CMainFrame::ShowContentRow(bool show) {
    // Kept in step with the pane, so the check mark and the next toggle start from what is really
    // shown.
    previewPane_ = show;
    inner_->ShowPane(1, show);
}
bool CMainFrame::IsContentRowShown() const {
    return inner_->IsPaneShown(1);
}
void CMainFrame::SetActiveView(wxWindow* view) {
    // Only a reference, and null brings back the list window as default. Whoever destroys the view
    // without going through SetListWindow or SetContentWindow has to reset it.
    activeView_ = view;
}

}  // namespace missivant
