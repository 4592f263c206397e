/*
 * Runs the configuration dialog: a tree of pages on the left, the chosen page on the right, and
 * the decisions left to the logic object. Prepare fills the tree once, just before the dialog
 * shows, and selects the first page. Each selection goes through OnSelChanged to the logic, which
 * can call back into MakePage for the panel, and the book then turns to it. Closing by button,
 * Escape or window frame is checked against the logic first.
 */
#include "account/ui/ConfigMainDlg.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/treectrl.h>

#include "account/NotifySound.h"
#include "account/ui/ConfigPages.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

std::map<ConfigPageId, ConfigPageMaker>& Makers() {
    // A local static is built on first use, so makers can be registered even while other files'
    // static objects are still being set up.
    static std::map<ConfigPageId, ConfigPageMaker> makers;
    return makers;
}

// The tree item's page.
class PageItemData final : public wxTreeItemData {
public:
    explicit PageItemData(ConfigPageId page) : page(page) {}
    ConfigPageId page;
};

}  // namespace

// A later maker for the same page replaces the earlier one, and an empty maker withdraws it.
// MakePage asks these makers before the built-in ones, so a registration can also take over a
// built-in page.
void RegisterConfigPage(ConfigPageId page, ConfigPageMaker maker) {
    if (maker)
        Makers()[page] = std::move(maker);
    else
        Makers().erase(page);
}

CConfigPagePanel::CConfigPagePanel(wxWindow* parent, int id) : wxPanel(parent, id) {}

// Turns a refusal into what the user notices: a box, unless the text is blank, and the focus on
// the control at fault. The result is true only when there was nothing to refuse.
bool CConfigPagePanel::Accept(const ConfigRefusal& refusal) {
    if (!refusal) return true;
    const std::string text = TrimBlanks(refusal.text);
    if (!text.empty()) MessageBoxes().Show(text, BoxIcon::Information);
    if (wxWindow* control = FindWindow(refusal.focus)) control->SetFocus();
    return false;
}

CConfigMainDlg::CConfigMainDlg(wxWindow* parent, IConfigHost* host)
    : wxDialog(parent, IDD, kConfigDialogCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    // The callback is only stored for later. MakePage puts its panels into the book, which does
    // not exist yet at this point.
    logic_ = std::make_unique<CConfigMainLogic>(
        [this](ConfigPageId page) -> CConfigBaseAbstract* { return MakePage(page); }, host);
    tree_ = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, wxSize(180, 360),
                           wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_NO_LINES | wxTR_DEFAULT_STYLE);
    tree_->AddRoot("");
    book_ = new wxSimplebook(this, IDC_FRAME, wxDefaultPosition, wxSize(460, 360));
    ok_ = new wxButton(this, wxID_OK, "OK");
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
    ok_->SetDefault();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(tree_, 0, wxEXPAND | wxALL, 5);
    top->Add(book_, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, 5);
    buttons->Add(cancel_, 0);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(top, 1, wxEXPAND);
    main->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(main);
    CentreOnOwner(this);

    tree_->Bind(wxEVT_TREE_SEL_CHANGED, &CConfigMainDlg::OnSelChanged, this);
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClickOk(); });
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClickCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, &CConfigMainDlg::OnClose, this);
    SetEscapeId(wxID_NONE);  // Escape reaches the close handler, which may refuse
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            if (logic_->MayClose()) ClickCancel();
            // Returning without Skip swallows Escape, even when the dialog may not close. Other
            // keys are skipped on so that normal keyboard handling still works.
            return;
        }
        event.Skip();
    });
}

CConfigMainDlg::~CConfigMainDlg() {
    // The tree outlives this class's members, because the window base class destroys its children
    // later. A selection event sent during that time must not reach a handler that uses the logic.
    tree_->Unbind(wxEVT_TREE_SEL_CHANGED, &CConfigMainDlg::OnSelChanged, this);
}

void CConfigMainDlg::Prepare() {
    if (prepared_) return;
    // A second showing keeps the tree and pages already made; without this guard each page would
    // be listed twice.
    prepared_ = true;
    // The flags are read here and not in the constructor because the caller sets the public
    // members after construction. The logic must be opened before its mode and page list are asked
    // for.
    ConfigSinglePageFlags flags;
    flags.longMessagesOnly = showLongMessagesOnly;
    flags.networkOnly = showNetworkOnly;
    flags.externalDatabasesOnly = showExternalDatabasesOnly;
    flags.outlookOnly = showOutlookOnly;
    flags.senderIdsOnly = showSenderIdsOnly;
    flags.startupOptionsOnly = showStartupOptionsOnly;
    logic_->Open(flags, GetSettingsFile().GetCountryCode());
    SetTitle(logic_->GetMode().caption);
    const wxTreeItemId root = tree_->GetRootItem();
    wxTreeItemId first;
    for (const ConfigPageId page : logic_->GetTreePages()) {
        // A page made elsewhere is listed once its maker is registered.
        if (!IsBuiltInConfigPage(page) && !Makers().count(page)) continue;
        const wxTreeItemId item =
            tree_->AppendItem(root, ConfigPageTreeText(page), -1, -1, new PageItemData(page));
        if (!first.IsOk()) first = item;
    }
    // With a single page there is nothing to choose, so the tree is hidden and the dialog shrinks
    // around the rest. The hidden tree still drives the selection below.
    if (logic_->GetMode().single) {
        tree_->Hide();
        GetSizer()->Fit(this);
    }
    if (first.IsOk()) tree_->SelectItem(first);  // makes and shows the first page
    Layout();
}

