/*
 * Builds the wizard's pages and moves values between their controls and the engine's settings. A
 * constructor creates the controls once, OnShowPage brings them up to date at each display where a
 * page defines it, and Validate, called by Next, stores the choices or keeps the user on the page.
 * Pages do not call each other: what one stores in the settings is what later ones and the step
 * logic read. The final-options and rule-preview pages run the import inside Validate, and the
 * last page reads its outcome from the engine.
 */
#include "sources/ui/ImportWizardPages.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>

#include "contacts/ContactsManager.h"
#include "contacts/GroupFill.h"
#include "contacts/ui/GroupItemSinks.h"
#include "kit/ui/ComboFill.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "sources/ContactFolders.h"
#include "sources/ui/ImportWizardDlg.h"
#include "sources/ui/MapFieldsDlg.h"
#include "storage/GroupEntry.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

wxStaticText* Text(wxWindow* parent, wxSizer* sizer, const std::string& text, int id = wxID_ANY) {
    auto* label = new wxStaticText(parent, id, Wx(text));
    // A width of 460 pixels fits the 520-pixel book and leaves room for borders and group boxes.
    // Unwrapped, a long text would ask for one very wide line.
    label->Wrap(460);
    sizer->Add(label, 0, wxALL | wxEXPAND, 4);
    return label;
}

// A label's new text, wrapped as Text wraps it (a label does not wrap text set later).
void SetWrapped(wxStaticText* label, const std::string& text, int width = 460) {
    // The text goes in first, because Wrap puts its line breaks into whatever the label holds at
    // that moment.
    label->SetLabel(Wx(text));
    label->Wrap(width);
}

}  // namespace

// The page is a wx child of the wizard's book, so the wizard's base class destroys it after the
// wizard's own members, the engine among them, are gone. A page destructor must therefore not
// reach for the settings or the engine.
CIWizPage::CIWizPage(wxWindow* parent, CDlgIWizMainDlg& wizard) : wxPanel(parent), wizard_(wizard) {}

// --- intro --------------------------------------------------------------------------

CDlgIWizIntro::CDlgIWizIntro(wxWindow* parent, CDlgIWizMainDlg& wizard) : CIWizPage(parent, wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Text(this, sizer,
         "Welcome to the Import Wizard.\nUse this Wizard to quickly import Contacts into the Desktop "
         "Missivant.");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this,
                                     "Select the type of file you want to Import from, then click Next");
    int i = 0;
    for (const ImportTypeChoice& choice : ImportTypeChoices()) {
        // Only the first button carries wxRB_GROUP; the later ones join its group, so ticking one
        // clears the others. radios_ needs a slot for each entry of ImportTypeChoices, in the same
        // order, because the methods below match the two by index.
        radios_[i] = new wxRadioButton(box->GetStaticBox(), choice.control, choice.text, wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        box->Add(radios_[i], 0, wxALL, 4);
        // The control id is copied into the handler, because the loop variable is gone by the time
        // of a click.
        radios_[i]->Bind(wxEVT_RADIOBUTTON,
                         [this, id = choice.control](wxCommandEvent&) { TypeClicked(id); });
        ++i;
    }
    // A group of radio buttons always has one ticked: this hidden one stands for none.
    none_ = new wxRadioButton(box->GetStaticBox(), wxID_ANY, wxString());
    none_->Hide();
    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
    Text(this, sizer,
         "Tip: You can drag and drop a file from your Desktop or file manager. The file can be dropped "
         "anywhere in "
         "the Missivant Folder tree-view area.");
    SetSizer(sizer);
}

void CDlgIWizIntro::OnShowPage() {
    const int type = wizard_.Settings().importType;
    // The hidden button is ticked first and then gives way to the one that matches. A type that is
    // not among the choices matches nothing, so the page shows no choice at all.
    none_->SetValue(true);
    for (std::size_t i = 0; i < ImportTypeChoices().size(); ++i)
        if (ImportTypeChoices()[i].importType == type) radios_[i]->SetValue(true);
}

void CDlgIWizIntro::TypeClicked(int control) {
    for (std::size_t i = 0; i < ImportTypeChoices().size(); ++i)
        if (ImportTypeChoices()[i].control == control) radios_[i]->SetValue(true);
    // Settings gathered for an earlier choice are dropped at the click, unless modifyRule is set.
    // The clicked type itself is not stored yet: it stays in the radio buttons until Validate
    // reads it.
    if (!wizard_.Settings().modifyRule) wizard_.Settings().Reset();
}

