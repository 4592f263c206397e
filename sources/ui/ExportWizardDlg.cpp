/*
 * Runs a step-by-step export in which the first page chooses the kind, the middle pages collect
 * groups, fields and target, and leaving the output page writes the files. CDlgExportWizard holds
 * the shared state: the export type, the step, the data sources and the page pointers through
 * which later pages read earlier answers. Next runs the check of the current page and moves on
 * only if it succeeds, while Back checks nothing. Pages outside the current sequence may never
 * have been made, so their pointers can be null and the readers test for that. The result text
 * passes from the output page to the last page, which can also open the export folder.
 */
#include "sources/ui/ExportWizardDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>

#include "contacts/ContactsManager.h"
#include "contacts/GroupFill.h"
#include "contacts/ui/GroupItemSinks.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ControlHelpers.h"
#include "sources/ExportWriters.h"
#include "storage/FileUtils.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Creates a label wrapped at 460 pixels and adds it to the sizer; the parent window owns it.
// Wrapping breaks the text itself, so a caller that sets a new text later has to wrap again.
wxStaticText* Text(wxWindow* parent, wxSizer* sizer, const std::string& text, int id = wxID_ANY) {
    auto* label = new wxStaticText(parent, id, Wx(text));
    label->Wrap(460);
    sizer->Add(label, 0, wxALL | wxEXPAND, 4);
    return label;
}

bool OpenFolderDefault(const std::string& folder) {
    // The folder goes to the desktop's opener as one argument; no shell sees it.
    return wxLaunchDefaultApplication(Wx(folder));
}

// Fills a list box with the live groups (group id as client data).
class ListBoxGroupSink final : public IGroupItemSink {
public:
    explicit ListBoxGroupSink(wxListBox* box) : box_(box) {}
    void Clear() override { box_->Clear(); }
    bool AddItem(const std::string& text, std::uint32_t id, bool) override {
        // The id is stored as the pointer value itself, so id 7 becomes the pointer 7. It points
        // to nothing and must never be dereferenced or deleted; ExportedGroups casts it back.
        box_->Append(Wx(text), reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
        return true;
    }
    // Selection requests are ignored; the filled list starts with nothing highlighted.
    void Select(int) override {}

private:
    wxListBox* box_;
};

}  // namespace

// --- page 0 ---------------------------------------------------------------------------

