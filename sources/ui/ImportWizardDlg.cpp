/*
 * Walks the user through an import step by step. The position is a bare step number;
 * CImportWizardFlow turns it, with the import type and the address-book flag, into a page, and
 * ShowStep makes that page if needed, sets the buttons and displays it. The settings live in the
 * engine, where pages and wizard share one object. Next moves on only when the current page's
 * Validate agrees, and on the final-options and rule-preview pages that check is the import
 * itself. PrepareFile or PrepareCollection, when used, must come before Begin.
 */
#include "sources/ui/ImportWizardDlg.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "platform/UiServices.h"
#include "sources/TextRecords.h"
#include "sources/ui/ImportWizardPages.h"
#include "storage/GroupEntry.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

constexpr char kRuleFilter[] = "All (*.*)|*|Import Rule (*.irf)|*.irf";

// The first rule-file dialog of a program run starts on the desktop.
bool firstRuleDialog = true;

// Gives an empty string on cancel, which callers take as nothing to do. The flag is cleared before
// the dialog opens, so even a cancelled dialog uses up the one start on the desktop.
std::string ChooseFileWithDialog(wxWindow* parent, const std::string& filter, bool save) {
    wxString folder;
    if (filter == kRuleFilter && firstRuleDialog) {
        firstRuleDialog = false;
        folder = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop);
    }
    wxFileDialog dialog(parent, save ? "Save Import Rule" : "Open", folder, {}, wxString::FromUTF8(filter),
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Filter indexes count from 0: entry 0 of kRuleFilter is all files and entry 1 is *.irf, so
    // rule files are listed at first and other names stay within reach.
    if (filter == kRuleFilter) dialog.SetFilterIndex(1);
    if (dialog.ShowModal() != wxID_OK) return {};
    return dialog.GetPath().utf8_string();
}

}  // namespace