// Stores the type of the ticked button, from which the wizard then works out the page of the next
// step. With the hidden button ticked the loop finds nothing, and the user is asked to select a
// type.
bool CDlgIWizIntro::Validate() {
    for (std::size_t i = 0; i < ImportTypeChoices().size(); ++i)
        if (radios_[i]->GetValue()) {
            wizard_.Settings().importType = ImportTypeChoices()[i].importType;
            return true;
        }
    MessageBoxes().Show(import_texts::kSelectType, BoxIcon::Information, ProductTitle());
    return false;
}

// --- contact folders ----------------------------------------------------------------

CDlgIWizGetOutlook::CDlgIWizGetOutlook(wxWindow* parent, CDlgIWizMainDlg& wizard)
    : CIWizPage(parent, wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Text(this, sizer, "You are about to import the contacts of your Contact Folders (folders of vCard files).");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Import Options");
    wxWindow* inside = box->GetStaticBox();
    const std::string root = GetSettingsFile().GetValue(kContactFolderRootKey);
    default_ = new wxRadioButton(inside, kDefaultId, "Use the Contact Folders chosen in Settings", wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
    auto* current = new wxStaticText(inside, kCurrentId, root.empty() ? wxString("(none chosen yet)") : Wx(root));
    specify_ = new wxRadioButton(inside, kSpecifyId, "Use the Contact Folders in this folder:");
    folder_ = new wxDirPickerCtrl(inside, kFolderId, {}, "Choose the folder of your Contact Folders",
                                  wxDefaultPosition, wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    box->Add(default_, 0, wxALL, 3);
    box->Add(current, 0, wxLEFT | wxBOTTOM, 24);
    box->Add(specify_, 0, wxALL, 3);
    box->Add(folder_, 0, wxALL | wxEXPAND, 3);
    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
    SetSizer(sizer);
    default_->Enable(!root.empty());
    // SetValue sends no event, so the picker is enabled or disabled here by hand to agree with the
    // ticked button. Without a stored root the first choice is disabled and the second is ticked;
    // with one, the first is ticked and the picker shows the root, greyed.
    if (root.empty()) {
        specify_->SetValue(true);
        folder_->Enable(true);
    } else {
        default_->SetValue(true);
        folder_->SetPath(Wx(root));
        folder_->Enable(false);
    }
    default_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { folder_->Enable(false); });
    specify_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { folder_->Enable(true); });
}

bool CDlgIWizGetOutlook::Validate() {
    // Names of an address-book profile (and a password stored by an older version) mean
    // nothing to folders of vCard files: they are removed, never written.
    GetSettingsFile().SetValue("OutlookProfile", "");
    GetSettingsFile().SetValue("OutlookProfilePassword", "");
    // Nothing more to check or store: the first choice can be ticked only when the settings
    // already held a root as the page was made.
    if (!specify_->GetValue()) return true;
    const std::string folder = TrimBlanks(folder_->GetPath().utf8_string());
    if (folder.empty()) {
        MessageBoxes().Show(import_texts::kFolderNeeded, BoxIcon::None, ProductTitle());
        folder_->SetFocus();
        return false;
    }
    // An empty problem text means that the folder can be used; otherwise the text is shown as it
    // is and the page stays.
    if (const std::string problem = ContactFolderRootProblem(folder); !problem.empty()) {
        MessageBoxes().Show(problem, BoxIcon::Information, ProductTitle());
        folder_->SetFocus();
        return false;
    }
    // The folder goes to the settings file under the key that the first choice uses, not to
    // CIWizInfo. It therefore outlasts this wizard and is the chosen root the next time the page
    // is made.
    GetSettingsFile().SetValue(kContactFolderRootKey, folder);
    return true;
}

// --- address book -------------------------------------------------------------------