CDlgExportSelectType::CDlgExportSelectType(wxWindow* parent) : wxPanel(parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Text(this, sizer,
         "This wizard exports your contacts to a file that other programs can read. Choose whether all "
         "contacts "
         "go into one file, or each group into a file of its own.");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Select Export Type");
    // wxRB_GROUP starts the group here, and the next button joins it because it has no such flag.
    single_ = new wxRadioButton(box->GetStaticBox(), kSingleId, "Export Contacts (single export file)",
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    grouped_ = new wxRadioButton(box->GetStaticBox(), kGroupedId,
                                 "Export Grouped Contacts (one export file per Group)");
    box->Add(single_, 0, wxALL, 4);
    box->Add(grouped_, 0, wxALL, 4);
    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
    SetSizer(sizer);
    single_->SetValue(true);
}

// Stores the choice in perGroup and in the caller's export type. CheckPage passes the wizard's own
// member, so the page sequence already follows the new choice when Next looks up the following
// page.
bool CDlgExportSelectType::ValidateType(int& exportType) {
    if (grouped_->GetValue()) {
        perGroup = true;
        exportType = EXPORT_TYPE_GROUPS;
        return true;
    }
    // Both values are set back before the test, so a user who returns and switches from grouped to
    // single leaves nothing of the earlier choice behind.
    perGroup = false;
    exportType = EXPORT_TYPE_CHOOSE;
    if (single_->GetValue()) return true;
    MessageBoxes().Show(export_texts::kChooseOption, BoxIcon::Information, ProductTitle());
    return false;
}

// --- page 1 ---------------------------------------------------------------------------

CDlgExportSelect::CDlgExportSelect(wxWindow* parent, CGroupsManager& groups) : wxPanel(parent) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, "These groups will not be exported"), 0, wxALL, 2);
    out_ = new wxListBox(this, kOutId, wxDefaultPosition, wxSize(200, 240), 0, nullptr, wxLB_EXTENDED);
    left->Add(out_, 1, wxEXPAND);
    auto* middle = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> moves[] = {
        {kAddId, ">"}, {kAddAllId, ">>"}, {kRemoveId, "<"}, {kRemoveAllId, "<<"}};
    for (const auto& [id, label] : moves)
        middle->Add(new wxButton(this, id, label, wxDefaultPosition, wxSize(40, -1)), 0, wxALL, 3);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, "These groups will be exported"), 0, wxALL, 2);
    in_ = new wxListBox(this, kInId, wxDefaultPosition, wxSize(200, 240), 0, nullptr, wxLB_EXTENDED);
    right->Add(in_, 1, wxEXPAND);
    sizer->Add(left, 1, wxALL | wxEXPAND, 4);
    sizer->Add(middle, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(right, 1, wxALL | wxEXPAND, 4);
    SetSizer(sizer);
    // The groups start on the export side, so pressing Next at once exports them all. The list is
    // read only here: a kept page does not pick up groups that are added later.
    ListBoxGroupSink sink(in_);
    FillGroupCheckList(groups, sink, false);
    // Button events travel up to the parent, so they are bound on the panel by id and the button
    // pointers need not be kept. The last argument tells the double arrows (true) from the single
    // ones (false).
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveListBoxItems(out_, in_, false); }, kAddId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveListBoxItems(out_, in_, true); }, kAddAllId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveListBoxItems(in_, out_, false); }, kRemoveId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveListBoxItems(in_, out_, true); }, kRemoveAllId);
    out_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { MoveListBoxItems(out_, in_, false); });
    in_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { MoveListBoxItems(in_, out_, false); });
}

bool CDlgExportSelect::ValidateGroups() {
    if (!in_->IsEmpty()) return true;
    MessageBoxes().Show(export_texts::kNoGroups, BoxIcon::Information, ProductTitle());
    return false;
}

std::vector<std::uint32_t> CDlgExportSelect::ExportedGroups() const {
    std::vector<std::uint32_t> ids;
    // Reverses the cast made in AddItem and returns the ids in list order. This relies on the
    // client data moving along with an entry between the two lists.
    for (unsigned int i = 0; i < in_->GetCount(); ++i)
        ids.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in_->GetClientData(i))));
    return ids;
}

// --- page 2 ---------------------------------------------------------------------------

CDlgExportFields::CDlgExportFields(wxWindow* parent) : wxPanel(parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridSizer(2, 4, 12);
    const std::vector<std::string> custom = CContactsManager::GetCustomFieldTitles();
    const char* fixed[] = {"Title",        "First Name",         "Surname",
                           "Display Name", "Original Mobile No", "Formatted Mobile No",
                           "Country Code"};
    // Boxes 0 to 6 take the fixed titles and the rest the custom ones, so box 9 shows custom[2].
    // With fewer custom titles than boxes, the remaining labels are empty, but the boxes exist, so
    // the array holds no null pointer.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const std::string label =
            i < 7 ? std::string(fixed[i]) : (i - 7 < custom.size() ? custom[i - 7] : std::string());
        boxes_[i] = new wxCheckBox(this, ExportFieldBoxes()[i].control, Wx(label));
        boxes_[i]->SetValue(true);
        grid->Add(boxes_[i]);
    }
    sizer->Add(grid, 0, wxALL, 6);
    web_ = new wxCheckBox(this, kWebPhonebookId,
                          "Automatically format the export to be ready for a Web Phonebook Import.");
    sizer->Add(web_, 0, wxALL, 6);
    SetSizer(sizer);
    web_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { WebPhonebookClicked(); });
}