CDlgIWizMainDlg::CDlgIWizMainDlg(wxWindow* parent, CContactsManager& contacts, CGroupsManager& groups,
                                 CImportWizardServices services)
    : wxDialog(parent, wxID_ANY, "Import Wizard", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      engine_(contacts, groups),
      groups_(groups),
      services_(std::move(services)) {
    // After these two defaults chooseFile and newGroup are set for the wizard's whole life.
    // runMapping and contactsReloaded stay empty when not given, so their callers must test them.
    if (!services_.chooseFile) services_.chooseFile = ChooseFileWithDialog;
    if (!services_.newGroup)
        services_.newGroup = [this](wxWindow*, CGroupEntry& out) {
            groups_.NewGroupDialog(out, true, true, false);
            return out.GetGroupID() != 0;
        };
    engine_.SetHost(this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    book_ = new wxSimplebook(this, 1089, wxDefaultPosition, wxSize(520, 380));
    sizer->Add(book_, 1, wxALL | wxEXPAND, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    rule_ = new wxButton(this, kRuleId, import_texts::kOpenSavedRule);
    back_ = new wxButton(this, kBackId, "&Back");
    next_ = new wxButton(this, kNextId, "&Next");
    cancel_ = new wxButton(this, kCancelId, "Cancel");
    buttons->Add(rule_, 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(back_, 0, wxRIGHT, 4);
    buttons->Add(next_, 0, wxRIGHT, 4);
    buttons->Add(cancel_);
    sizer->Add(buttons, 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    back_->Hide();
    next_->SetDefault();
    SetEscapeId(wxID_CANCEL);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Next(); }, kNextId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Back(); }, kBackId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { FinishOrCancel(); }, kCancelId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OpenOrSaveRule(); }, kRuleId);
}

CDlgIWizMainDlg::~CDlgIWizMainDlg() {
    // Takes this dialog away from the engine as its host, since engine_ is a member and is
    // destroyed only after this body has run.
    engine_.SetHost(nullptr);
}

// A text file that fails its check also gives false, after the user has been told. The settings
// are written only past both refusals, so false leaves them untouched. True means that the wizard
// should open, even when a rule could not be read.
bool CDlgIWizMainDlg::PrepareFile(const std::string& path) {
    CIWizInfo& info = Settings();
    const DroppedFileRoute route = RouteDroppedFile(path);
    prepared_ = true;
    if (route.importType == IMPORT_TYPE_NONE) {
        if (MessageBoxes().AskYesNo(ManualImportQuestion(path), true, ProductTitle()) != BoxAnswer::Yes)
            return false;
        info.filePath.clear();
        info.importType = IMPORT_TYPE_NONE;
        step_ = 1;
        return true;
    }
    if (route.importType == IMPORT_TYPE_TEXT) {
        if (const std::string fault = CheckTextFile(path, {}); !fault.empty()) {
            MessageBoxes().Show(fault, BoxIcon::Warning, ProductTitle());
            return false;
        }
    }
    info.filePath = path;
    info.importType = route.importType;
    if (route.importType == IMPORT_TYPE_RULE_FILE) {
        step_ = 0;
        // LoadRule leaves the settings alone when it fails, so the path and type stored just above
        // must be taken back by hand; otherwise the unread rule would remain the chosen source.
        if (LoadRule(path)) return true;
        // A rule that cannot be read: the intro page, with nothing chosen.
        info.importType = IMPORT_TYPE_NONE;
        info.filePath.clear();
        step_ = 1;
        return true;
    }
    step_ = CImportWizardFlow::InitialStep(route.importType, info.defaultAddressBook, false);
    return true;
}

void CDlgIWizMainDlg::PrepareCollection(IQVRXContactCollection* contacts) {
    engine_.SetGivenCollection(contacts);
    Settings().importType = IMPORT_TYPE_COLLECTION;
    step_ = 0;
    prepared_ = true;
}

void CDlgIWizMainDlg::Begin() {
    if (!prepared_)
        step_ = CImportWizardFlow::InitialStep(Settings().importType, Settings().defaultAddressBook, false);
    if (Settings().importType == IMPORT_TYPE_EXTERNAL_SOURCE ||
        Settings().importType == IMPORT_TYPE_COLLECTION)
        rule_->Hide();
    ShowStep();
}

int CDlgIWizMainDlg::Run() {
    Begin();
    return ShowModal();
}

int CDlgIWizMainDlg::ImportFile(const std::string& path) {
    if (!PrepareFile(path)) return 0;
    return Run();
}

// The page is computed from the settings at each call and not stored, so the same step can mean
// another page once importType or defaultAddressBook changes.
int CDlgIWizMainDlg::GetCurrentPage() {
    return CImportWizardFlow::PageOfStep(Settings().importType, Settings().defaultAddressBook, step_);
}

void CDlgIWizMainDlg::EnableNext(bool enable) {
    next_->Enable(enable);
}

CIWizPage* CDlgIWizMainDlg::MakePage(int page) {
    switch (page) {
        case IMPORT_PAGE_INTRO:
            return new CDlgIWizIntro(book_, *this);
        case IMPORT_PAGE_CONTACT_FOLDERS:
            return new CDlgIWizGetOutlook(book_, *this);
        case IMPORT_PAGE_ADDRESS_BOOK:
            return new CDlgIWizGetWab(book_, *this);
        case IMPORT_PAGE_SELECT_FILE:
            return new CDlgIWizSelectFile(book_, *this);
        case IMPORT_PAGE_MAP_FIELDS:
            return new CDlgIWizMapFields(book_, *this);
        case IMPORT_PAGE_TAG_GROUPS:
            return new CDlgIWizTagGroups(book_, *this);
        case IMPORT_PAGE_FINAL_OPTIONS:
            return new CDlgIWizFinalOptions(book_, *this);
        case IMPORT_PAGE_RULE_PREVIEW:
            return new CDlgIWizPreviewRuleDlg(book_, *this);
        default:
            return new CDlgIWizDone(book_, *this);
    }
}

void CDlgIWizMainDlg::ShowStep() {
    wxBusyCursor wait;
    const int page = GetCurrentPage();
    CIWizPage*& slot = pages_[static_cast<std::size_t>(page)];
    if (slot == nullptr) {
        slot = MakePage(page);
        book_->AddPage(slot, wxString());
    }
    // The buttons first: the page's refresh may enable or disable Next itself.
    ApplyButtons(page);
    slot->OnShowPage();
    // The book numbers its pages in the order they were added, not by page constant: the first
    // page made has index 0, whichever it is. Hence the search by pointer.
    book_->ChangeSelection(static_cast<std::size_t>(book_->FindPage(slot)));
    Layout();
}

void CDlgIWizMainDlg::ApplyButtons(int page) {
    const CIWizInfo& info = Settings();
    const auto b = CImportWizardFlow::ButtonsFor(page, info.importType, !info.filePath.empty(),
                                                 info.fieldsMapped, ruleOpened_);
    rule_->Show(b.ruleShown);
    if (!b.ruleLabel.empty()) rule_->SetLabel(wxString::FromUTF8(b.ruleLabel));
    back_->Show(b.backShown);
    next_->Show(b.nextShown);
    next_->Enable(b.nextEnabled);
    if (!b.cancelLabel.empty()) cancel_->SetLabel(wxString::FromUTF8(b.cancelLabel));
    Layout();
}

void CDlgIWizMainDlg::Next() {
    // Taken before Validate, which may change the import type and with it the page that step_
    // stands for.
    const int page = GetCurrentPage();
    CIWizPage* current = pages_[static_cast<std::size_t>(page)];
    // No second Next (or Back, or Cancel) while a check or the import runs.
    const bool backOn = back_->IsEnabled(), nextOn = next_->IsEnabled(), cancelOn = cancel_->IsEnabled();
    back_->Disable();
    next_->Disable();
    cancel_->Disable();
    const bool ok = current == nullptr || current->Validate();
    // Puts back the states from before the check, so an EnableNext made inside Validate does not
    // last. After a success ShowStep sets the buttons anew.
    back_->Enable(backOn);
    next_->Enable(nextOn);
    cancel_->Enable(cancelOn);
    if (!ok) return;
    // The preview skips the steps between it and the results. If GetDoneStep gives 5, step_
    // becomes 4 and the increment below lands on 5.
    if (page == IMPORT_PAGE_RULE_PREVIEW)
        step_ = CImportWizardFlow::GetDoneStep(Settings().importType, Settings().defaultAddressBook) - 1;
    ++step_;
    ShowStep();
}

void CDlgIWizMainDlg::Back() {
    step_ = CImportWizardFlow::BackStep(step_, ruleOpened_);
    ShowStep();
}

// One button serves as Cancel and as Finish, and both end with wxID_OK: the result tells that the
// wizard was left by this button, not that contacts were imported. EndModal is allowed only in a
// modal run; otherwise just the return code is set.
void CDlgIWizMainDlg::FinishOrCancel() {
    engine_.CloseWorkbook();
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

bool CDlgIWizMainDlg::LoadRule(const std::string& path) {
    std::string error;
    if (!Settings().LoadRule(path, error)) {
        MessageBoxes().Show(
            std::string("The import rule could not be opened. The wizard's settings are unchanged.")
                .append(error.empty() ? std::string() : std::string("\n\n").append(error)),
            BoxIcon::Warning, ProductTitle());
        return false;
    }
    // Wizard and engine each keep their own flag, so both are set. A workbook still open belongs
    // to the settings just replaced. Showing the new step is left to the caller.
    ruleOpened_ = true;
    engine_.SetRuleOpened(true);
    engine_.CloseWorkbook();
    step_ = 0;
    return true;
}

void CDlgIWizMainDlg::OpenOrSaveRule() {
    if (CImportWizardFlow::RuleButtonOpens(GetCurrentPage(), ruleOpened_)) {
        const std::string path = services_.chooseFile(this, kRuleFilter, false);
        if (path.empty()) return;
        if (LoadRule(path)) ShowStep();
        return;
    }
    const std::string chosen = services_.chooseFile(this, kRuleFilter, true);
    if (chosen.empty()) return;
    std::string error;
    if (!Settings().SaveRule(CImportWizardFlow::RuleFileName(chosen), error))
        MessageBoxes().Show(std::string("The import rule could not be saved.\n\n").append(error),
                            BoxIcon::Warning, ProductTitle());
}

void CDlgIWizMainDlg::ContactsReloaded() {
    if (services_.contactsReloaded) services_.contactsReloaded();
}

bool ImportDroppedFile(wxWindow* parent, const std::vector<std::string>& paths, CContactsManager& contacts,
                       CGroupsManager& groups, const CImportWizardServices& services) {
    if (paths.empty()) {
        MessageBoxes().Show(import_texts::kNoDroppedFile, BoxIcon::Information, ProductTitle());
        return false;
    }
    if (paths.size() > 1) {
        MessageBoxes().Show(import_texts::kMultipleFiles, BoxIcon::Information, ProductTitle());
        return false;
    }
    int result = 0;
    {
        // The inner block destroys the wizard and its engine before group views are unloaded. The
        // check that follows runs however the wizard ended, cancelled or not.
        CDlgIWizMainDlg wizard(parent, contacts, groups, services);
        result = wizard.ImportFile(paths.front());
    }
    if (contacts.IsModified()) contacts.UnloadGroupViews();
    return result == wxID_OK;
}

}  // namespace missivant