CDlgIWizGetWab::CDlgIWizGetWab(wxWindow* parent, CDlgIWizMainDlg& wizard) : CIWizPage(parent, wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Text(this, sizer, "Import Contacts from address book (vCard) files.");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Import Options");
    default_ = new wxRadioButton(box->GetStaticBox(), kDefaultId, "Use the default address book",
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    // No member is kept for this button: with two in the group, default_ being clear means that
    // this one is ticked.
    auto* file = new wxRadioButton(box->GetStaticBox(), kFileId, "Select a specific address book file");
    box->Add(default_, 0, wxALL, 3);
    box->Add(file, 0, wxALL, 3);
    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
    SetSizer(sizer);
    default_->SetValue(true);
}

bool CDlgIWizGetWab::Validate() {
    // The default address book is looked for now, not only when the import runs.
    if (default_->GetValue()) {
        const std::string path = wizard_.Engine().DefaultAddressBookPath();
        std::error_code ec;
        // The error_code form of exists does not throw; a path that cannot be examined gives false
        // and is treated like a missing address book.
        if (path.empty() || !std::filesystem::exists(path, ec)) {
            MessageBoxes().Show(import_texts::kNoDefaultAddressBook, BoxIcon::Information, ProductTitle());
            return false;
        }
    }
    // GetCurrentPage uses this flag to map steps to pages, so it has to be stored before Next
    // shows the following step. A failed check above returns earlier and leaves both settings as
    // they were.
    wizard_.Settings().defaultAddressBook = default_->GetValue();
    wizard_.Settings().manualMapping = false;
    return true;
}

// --- select file --------------------------------------------------------------------

CDlgIWizSelectFile::CDlgIWizSelectFile(wxWindow* parent, CDlgIWizMainDlg& wizard)
    : CIWizPage(parent, wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* select = new wxButton(this, kSelectId, "Select File...");
    sizer->Add(select, 0, wxALL, 4);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "File Details");
    name_ = Text(box->GetStaticBox(), box, "Name: ", 1409);
    size_ = Text(box->GetStaticBox(), box, "Size:", 1405);
    type_ = Text(box->GetStaticBox(), box, "Type:", 1406);
    modified_ = Text(box->GetStaticBox(), box, "Created:", 1407);
    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    icon_ = new wxStaticBitmap(this, 1410, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    row->Add(icon_, 0, wxALL, 4);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    warning_ = Text(this, texts, "", 1411);
    ready_ = Text(this, texts, "", 1413);
    row->Add(texts, 1, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND);
    SetSizer(sizer);
    icon_->Hide();
    warning_->Hide();
    ready_->Hide();
    select->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectFile(); });
}

void CDlgIWizSelectFile::OnShowPage() {
    const std::string& path = wizard_.Settings().filePath;
    if (!path.empty()) {
        // The wizard has set its buttons before this call, so the result for this particular file
        // has the last word on Next.
        wizard_.EnableNext(ShowFileDetails(path));
    } else {
        wizard_.EnableNext(false);
        // The page object outlives a display, so the details of a file shown earlier must be wiped
        // when the settings no longer name one.
        name_->SetLabel("Name: ");
        size_->SetLabel("Size:");
        type_->SetLabel("Type:");
        modified_->SetLabel("Created:");
        icon_->Hide();
        warning_->Hide();
        ready_->Hide();
    }
}

void CDlgIWizSelectFile::SelectFile() {
    const auto& choose = wizard_.Services().chooseFile;
    if (!choose) return;
    const std::string path = choose(this, SelectFileFilter(wizard_.Settings().importType), false);
    if (path.empty()) return;
    // A workbook left open from the previous file is closed before the settings change. The path
    // is stored after Reset, so that Reset cannot take it away again.
    wizard_.Engine().CloseWorkbook();
    wizard_.Settings().Reset();
    wizard_.Settings().filePath = path;
    // The page is already on display and ShowStep does not run here, so Next has to be switched
    // directly.
    wizard_.EnableNext(ShowFileDetails(path));
}

bool CDlgIWizSelectFile::ShowFileDetails(const std::string& path) {
    const FileDetails d = DescribeFile(path, wizard_.Settings().importType);
    name_->SetLabel(Wx(d.name));
    if (!d.size.empty()) size_->SetLabel(Wx(d.size));
    if (!d.modified.empty()) modified_->SetLabel(Wx(d.modified));
    type_->SetLabel(Wx(d.type));
    if (d.warning.empty()) {
        warning_->Hide();
        ready_->SetLabel(import_texts::kReadyToImport);
        ready_->Show();
        icon_->Hide();
    } else {
        ready_->Hide();
        // Wrapped beside the icon: a refusal is a sentence or two, wider than the page.
        SetWrapped(warning_, d.warning, 400);
        warning_->Show();
        icon_->Show();
    }
    Layout();
    // Only the refused flag blocks Next. A file with a warning that is not refused shows the icon
    // and the text, yet the user may go on.
    return !d.refused;
}