bool CDlgExportFields::IsWebPhonebook() const {
    return web_->GetValue();
}

// Ticking the option locks the field boxes and leaves only properties 1, 5 and 6 ticked. Unticking
// it frees them and ticks them all; the user's earlier selection is not restored.
void CDlgExportFields::WebPhonebookClicked() {
    const bool on = web_->GetValue();
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const int property = ExportFieldBoxes()[i].property;
        boxes_[i]->Enable(!on);
        boxes_[i]->SetValue(!on || property == 1 || property == 5 || property == 6);
    }
}

bool CDlgExportFields::BuildFieldMap() {
    std::array<bool, 12> ticks{};
    // Locked boxes count with the value they show, so the fields forced by the web phonebook
    // option arrive here like ticks set by hand.
    for (std::size_t i = 0; i < boxes_.size(); ++i) ticks[i] = boxes_[i]->GetValue();
    // The map stays in the page until RunExport copies it, so this page has to be left with Next
    // before a contact export runs.
    fieldMap = BuildExportFieldMap(ticks, web_->GetValue(), CContactsManager::GetCustomFieldTitles());
    if (!fieldMap.empty()) return true;
    MessageBoxes().Show(export_texts::kNoFields, BoxIcon::Information, ProductTitle());
    return false;
}

// --- page 3 ---------------------------------------------------------------------------

CDlgExportOutput::CDlgExportOutput(wxWindow* parent, CDlgExportWizard& wizard)
    : wxPanel(parent), wizard_(wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Both texts stay empty until OnShowPage, because they depend on answers from earlier pages.
    intro_ = Text(this, sizer, "", 1081);
    sizer->Add(new wxStaticText(this, wxID_ANY, "File type:"), 0, wxLEFT | wxTOP, 4);
    fileType_ = new wxChoice(this, kFileTypeId);
    sizer->Add(fileType_, 0, wxALL | wxEXPAND, 4);
    label_ = Text(this, sizer, "", 1895);
    const CSettingsFile& settings = GetSettingsFile();
    // The folder and the file picker are both created and filled from the remembered settings;
    // OnShowPage then shows one and hides the other.
    folder_ = new wxDirPickerCtrl(this, kFolderId, Wx(settings.GetValue(kExportFolderKey)),
                                  "Select the folder to Export to:", wxDefaultPosition, wxDefaultSize,
                                  wxDIRP_USE_TEXTCTRL);
    const std::string file = settings.GetValue(kExportFileKey);
    // The file filter is chosen to fit the type of the remembered path.
    file_ = new wxFilePickerCtrl(this, kFileId, Wx(file), "Save As",
                                 Wx(FilterOfItem(FileTypeItemOfPath(file))), wxDefaultPosition, wxDefaultSize,
                                 wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT | wxFLP_USE_TEXTCTRL);
    sizer->Add(folder_, 0, wxALL | wxEXPAND, 4);
    sizer->Add(file_, 0, wxALL | wxEXPAND, 4);
    SetSizer(sizer);
    fileType_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FileTypeChanged(); });
}

std::string CDlgExportOutput::FolderText() const {
    return TrimBlanks(folder_->GetPath().utf8_string());
}

std::string CDlgExportOutput::FileText() const {
    return TrimBlanks(file_->GetPath().utf8_string());
}