int CConfigMainDlg::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

CConfigPagePanel* CConfigMainDlg::MakePage(ConfigPageId page) {
    CConfigPagePanel* panel = nullptr;
    const auto maker = Makers().find(page);
    if (maker != Makers().end()) panel = maker->second(book_, *this);
    if (panel == nullptr) panel = MakeBuiltInConfigPage(page, book_, *this);
    if (panel == nullptr) return nullptr;
    // The book is the panel's parent and destroys it; panels_ only keeps a pointer for finding it
    // again.
    book_->AddPage(panel, ConfigPageTreeText(page));
    panels_[page] = panel;
    return panel;
}

void CConfigMainDlg::OnSelChanged(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    const auto* data = dynamic_cast<PageItemData*>(tree_->GetItemData(item));
    if (data == nullptr) return;
    // When the logic gives no page, the book stays on the page it was showing.
    if (logic_->SelectPage(data->page) == nullptr) return;
    CConfigPagePanel* panel = GetPagePanel(data->page);
    const int index = book_->FindPage(panel);
    // ChangeSelection turns the page without sending the book's page events, which SetSelection
    // would send.
    if (index != wxNOT_FOUND) book_->ChangeSelection(static_cast<size_t>(index));
}

// Walks the top level of the tree, where Prepare puts its items, so it finds nothing before
// Prepare has run. True means that the page is listed, not that it could be shown.
bool CConfigMainDlg::SelectPage(ConfigPageId page) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree_->GetFirstChild(tree_->GetRootItem(), cookie); item.IsOk();
         item = tree_->GetNextChild(tree_->GetRootItem(), cookie)) {
        const auto* data = dynamic_cast<PageItemData*>(tree_->GetItemData(item));
        if (data == nullptr || data->page != page) continue;
        if (tree_->GetSelection() == item) {
            // Choosing the chosen page again reloads it as a new choice would.
            wxTreeEvent event(wxEVT_TREE_SEL_CHANGED, tree_, item);
            OnSelChanged(event);
        } else {
            tree_->SelectItem(item);
        }
        return true;
    }
    return false;
}

CConfigPagePanel* CConfigMainDlg::GetPagePanel(ConfigPageId page) const {
    const auto it = panels_.find(page);
    return it == panels_.end() ? nullptr : it->second;
}

// The logic's flag and the three controls must change together, since ClickOk and ClickCancel test
// the flag and not the controls. That also covers Escape and direct calls, which a greyed button
// does not stop.
void CConfigMainDlg::EnableButtons(bool enabled) {
    logic_->EnableButtons(enabled);
    ok_->Enable(enabled);
    cancel_->Enable(enabled);
    tree_->Enable(enabled);
}

bool CConfigMainDlg::ClickOk() {
    if (!logic_->AreButtonsEnabled()) return false;
    // When RunOk fails the dialog stays open, so the user can correct the entries.
    if (!logic_->RunOk()) return false;
    End(wxID_OK);
    return true;
}

void CConfigMainDlg::ClickCancel() {
    if (!logic_->AreButtonsEnabled()) return;
    End(wxID_CANCEL);
}

// EndModal is valid only while the dialog runs modally; otherwise it is just hidden. The code is
// stored in both cases.
void CConfigMainDlg::End(int code) {
    endCode_ = code;
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void CConfigMainDlg::OnClose(wxCloseEvent& event) {
    if (!logic_->MayClose()) {
        // A close that cannot be vetoed goes ahead even when the logic objects.
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    if (IsModal())
        End(wxID_CANCEL);
    else
        event.Skip();
}

int RunConfigDialog(wxWindow* parent, IConfigHost* host, const ConfigSinglePageFlags& flags) {
    // The flags must be copied before ShowModal, because Prepare reads them there once.
    CConfigMainDlg dialog(parent, host);
    dialog.showLongMessagesOnly = flags.longMessagesOnly;
    dialog.showNetworkOnly = flags.networkOnly;
    dialog.showExternalDatabasesOnly = flags.externalDatabasesOnly;
    dialog.showOutlookOnly = flags.outlookOnly;
    dialog.showSenderIdsOnly = flags.senderIdsOnly;
    dialog.showStartupOptionsOnly = flags.startupOptionsOnly;
    return dialog.ShowModal();
}

void PlayNotifySoundFile(const std::string& path) {
    wxLogNull quiet;  // a machine without audio plays nothing and says nothing
    if (!path.empty()) {
        wxSound sound(wxString::FromUTF8(path));
        // A named file that cannot be loaded stays silent; the built-in sound is used only for an
        // empty path. Playing asynchronously keeps the caller from waiting for the end of the
        // sound.
        if (sound.IsOk()) sound.Play(wxSOUND_ASYNC);
        return;
    }
    // The sound copies the data and keeps it while it plays.
    const std::string& wav = DefaultNotifySoundWav();
    wxSound builtIn;
    builtIn.Create(wav.size(), reinterpret_cast<const void*>(wav.data()));
    if (builtIn.IsOk()) builtIn.Play(wxSOUND_ASYNC);
}

}  // namespace missivant