// --- mapping ------------------------------------------------------------------------

CDlgIWizMapFields::CDlgIWizMapFields(wxWindow* parent, CDlgIWizMainDlg& wizard) : CIWizPage(parent, wizard) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Text(this, sizer,
         "Click the [Map Fields] button to map the Imported Fields to Missivant's Contact fields.");
    auto* map = new wxButton(this, kMapId, "Map Fields...");
    sizer->Add(map, 0, wxALL, 4);
    summary_ = new wxListCtrl(this, 1414, wxDefaultPosition, wxSize(320, 220), wxLC_REPORT);
    summary_->InsertColumn(0, "Import Fields", wxLIST_FORMAT_LEFT, 100);
    summary_->InsertColumn(1, "Missivant Fields", wxLIST_FORMAT_LEFT, 140);
    sizer->Add(summary_, 1, wxALL | wxEXPAND, 4);
    SetSizer(sizer);
    // The rows are made once, with the first column empty; OnShowPage fills that column later. Row
    // i must stand for the same field in both places, so both take their order from
    // MappingSummary.
    const auto rows = MappingSummary(wizard_.Settings(), CContactsManager::GetCustomFieldTitles());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const long item = summary_->InsertItem(static_cast<long>(i), "");
        summary_->SetItem(item, 1, Wx(rows[i].name));
        summary_->SetItemData(item, rows[i].property);
    }
    map->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MapFields(); });
}

void CDlgIWizMapFields::OnShowPage() {
    const CIWizInfo& info = wizard_.Settings();
    // The file's own headings name the columns when its first row holds them.
    const auto rows = MappingSummary(info, CContactsManager::GetCustomFieldTitles(),
                                     info.firstRowHoldsNames ? headings_ : std::vector<std::string>());
    // The list keeps the number of rows it was made with, while the summary is computed anew, so
    // the loop stops at the shorter of the two. With 40 rows listed and 42 in the summary, the
    // last two are left out.
    for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < summary_->GetItemCount(); ++i)
        summary_->SetItem(static_cast<long>(i), 0, Wx(rows[i].column));
}

void CDlgIWizMapFields::MapFields() {
    OnShowPage();
    int result = wxID_CANCEL;
    {
        CDlgMapFieldsByRow dialog(&wizard_, wizard_.Engine());
        const auto& run = wizard_.Services().runMapping;
        // A given runMapping takes the place of the modal call and must return wxID_OK for the
        // mapping to count.
        result = run ? run(dialog) : dialog.ShowModal();
        // The column names are copied while the dialog still exists, as the block ends its life.
        // After a cancel the earlier headings stay.
        if (result == wxID_OK) headings_ = dialog.ColumnNames();
    }
    if (result == wxID_OK) {
        // Both lines are needed: EnableNext changes the button now, while fieldsMapped is what
        // ApplyButtons passes on when the page is shown again. A cancel touches neither, so a
        // mapping accepted before still counts.
        wizard_.Settings().fieldsMapped = true;
        wizard_.EnableNext(true);
    }
    OnShowPage();
}

// --- groups -------------------------------------------------------------------------

CDlgIWizTagGroups::CDlgIWizTagGroups(wxWindow* parent, CDlgIWizMainDlg& wizard) : CIWizPage(parent, wizard) {
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, this, "Optional: Select the group/s to import into");
    list_ = new wxCheckListBox(sizer->GetStaticBox(), 1217, wxDefaultPosition, wxSize(300, 220));
    sizer->Add(list_, 1, wxALL | wxEXPAND, 4);
    auto* add = new wxButton(sizer->GetStaticBox(), kAddGroupId, "&Add Group");
    sizer->Add(add, 0, wxALL, 4);
    SetSizer(sizer);
    CCheckListGroupSink sink(list_);
    // The list is filled once, when the page is made, so ticks survive going Back and returning.
    // If filling fails the user is warned and the page still opens, since choosing groups is
    // optional.
    if (!FillGroupCheckList(wizard_.Groups(), sink, false))
        MessageBoxes().Show(import_texts::kGroupsNotLoaded, BoxIcon::Warning, ProductTitle());
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddGroup(); });
}