// Runs at each display, not just the first, because the user may have gone back and changed the
// export type or the web phonebook option.
void CDlgExportOutput::OnShowPage() {
    const CDlgExportSelectType* type = wizard_.SelectTypePage();
    // Without a type page the tick counts as false and the export type alone decides.
    const bool perGroup = CExportWizardFlow::IsPerGroup(wizard_.GetExportType(), type && type->perGroup);
    const OutputModeTexts texts = OutputTexts(perGroup, wizard_.GetExportType());
    intro_->SetLabel(Wx(texts.intro));
    // The new label replaced the wrapped text, so the line breaks have to be made again.
    intro_->Wrap(460);
    label_->SetLabel(Wx(texts.label));
    folder_->Show(texts.folderEdit);
    file_->Show(!texts.folderEdit);
    // The entries depend on the web option, so the list is rebuilt. Clearing also drops the
    // selection, which is why it is set again below.
    fileType_->Clear();
    const CDlgExportFields* fields = wizard_.FieldsPage();
    // A message export ignores the web option, even if a fields page exists and has it ticked.
    const bool web = fields && fields->IsWebPhonebook() && wizard_.GetExportType() != EXPORT_TYPE_MESSAGES;
    for (const std::string& item : FileTypeItems(web)) fileType_->Append(Wx(item));
    const std::string path = FileText();
    if (web) {
        fileType_->SetSelection(0);
        // A single contacts file gets the txt extension to match the only preset type, so
        // /home/a/list.csv becomes /home/a/list.txt. An empty path is left empty.
        if (type && !type->perGroup && !path.empty()) file_->SetPath(Wx(ReplaceExtension(path, "txt")));
    } else if (!path.empty()) {
        fileType_->SetSelection(FileTypeItemOfPath(path));
    }
    // With an empty path nothing has been selected since the list was cleared, so the first entry
    // is taken.
    if (fileType_->GetSelection() == wxNOT_FOUND) fileType_->SetSelection(0);
    Layout();
}

void CDlgExportOutput::FileTypeChanged() {
    const std::string path = FileText();
    if (path.empty()) return;
    // A list with a single entry counts as item 1, not as its index 0. RunExport applies the same
    // rule; the two must agree, or the extension and the written format would differ.
    const int item = fileType_->GetCount() == 1 ? 1 : fileType_->GetSelection();
    file_->SetPath(Wx(ReplaceExtension(path, ExtensionOfItem(item))));
}