void CDlgIWizTagGroups::AddGroup() {
    const auto& make = wizard_.Services().newGroup;
    CGroupEntry group;
    // Three cases end here without a change: no dialog is available, the dialog reports no new
    // group, or the group came back with id 0.
    if (!make || !make(this, group) || group.GetGroupID() == 0) return;
    CCheckListGroupSink sink(list_);
    // The new group is added to the list as it stands; filling the list afresh would lose the
    // ticks already made.
    AddGroupToCheckList(sink, group, true);
}

bool CDlgIWizTagGroups::Validate() {
    CIWizInfo& info = wizard_.Settings();
    // Cleared first, so that a group unticked after going Back does not linger from the earlier
    // pass. Ticking groups with ids 4 and 9 gives two entries and a count of 2; ticking none gives
    // 0 and still passes.
    info.tagGroups.clear();
    for (unsigned int i = 0; i < list_->GetCount(); ++i)
        if (list_->IsChecked(i)) info.tagGroups[GetGroupItemId(list_, i)] = list_->GetString(i).utf8_string();
    info.tagGroupCount = static_cast<std::int32_t>(info.tagGroups.size());
    return true;
}

// --- final options ------------------------------------------------------------------

CDlgIWizFinalOptions::CDlgIWizFinalOptions(wxWindow* parent, CDlgIWizMainDlg& wizard)
    : CIWizPage(parent, wizard) {
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, this, "Import Rules");
    wxWindow* box = sizer->GetStaticBox();
    autoFormat_ = new wxCheckBox(box, kAutoFormatId, "Auto Format Mobile Numbers for this Country:");
    country_ = new wxChoice(box, kCountryId);
    code_ = new wxTextCtrl(box, kCodeId, {}, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    sizer->Add(autoFormat_, 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(country_, 1, wxRIGHT, 4);
    row->Add(code_, 0);
    sizer->Add(row, 0, wxALL | wxEXPAND, 4);
    sizer->Add(new wxStaticText(box, wxID_ANY, "If the Contact already exists, then..."), 0, wxALL, 4);
    update_ = new wxRadioButton(box, kUpdateId, "Update the Contact Information", wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP);
    auto* skip = new wxRadioButton(box, kSkipId, "Do not import the Contact");
    sizer->Add(update_, 0, wxALL, 4);
    sizer->Add(skip, 0, wxALL, 4);
    SetSizer(sizer);
    const CSettingsFile& settings = GetSettingsFile();
    FillCountryCombo("countries.dat", country_, settings.GetCountryCode(), settings.GetCountryShortCode(),
                     wizard_.Services().folders);
    code_->SetValue(Wx(settings.GetCountryCode()));
    autoFormat_->SetValue(true);
    // SetValue sends no event, so the handler is called by hand to bring the country list and code
    // in line with the ticked box. A selected country then replaces the code taken from the
    // settings.
    AutoFormatClicked();
    update_->SetValue(true);
    autoFormat_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { AutoFormatClicked(); });
    country_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { CountryChanged(); });
}

// Unticking empties the code field, and Validate then stores an empty dialling code. Ticking reads
// the code again from the country, if one is selected.
void CDlgIWizFinalOptions::AutoFormatClicked() {
    if (autoFormat_->GetValue()) {
        country_->Enable(true);
        CountryChanged();
    } else {
        country_->Enable(false);
        code_->Clear();
    }
}

void CDlgIWizFinalOptions::CountryChanged() {
    const int at = country_->GetSelection();
    // No selection is -1, and the item at 0 is not treated as a country. In both cases the code
    // field keeps what it holds.
    if (at <= 0) return;
    const long code = GetComboItemData(country_, static_cast<unsigned int>(at));
    // The item's number is its dialling code: 44 is shown as "44", while 0 leaves the field blank
    // instead of showing a zero.
    code_->SetValue(code == 0 ? wxString() : Wx(FormatULong(static_cast<unsigned long>(code))));
}

bool CDlgIWizFinalOptions::Validate() {
    CIWizInfo& info = wizard_.Settings();
    info.autoFormat = autoFormat_->GetValue();
    info.updateExisting = update_->GetValue();
    info.diallingCode = code_->GetValue().utf8_string();
    const int at = country_->GetSelection();
    // The ISO code is taken from the item's text, because the dialling code cannot identify a
    // country: the United States and Canada share 1. It is stored whether or not auto format is
    // ticked, and is empty when the selection is 0 or -1.
    info.isoCountryCode =
        at > 0 ? IsoCodeOfCountryItem(country_->GetString(static_cast<unsigned int>(at)).utf8_string())
               : std::string();
    // The import starts only after the choices above are stored, since the engine works from these
    // settings. False keeps the user on this page.
    return wizard_.Engine().RunImport();
}

// --- rule preview -------------------------------------------------------------------

CDlgIWizPreviewRuleDlg::CDlgIWizPreviewRuleDlg(wxWindow* parent, CDlgIWizMainDlg& wizard)
    : CIWizPage(parent, wizard) {
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, this, "Rule File Settings");
    source_ = Text(sizer->GetStaticBox(), sizer, "Source:", 1100);
    groups_ = Text(sizer->GetStaticBox(), sizer, "Groups:", 1101);
    formatting_ = Text(sizer->GetStaticBox(), sizer, "Overwrite", 1102);
    SetSizer(sizer);
}

void CDlgIWizPreviewRuleDlg::OnShowPage() {
    // Summarised at each display, because another rule may have been opened since the page was
    // made.
    const RuleSummary s = SummariseRule(wizard_.Settings());
    source_->SetLabel(Wx(s.source));
    groups_->SetLabel(Wx(s.groups));
    formatting_->SetLabel(Wx(s.formatting));
    Layout();
}

bool CDlgIWizPreviewRuleDlg::Validate() {
    // Nothing is stored first, as the page offers no choices and the settings came with the rule.
    // On success Next goes straight to the results.
    return wizard_.Engine().RunImport();
}

// --- done ---------------------------------------------------------------------------

CDlgIWizDone::CDlgIWizDone(wxWindow* parent, CDlgIWizMainDlg& wizard) : CIWizPage(parent, wizard) {
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, this, "Import Results");
    wxWindow* box = sizer->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    icon_ = new wxStaticBitmap(box, 1425, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX));
    row->Add(icon_, 0, wxALL, 4);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    headline_ = Text(box, texts, "", 1424);
    row->Add(texts, 1, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND);
    total_ = Text(box, sizer, "", 1418);
    inserted_ = Text(box, sizer, "", 1423);
    updated_ = Text(box, sizer, "", 1421);
    skipped_ = Text(box, sizer, "", 1429);
    failed_ = Text(box, sizer, "", 1431);
    cut_ = Text(box, sizer, "", wxID_ANY);
    failure_ = Text(box, sizer, "", wxID_ANY);
    ruleNote_ = Text(box, sizer, import_texts::kRuleNote, 1426);
    SetSizer(sizer);
}

void CDlgIWizDone::OnShowPage() {
    const CImportEngine& e = wizard_.Engine();
    // Counts and result are read at each display, so a second import in the same wizard replaces
    // the figures of the first.
    const DoneTexts t = MakeDoneTexts(e.GetImportResult(), e.Inserted(), e.Updated(), e.Skipped(), e.Failed(),
                                      e.GetFailureText(), wizard_.IsRuleOpened(), e.Cut());
    icon_->SetBitmap(
        wxArtProvider::GetBitmap(t.success ? wxART_INFORMATION : wxART_ERROR, wxART_MESSAGE_BOX));
    SetWrapped(headline_, t.headline, 400);  // beside the icon
    total_->SetLabel(Wx(t.total));
    inserted_->SetLabel(Wx(t.inserted));
    updated_->SetLabel(Wx(t.updated));
    skipped_->SetLabel(Wx(t.skipped));
    failed_->SetLabel(Wx(t.failed));
    SetWrapped(failure_, t.failure);
    // Texts that do not apply are empty, and their labels are hidden so that they take no space.
    // Layout at the end closes the gaps and makes room for wrapped lines.
    failure_->Show(!t.failure.empty());
    SetWrapped(cut_, t.cut);
    cut_->Show(!t.cut.empty());
    ruleNote_->Show(t.showRuleNote);
    Layout();
}

}  // namespace missivant