// Checks the input, asks its questions and only then writes. Each false return keeps the wizard on
// this page, because Next advances on true alone.
bool CDlgExportOutput::RunExport() {
    const int exportType = wizard_.GetExportType();
    CDlgExportFields* fields = wizard_.FieldsPage();
    // Contacts cannot be exported without a field selection; messages do not need one.
    if (exportType != EXPORT_TYPE_MESSAGES && fields == nullptr) {
        MessageBoxes().Show(export_texts::kNoFieldPage, BoxIcon::Warning, ProductTitle());
        return false;
    }
    const CDlgExportSelectType* typePage = wizard_.SelectTypePage();
    const bool perGroupTick = typePage && typePage->perGroup;
    const bool perGroup = CExportWizardFlow::IsPerGroup(exportType, perGroupTick);
    CExportOutput output;
    if (perGroup) {
        output.folder = FolderText();
        if (output.folder.empty()) {
            MessageBoxes().Show(export_texts::kNoFolder, BoxIcon::Information, ProductTitle());
            return false;
        }
        // Stored before the questions below, so the folder is remembered even if the user then
        // declines to go on.
        if (CExportWizardFlow::ShouldRemember(output.folder))
            GetSettingsFile().SetValue(kExportFolderKey, output.folder);
    }
    // Read in per-group mode as well, because ResolveExportFileType is given the path in either
    // case.
    output.filePath = FileText();
    if (CExportWizardFlow::IsSingleFileContacts(exportType, perGroupTick)) {
        if (output.filePath.empty()) {
            MessageBoxes().Show(export_texts::kNoFile, BoxIcon::Information, ProductTitle());
            return false;
        }
        // A bare name such as list.csv has no slash and is turned down; /tmp/list.csv passes.
        if (output.filePath.find('/') == std::string::npos) {
            MessageBoxes().Show(export_texts::kNoFileFolder, BoxIcon::Information, ProductTitle());
            return false;
        }
        if (CExportWizardFlow::ShouldRemember(output.filePath))
            GetSettingsFile().SetValue(kExportFileKey, output.filePath);
    }
    const bool web = fields && fields->IsWebPhonebook();
    const int item = fileType_->GetCount() == 1 ? 1 : fileType_->GetSelection();
    // The callback lets the type rules put a yes/no question to the user without knowing the user
    // interface. A result of 0 ends the attempt here without a further message.
    const int fileType = ResolveExportFileType(
        exportType, perGroupTick, web, item, output.filePath, [](const std::string& question) {
            return MessageBoxes().AskYesNo(question, true, ProductTitle()) == BoxAnswer::Yes;
        });
    if (fileType == 0) return false;
    std::error_code ec;
    // The picker asks about overwriting only in its own file dialog. A typed path, or one whose
    // extension was changed by code, is covered by this question. The error_code overloads do not
    // throw: a failed lookup counts as "does not exist".
    if (!perGroup && !output.filePath.empty() && std::filesystem::exists(output.filePath, ec) &&
        MessageBoxes().AskYesNo(export_texts::kOverwrite, true, ProductTitle()) != BoxAnswer::Yes)
        return false;
    // A path that is no directory, or cannot be examined, leads to this question; on Yes the
    // export goes ahead with the folder as given.
    if (perGroup && !std::filesystem::is_directory(output.folder, ec) &&
        MessageBoxes().AskYesNo(export_texts::kFolderMissing, true, ProductTitle()) != BoxAnswer::Yes)
        return false;
    if (fields) output.fieldMap = fields->fieldMap;

    // Keeps the user from moving or closing the wizard by its buttons while the files are written.
    // There is no return between here and the matching call below.
    wizard_.EnableButtons(false);
    std::string error;
    bool ok = false;
    if (exportType == EXPORT_TYPE_MESSAGES) {
        // A missing source makes ok false and leaves error empty, so the general failure text is
        // shown.
        ok = wizard_.messages_ && output.ExportMessages(*wizard_.messages_, fileType, error);
    } else if (perGroup) {
        const CDlgExportSelect* select = wizard_.SelectPage();
        // Without a groups page an empty list is handed over.
        ok = output.ExportGroups(select ? select->ExportedGroups() : std::vector<std::uint32_t>{},
                                 wizard_.contacts, wizard_.groups, fileType, error);
    } else {
        ok = wizard_.contacts_ && output.ExportContacts(*wizard_.contacts_, fileType, error);
    }
    if (!ok) {
        std::string text = export_texts::kWriteFailed;
        // The text must contain %s: otherwise find returns npos and replace throws
        // std::out_of_range. Only the first occurrence is filled in.
        text.replace(text.find("%s"), 2,
                     error.empty() ? std::string("Unable to create the export file.") : error);
        MessageBoxes().Show(text, BoxIcon::Warning, ProductTitle());
    } else {
        // Set on success only, and read by the last page when it is shown.
        result = output.GetResultText();
    }
    // Closed after success and failure alike.
    Progress().Close();
    wizard_.EnableButtons(true);
    return ok;
}

// --- page 4 ---------------------------------------------------------------------------

CDlgExportDone::CDlgExportDone(wxWindow* parent, CDlgExportWizard& wizard)
    : wxPanel(parent), wizard_(wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Text(this, sizer, export_texts::kDone);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Export Details");
    // The label is a child of the static box, not of the panel, as it lies inside that box.
    result_ = Text(box->GetStaticBox(), box, "", 1897);
    sizer->Add(box, 1, wxALL | wxEXPAND, 4);
    Text(this, sizer, "Click the 'Browse' button to open the export folder");
    auto* browse = new wxButton(this, kBrowseId, "Browse...");
    sizer->Add(browse, 0, wxALL, 4);
    SetSizer(sizer);
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
}

void CDlgExportDone::OnShowPage() {
    // The text is fetched at each display, so a second export after going back shows its own
    // result.
    if (const CDlgExportOutput* output = wizard_.OutputPage()) result_->SetLabel(Wx(output->result));
    Layout();
}

void CDlgExportDone::Browse() {
    const CDlgExportOutput* output = wizard_.OutputPage();
    if (output == nullptr) return;
    const CDlgExportSelectType* type = wizard_.SelectTypePage();
    const bool perGroup = CExportWizardFlow::IsPerGroup(wizard_.GetExportType(), type && type->perGroup);
    // A per-group export opens the chosen folder itself, a single-file export the folder part of
    // the path: for /tmp/out/list.csv that is /tmp/out.
    const std::string folder = perGroup ? output->FolderText() : GetFolderFromPath(output->FileText());
    const auto& open = wizard_.services.openFolder;
    // An opener handed in with the services takes precedence; the desktop's default is used only
    // if none was set.
    if (!(open ? open(folder) : OpenFolderDefault(folder))) {
        std::string text = export_texts::kCannotOpenFolder;
        text.replace(text.find("%s"), 2, folder);
        MessageBoxes().Show(text, BoxIcon::Warning, ProductTitle());
    }
}

// --- the wizard -------------------------------------------------------------------------

CDlgExportWizard::CDlgExportWizard(wxWindow* parent, CContactsManager& contactStore,
                                   CGroupsManager& groupStore, CExportWizardServices svc)
    : wxDialog(parent, wxID_ANY, Wx(ProductTitle()), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      contacts(contactStore),
      groups(groupStore),
      services(std::move(svc)) {
    // Builds the frame and the buttons only. No page exists until Begin, so the export type and
    // the data sources can still be set after construction.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    book_ = new wxSimplebook(this, 1089, wxDefaultPosition, wxSize(520, 360));
    sizer->Add(book_, 1, wxALL | wxEXPAND, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    back_ = new wxButton(this, kBackId, "&Back");
    next_ = new wxButton(this, kNextId, "&Next");
    finish_ = new wxButton(this, kFinishId, "&Cancel");
    buttons->AddStretchSpacer();
    buttons->Add(back_, 0, wxRIGHT, 4);
    buttons->Add(next_, 0, wxRIGHT, 4);
    buttons->Add(finish_);
    sizer->Add(buttons, 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    // Enter presses Next.
    next_->SetDefault();
    SetEscapeId(kFinishId);  // Escape presses Cancel (Finish on the last page)
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Next(); }, kNextId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Back(); }, kBackId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(); }, kFinishId);
}

CDlgExportSelectType* CDlgExportWizard::SelectTypePage() const {
    // The cast is unchecked and holds because ShowCurrentPage puts exactly this class into this
    // slot; the other three getters rely on the same rule. The result is null until the page has
    // been reached.
    return static_cast<CDlgExportSelectType*>(pages_[EXPORT_PAGE_SELECT_TYPE]);
}
CDlgExportSelect* CDlgExportWizard::SelectPage() const {
    return static_cast<CDlgExportSelect*>(pages_[EXPORT_PAGE_SELECT_GROUPS]);
}
CDlgExportFields* CDlgExportWizard::FieldsPage() const {
    return static_cast<CDlgExportFields*>(pages_[EXPORT_PAGE_FIELDS]);
}
CDlgExportOutput* CDlgExportWizard::OutputPage() const {
    return static_cast<CDlgExportOutput*>(pages_[EXPORT_PAGE_OUTPUT]);
}

void CDlgExportWizard::Begin() {
    // Goes back to the first step only; pages made earlier keep their contents.
    step_ = 0;
    ShowCurrentPage();
}

int CDlgExportWizard::Run() {
    Begin();
    return ShowModal();
}

void CDlgExportWizard::EnableButtons(bool enable) {
    back_->Enable(enable);
    // Next stays disabled on the last page even when the buttons are switched on again.
    next_->Enable(enable && GetCurrentPage() != EXPORT_PAGE_DONE);
    finish_->Enable(enable);
}

void CDlgExportWizard::ShowCurrentPage() {
    const int page = GetCurrentPage();
    // A negative number means the sequence has no page for this step; the display is left as it
    // is.
    if (page < 0) return;
    // A reference to the array element, so the assignments below store the new page where the
    // getters find it.
    wxWindow*& slot = pages_[static_cast<std::size_t>(page)];
    if (slot == nullptr) {
        switch (page) {
            case EXPORT_PAGE_SELECT_TYPE:
                slot = new CDlgExportSelectType(book_);
                break;
            case EXPORT_PAGE_SELECT_GROUPS:
                slot = new CDlgExportSelect(book_, groups);
                break;
            case EXPORT_PAGE_FIELDS:
                slot = new CDlgExportFields(book_);
                break;
            case EXPORT_PAGE_OUTPUT:
                slot = new CDlgExportOutput(book_, *this);
                break;
            default:
                slot = new CDlgExportDone(book_, *this);
                break;
        }
        // The book owns the page from here on; pages_ only points to it.
        book_->AddPage(slot, wxString());
        // The pages are made as they are reached, after the dialog was fitted: one that
        // needs more room widens the book and the dialog, so that no control is given
        // less than its own size.
        wxSize room = book_->GetMinSize();
        // IncTo raises each dimension separately: a book of 520 x 360 and a page of 600 x 300 give
        // 600 x 360.
        room.IncTo(slot->GetBestSize());
        book_->SetMinSize(room);
        const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
        // Grows the dialog only when it is too small, so a size the user has enlarged is not taken
        // back.
        if (needed.x > GetSize().x || needed.y > GetSize().y) {
            wxSize size = GetSize();
            size.IncTo(needed);
            SetMinSize(needed);
            SetSize(size);
        }
    }
    // Refreshed before the page is brought to the front, so outdated texts from an earlier visit
    // do not appear.
    if (page == EXPORT_PAGE_OUTPUT) OutputPage()->OnShowPage();
    if (page == EXPORT_PAGE_DONE) static_cast<CDlgExportDone*>(slot)->OnShowPage();
    // Pages lie in the book in the order they were made, which need not match their page numbers,
    // so the index is looked up. ChangeSelection switches without sending page events.
    book_->ChangeSelection(static_cast<std::size_t>(book_->FindPage(slot)));
    const auto b = CExportWizardFlow::ButtonsFor(page, step_);
    // On the last page a Back button that may be shown is not touched and keeps the state it had
    // before.
    if (!b.backShown)
        back_->Hide();
    else if (page != EXPORT_PAGE_DONE)
        back_->Show();
    next_->Enable(b.nextEnabled);
    // An empty label means that the button keeps its present text.
    if (!b.finishLabel.empty()) finish_->SetLabel(Wx(b.finishLabel));
    Layout();
}

// Decides whether Next may leave the page. For the output page the check is the export itself, so
// Next does the writing there; a page without a case may always be left.
bool CDlgExportWizard::CheckPage(int page) {
    switch (page) {
        case EXPORT_PAGE_SELECT_TYPE:
            return SelectTypePage()->ValidateType(exportType_);
        case EXPORT_PAGE_SELECT_GROUPS:
            return SelectPage()->ValidateGroups();
        case EXPORT_PAGE_FIELDS:
            return FieldsPage()->BuildFieldMap();
        case EXPORT_PAGE_OUTPUT:
            return OutputPage()->RunExport();
        default:
            return true;
    }
}

void CDlgExportWizard::Next() {
    // The page number is taken before the check, while the step and type still belong together;
    // the check may change the type, and the next lookup then uses the new sequence.
    if (!CheckPage(GetCurrentPage())) return;
    ++step_;
    ShowCurrentPage();
}

void CDlgExportWizard::Back() {
    // On the first step nothing happens, so the step never becomes negative.
    if (step_ <= 0) return;
    --step_;
    ShowCurrentPage();
}

void CDlgExportWizard::Finish() {
    // EndModal may only be called while the dialog runs modally. After a plain Begin just the
    // return code is set and the window stays open. Cancel and Finish are one button and share
    // this code.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

}  // namespace missivant
