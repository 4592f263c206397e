/*
 * Runs a find window that is filled from pages of criteria and options and shows its hits in a
 * virtual list over a row model. A search reads the pages into one state object, turns that into a
 * filter, lets a contact or message search fill the model, and then reloads the list. A command
 * first copies the list's selection into the model, then runs through the actions object, which
 * calls back into the dialog for windows and main-window services. While the batch counter is
 * above zero, row changes in the model do not redraw the list, so whoever raised it must lower it
 * and reload. The criteria page must be made last, because its set-up fills the other two pages.
 */
#include "contacts/ui/SearchDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <vector>

#include "contacts/ContactSearch.h"
#include "contacts/ContactStores.h"
#include "contacts/LinkedSources.h"
#include "contacts/MessageSearch.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "contacts/ui/GroupAssignmentDlg.h"
#include "gateway/ui/SentItemResultsDlg.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ComboFill.h"
#include "kit/ui/ControlHelpers.h"
#include "kit/ui/ReportManager.h"
#include "storage/SettingsFile.h"

namespace missivant {

using namespace search;

namespace {

std::string S(const wxString& s) {
    return s.utf8_string();
}

// Replaces the entries of a choice and stores each item's number in the client-data pointer
// itself, so nothing is allocated or freed. Readers must cast back through intptr_t, as
// SelectedData does. Clearing also drops the selection, so callers set one afterwards.
void Fill(wxChoice* choice, const std::vector<ListChoice>& items) {
    choice->Clear();
    for (const ListChoice& item : items)
        choice->Append(Wx(item.text), reinterpret_cast<void*>(static_cast<std::intptr_t>(item.data)));
}

// The context-menu entries of each mode: text and command.
struct MenuEntry {
    const char* text;
    int command;
};
// The position of an entry here is also its menu id: entry i gets wxID_HIGHEST + 1 + i when the
// menu pops up, and the menu handler subtracts the same offset to find the command. Entries can be
// reordered freely as long as both places read the same list.
const std::vector<MenuEntry>& ContactMenu() {
    static const std::vector<MenuEntry> menu = {
        {"New Message to selected Contacts...", searchcmd::kNewMessage},
        {"New Personalized Messages to selected Contacts...", searchcmd::kNewPersonalisedMessage},
        {"Manage Groups...", searchcmd::kManageGroups},
        {"Edit Contact (single only)", searchcmd::kEditContact},
        {"Export...", searchcmd::kExportContacts},
        {"Delete", searchcmd::kDelete},
        {"&Select All\tCtrl+A", searchcmd::kSelectAll}};
    return menu;
}
// Used in place of the contact menu when the result rows are messages; the id scheme by position
// is the same.
const std::vector<MenuEntry>& MessageMenu() {
    static const std::vector<MenuEntry> menu = {{"Edit...", searchcmd::kEditMessage},
                                                {"Forward...", searchcmd::kForward},
                                                {"Reply...", searchcmd::kReply},
                                                {"View Delivery Status...", searchcmd::kViewDeliveryStatus},
                                                {"Export...", searchcmd::kExportMessages},
                                                {"Delete...", searchcmd::kDelete},
                                                {"Undelete Selected Messages...", searchcmd::kUndelete},
                                                {"&Select All\tCtrl+A", searchcmd::kSelectAll}};
    return menu;
}

// Control ids of the task page. They tie each button to its handler in the CPP3 constructor and
// are separate from the command numbers passed to RunCommand.
enum TaskIds {
    IDC_SEND = 1017,
    IDC_SEND_PERS = 1018,
    IDC_MANAGE_GROUPS = 1019,
    IDC_DELETE = 1020,
    IDC_SELECT_ALL = 1021,
    IDC_UNSELECT_ALL = 1022,
    IDC_EXPORT = 1024,
    IDC_PRINT = 1025,
    IDC_DYNAMIC_VIEW = 1026,
    IDC_CHECK_BOXES = 1032,
};

}  // namespace

// Prepares a search for the messages of one contact. The contact travels as its display text, not
// its id, so the dialog puts the text in the contact name field with id 0 and leaves the lookup to
// the resolver. A null contact gives back the preset just as it was constructed.
CSearchFilterParameters MakeContactFindPreset(CContactEntry* selected) {
    CSearchFilterParameters preset;
    if (!selected) return preset;
    preset.searchType = kTypeMessages;
    preset.valueKind = kKindMobile;
    preset.op = kOpExactly;
    preset.value = selected->GetDisplayText();
    return preset;
}

// --- the result list ----------------------------------------------------------

CListCtrlSearchResults::CListCtrlSearchResults(wxWindow* parent, wxWindowID id, CSearchResultsModel& model)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(600, 200), wxLC_REPORT | wxLC_VIRTUAL), model_(model) {
    Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& e) { OnChecked(e, true); });
    Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& e) { OnChecked(e, false); });
}

// Brings the list in line with the model: columns, row count, then selection. It overwrites the
// list's own selection with the model's, so a caller that wants to keep what the user selected
// must call SyncSelection first.
void CListCtrlSearchResults::Reload() {
    const auto& columns = model_.GetColumns();
    // Columns are rebuilt when the result mode or their number changed. Otherwise just the titles
    // are replaced, which keeps the widths the user dragged.
    if (shownMode_ != model_.GetResultMode() || shownColumns_ != columns.size()) {
        DeleteAllColumns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            AppendColumn(Wx(columns[i].title),
                         columns[i].alignRight ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, columns[i].width);
        shownMode_ = model_.GetResultMode();
        shownColumns_ = columns.size();
    } else {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            wxListItem item;
            item.SetText(Wx(columns[i].title));
            // With the text flag alone in the mask, SetColumn leaves width and alignment as they
            // are.
            item.SetMask(wxLIST_MASK_TEXT);
            SetColumn(static_cast<int>(i), item);
        }
    }
    // The count must be set before the states below, since a virtual list can hold a state just
    // for rows it knows about.
    SetItemCount(model_.GetRowCount());
    // A virtual list remembers selection by row index. After a sort or a delete the same index may
    // show another row, so each row's state is set again from the model, both on and off.
    for (int i = 0; i < model_.GetRowCount(); ++i)
        SetItemState(i, model_.IsSelected(i) ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    wxListCtrl::Refresh();
}

// Copies the selection from the list into the model, the opposite direction of Reload. It must run
// before anything that reads the model's selection or moves rows. The loop stops at the smaller of
// the two counts, because list and model can differ while reloads are held back.
void CListCtrlSearchResults::SyncSelection() {
    for (int i = 0; i < model_.GetRowCount() && i < GetItemCount(); ++i)
        model_.SetSelected(i, GetItemState(i, wxLIST_STATE_SELECTED) != 0);
}

wxString CListCtrlSearchResults::OnGetItemText(long item, long column) const {
    return Wx(model_.GetShownCell(static_cast<int>(item), static_cast<int>(column)));
}

// Gives an image for the first column alone, and -1 (no image) when the list has no small image
// list or the row is out of range.
int CListCtrlSearchResults::OnGetItemColumnImage(long item, long column) const {
    if (column != 0 || item < 0 || item >= model_.GetRowCount() || !GetImageList(wxIMAGE_LIST_SMALL))
        return -1;
    return model_.GetRow(static_cast<int>(item)).image;
}

// The list keeps no check marks of its own: it asks here for each row it draws. A row the model no
// longer has counts as unchecked.
bool CListCtrlSearchResults::OnGetItemIsChecked(long item) const {
    return item >= 0 && item < model_.GetRowCount() && model_.GetRow(static_cast<int>(item)).checked;
}

// Stores the new check mark in the model first and then redraws the row, which reads the mark back
// through OnGetItemIsChecked.
void CListCtrlSearchResults::OnChecked(wxListEvent& event, bool checked) {
    model_.SetChecked(static_cast<int>(event.GetIndex()), checked);
    RefreshItem(event.GetIndex());
}

// --- the criteria page ----------------------------------------------------------

CPPSrchContactBasic::CPPSrchContactBasic(wxWindow* parent, CSearchDlg& dialog)
    : wxPanel(parent, 1039), dialog_(dialog) {
    auto* box =
        new wxStaticBoxSizer(wxVERTICAL, this, "Enter the search criteria, then click the Find button");
    wxWindow* b = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(b, wxID_ANY, "Find"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    type_ = new wxChoice(b, 1008);
    criterion_ = new wxChoice(b, 1009);
    operator_ = new wxChoice(b, 1010);
    row->Add(type_, 0, wxRIGHT, 4);
    row->Add(criterion_, 1, wxRIGHT, 4);
    row->Add(operator_, 0);
    box->Add(row, 0, wxEXPAND | wxALL, 4);
    header_ = new wxStaticText(b, 1851, "");
    box->Add(header_, 0, wxLEFT | wxRIGHT, 4);

    auto* inputs = new wxBoxSizer(wxHORIZONTAL);
    text_ = new wxTextCtrl(b, 1011);
    number_ = new wxTextCtrl(b, 1934);
    inputs->Add(text_, 1, wxRIGHT, 4);
    inputs->Add(number_, 0, wxRIGHT, 4);
    startLabel_ = new wxStaticText(b, 1930, "Start Date");
    start_ = new wxDatePickerCtrl(b, 1929);
    endLabel_ = new wxStaticText(b, 1931, "End Date");
    end_ = new wxDatePickerCtrl(b, 1209);
    datesNote_ = new wxStaticText(b, wxID_ANY, "(dates are inclusive)");
    for (wxWindow* w : std::initializer_list<wxWindow*>{startLabel_, start_, endLabel_, end_, datesNote_})
        inputs->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    contactName_ = new wxTextCtrl(b, 1027);
    select_ = new wxButton(b, 1061, " Select...");
    inputs->Add(contactName_, 1, wxRIGHT, 4);
    inputs->Add(select_, 0, wxRIGHT, 4);
    box->Add(inputs, 0, wxEXPAND | wxALL, 4);

    auto* mobileRow = new wxBoxSizer(wxHORIZONTAL);
    mobile_ = new wxTextCtrl(b, 1031);
    country_ = new wxChoice(b, 1012);
    diallingCode_ = new wxTextCtrl(b, 1202, "", wxDefaultPosition, wxSize(50, -1));
    formatted_ = new wxTextCtrl(b, 1517, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    autoFormat_ = new wxCheckBox(b, 1215, "Auto Format");
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{mobile_, country_, diallingCode_, formatted_, autoFormat_})
        mobileRow->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    box->Add(mobileRow, 0, wxEXPAND | wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 4);
    SetSizer(top);

    // Initialisation: countries, types, then type, criterion and operator as if chosen.
    const CSettingsFile& settings = GetSettingsFile();
    FillCountryCombo("countries.dat", country_, settings.GetCountryCode(), std::string(),
                     dialog_.GetContext().folders);
    // ChangeValue sends no text event, unlike SetValue, so the number is not formatted here.
    diallingCode_->ChangeValue(Wx(settings.GetCountryCode()));
    autoFormat_->SetValue(true);
    type_->Append("Contacts", reinterpret_cast<void*>(static_cast<std::intptr_t>(kTypeContacts)));
    type_->Append("Messages", reinterpret_cast<void*>(static_cast<std::intptr_t>(kTypeMessages)));
    type_->SetSelection(dialog_.GetPreset().searchType == kTypeMessages ? 1 : 0);
    OnChangeSearchType(false);
    // Id 0 marks a name that has not been matched to a contact yet. The name must be in place
    // before the dialog runs the preset's search.
    if (!dialog_.GetPreset().value.empty()) SetContactName(dialog_.GetPreset().value, 0);

    type_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChangeSearchType(true); });
    criterion_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChangeCriterion(); });
    operator_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowValueInputs(); });
    // Typing in the name field drops the id of a contact chosen earlier; otherwise the search
    // would go on using the old contact under a new name. The flag keeps the dialog's own writes
    // from counting as typing.
    contactName_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!settingName_) contactId_ = 0;
    });
    mobile_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { FormatMobileNumber(); });
    diallingCode_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { FormatMobileNumber(); });
    country_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChangeCountry(); });
    autoFormat_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoFormat(); });
    select_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectContact(); });
}

// Reads back the number Fill stored with the selected entry, or -1 when nothing is selected or the
// list is empty. Callers rely on the -1, for example to recognise a criterion without operators.
int CPPSrchContactBasic::SelectedData(wxChoice* choice) const {
    const int index = choice->GetSelection();
    if (index == wxNOT_FOUND) return -1;
    return static_cast<int>(
        reinterpret_cast<std::intptr_t>(choice->GetClientData(static_cast<unsigned>(index))));
}

// Refills everything that depends on the type, from the criteria down to the value inputs, and
// sets the scopes and task buttons on the other pages. With `ask` false it skips the question
// about existing results, which is what the set-up needs.
void CPPSrchContactBasic::OnChangeSearchType(bool ask) {
    const int type = SelectedData(type_);
    CSearchResultsModel& model = dialog_.GetModel();
    // The question comes up when there are rows of the other kind, since contacts and messages
    // cannot share one list. The comparison relies on the search types and result modes using the
    // same numbers.
    if (ask && model.GetRowCount() > 0 && model.GetResultMode() != type) {
        if (MessageBoxes().AskYesNo("This action will clear your search results.\n\nContinue?") !=
            BoxAnswer::Yes) {
            // On a refusal the type goes back to the one matching the rows. SetSelection sends no
            // event, so this does not enter the method again, and criteria, scope and tasks stay
            // untouched.
            type_->SetSelection(model.GetResultMode() == kModeContacts ? 0 : 1);
            return;
        }
        model.DeleteAllRows();
    }
    const CSearchFilterParameters& preset = dialog_.GetPreset();
    if (type == kTypeContacts) {
        Fill(criterion_, ContactCriteria(CContactsManager::GetCustomFieldTitles()));
        // The selection is a position in the list ContactCriteria returns, not a criterion number,
        // so reordering that list means changing this index too. The same holds for the message
        // criteria below and for the preset handling at the end of the dialog's constructor.
        criterion_->SetSelection(preset.valueKind == kKindFailPreset ? 10 : 0);
        if (preset.valueKind == kKindFailPreset) number_->ChangeValue(Wx(preset.value));
    } else {
        Fill(criterion_, MessageCriteria());
        criterion_->SetSelection(preset.valueKind == kKindMobile ? 2 : 5);
    }
    // Both pages can be asked for before they exist, hence the checks.
    if (dialog_.GetOptionsPage()) dialog_.GetOptionsPage()->FillScopes(type);
    if (dialog_.GetTaskPage()) dialog_.GetTaskPage()->ShowContactTasks(type == kTypeContacts);
    // Comes last because the operators follow from the criterion selected above.
    OnChangeCriterion();
}

// The operators depend on the kind of value, which follows from type and criterion together. The
// first operator is selected, so an operator chosen before is lost when the criterion changes.
void CPPSrchContactBasic::OnChangeCriterion() {
    Fill(operator_, OperatorsOf(GetValueKind(SelectedData(type_), SelectedData(criterion_))));
    if (operator_->GetCount() > 0) operator_->SetSelection(0);
    ShowValueInputs();
}

// Shows the inputs the current operator needs, hides the rest and moves the focus to the first of
// them for text, number and date searches. For contact and mobile inputs the focus stays where it
// is.
void CPPSrchContactBasic::ShowValueInputs() {
    int op = SelectedData(operator_);
    // "not belonging to any group" offers no operator: it is 12, and the list hides.
    if (op < 0 && SelectedData(criterion_) == kCritNoGroup) op = kOpNoGroup;
    const SearchInputs in = InputsForOperator(op);
    text_->Show(in.text);
    number_->Show(in.number);
    for (wxWindow* w : std::initializer_list<wxWindow*>{startLabel_, start_, endLabel_, end_, datesNote_})
        w->Show(in.dates);
    contactName_->Show(in.contact);
    select_->Show(in.contact);
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{mobile_, country_, diallingCode_, formatted_, autoFormat_})
        w->Show(in.mobile);
    operator_->Show(in.operatorList);
    header_->SetLabel(Wx(in.header));
    header_->Show(!in.header.empty());
    // Sizers give hidden windows no room, so after the changes above the inputs must be laid out
    // again or they would keep their old places.
    Relayout();
    if (in.text)
        text_->SetFocus();
    else if (in.number)
        number_->SetFocus();
    else if (in.dates)
        start_->SetFocus();
}

void CPPSrchContactBasic::Relayout() {
    Layout();
    if (GetSizer()) GetSizer()->Layout();
}

// Rebuilds the read-only field from the typed number and the dialling code. ReadState takes the
// mobile number from this field and not from the typed one, so each change to one of its sources
// has to end up here. The result is shown with one leading blank, which ReadState hands on as
// well.
void CPPSrchContactBasic::FormatMobileNumber() {
    const std::string searched =
        FormatSearchMobile(S(mobile_->GetValue()), S(diallingCode_->GetValue()), autoFormat_->GetValue());
    formatted_->ChangeValue(Wx(" " + searched));
}

void CPPSrchContactBasic::OnChangeCountry() {
    const int index = country_->GetSelection();
    // The first entry is treated like no selection, and so is a country with code 0 below: the
    // dialling code stays as it was.
    if (index <= 0) return;
    const long code = GetComboItemData(country_, static_cast<unsigned>(index));
    if (code == 0) return;
    diallingCode_->ChangeValue(wxString::Format("%ld", code));
    // Called by hand because ChangeValue does not trigger the text handler of the dialling code
    // field.
    FormatMobileNumber();
}

// Switching formatting off greys the country, code and result fields, but the result field is
// still refilled and is still what a search reads.
void CPPSrchContactBasic::OnAutoFormat() {
    const bool on = autoFormat_->GetValue();
    country_->Enable(on);
    diallingCode_->Enable(on);
    formatted_->Enable(on);
    FormatMobileNumber();
}

// Writes the name and then the id, in that order, so that a text event from the write could not
// clear the new id. Id 0 means the name still has to be looked up.
void CPPSrchContactBasic::SetContactName(const std::string& name, std::uint32_t contactId) {
    settingName_ = true;
    contactName_->ChangeValue(Wx(name));
    settingName_ = false;
    contactId_ = contactId;
}

// Lets the user pick a contact and searches for it at once. Just the first of the picked ids is
// used. Cancelling, picking nothing or having no contact store leaves the page unchanged.
void CPPSrchContactBasic::OnSelectContact() {
    CContactStores* stores = dialog_.GetContext().contacts;
    if (!stores) return;
    std::vector<std::uint32_t> ids;
    CContactSelectDlg select(this, *stores, &ids);
    if (select.ShowModal() != wxID_OK || ids.empty()) return;
    CContactEntry contact;
    // The picked id is looked up again through the resolver to get the display text; if that
    // fails, the old name and id stay and no search runs.
    if (!dialog_.GetResolver().Find(ids.front(), contact)) {
        MessageBoxes().Show("Unable to locate the selected contact in any of the address books.",
                            BoxIcon::Information);
        return;
    }
    SetContactName(contact.GetDisplayText(), contact.GetContactID());
    dialog_.OnFind();
}

// Copies the inputs as they stand, the hidden ones included; which of them count is decided later
// from type, criterion and operator. Scope and the two option flags are left for the options
// page's ReadState.
void CPPSrchContactBasic::ReadState(SearchPageState& state) const {
    state.searchType = SelectedData(type_);
    state.criterion = SelectedData(criterion_);
    // Criteria without operators give -1 here. The replacement ShowValueInputs makes for its own
    // use is not stored, so the filter code has to work from the criterion in that case.
    state.op = operator_->GetCount() > 0 ? SelectedData(operator_) : -1;
    state.text = S(text_->GetValue());
    state.number = S(number_->GetValue());
    const wxDateTime a = start_->GetValue();
    const wxDateTime b = end_->GetValue();
    state.startYear = a.GetYear();
    // wxDateTime counts months from 0, the search state from 1: January comes as 0 and is stored
    // as 1, December as 11 and is stored as 12.
    state.startMonth = static_cast<int>(a.GetMonth()) + 1;
    state.startDay = a.GetDay();
    state.endYear = b.GetYear();
    state.endMonth = static_cast<int>(b.GetMonth()) + 1;
    state.endDay = b.GetDay();
    state.contactName = S(contactName_->GetValue());
    state.contactId = contactId_;
    state.formattedNumber = S(formatted_->GetValue());
}

// --- the options and task pages ---------------------------------------------

CPP2::CPP2(wxWindow* parent, CSearchDlg&) : wxPanel(parent, 1038) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Additional Search Options");
    wxWindow* b = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(b, wxID_ANY, "Look in"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    scope_ = new wxChoice(b, 1883);
    row->Add(scope_, 0);
    box->Add(row, 0, wxALL, 4);
    caseSensitive_ = new wxCheckBox(b, 1033, "Make search Case Sensitive");
    keepResults_ = new wxCheckBox(b, 1926, "Don't clear results pane on next search");
    box->Add(caseSensitive_, 0, wxALL, 4);
    box->Add(keepResults_, 0, wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 4);
    SetSizer(top);
}

// Changing the type resets the scope to that type's default, since the two scope lists are
// different and an old position would mean something else.
void CPP2::FillScopes(int searchType) {
    if (searchType == kTypeContacts) {
        Fill(scope_, ContactScopes());
        scope_->SetSelection(kDefaultContactScopeIndex);
    } else {
        Fill(scope_, MessageScopes());
        scope_->SetSelection(kDefaultMessageScopeIndex);
    }
}

void CPP2::ReadState(SearchPageState& state) const {
    const int index = scope_->GetSelection();
    // Without a selected scope the state gets -1, the same mark SelectedData uses.
    state.scope = index == wxNOT_FOUND ? -1
                                       : static_cast<int>(reinterpret_cast<std::intptr_t>(
                                             scope_->GetClientData(static_cast<unsigned>(index))));
    state.keepResults = keepResults_->GetValue();
    state.caseSensitive = caseSensitive_->GetValue();
}

// The buttons do no work themselves: they pass a command to the dialog, which syncs the selection,
// checks that the command is enabled and refreshes the list afterwards.
CPP3::CPP3(wxWindow* parent, CSearchDlg& dialog) : wxPanel(parent, 1040) {
    auto* box = new wxStaticBoxSizer(
        wxVERTICAL, this, "Select items you wish to manage, then make use of the task buttons below.");
    wxWindow* b = box->GetStaticBox();
    auto* buttons = new wxGridSizer(3, 4, 4);
    sendMessage_ = new wxButton(b, IDC_SEND, "Send Message");
    sendPers_ = new wxButton(b, IDC_SEND_PERS, "Send Pers. Msg");
    manageGroups_ = new wxButton(b, IDC_MANAGE_GROUPS, "Manage Groups...");
    buttons->Add(sendMessage_);
    buttons->Add(sendPers_);
    buttons->Add(manageGroups_);
    const std::pair<int, const char*> rest[] = {
        {IDC_DELETE, "Delete"},    {IDC_SELECT_ALL, "Select All"}, {IDC_UNSELECT_ALL, "Unselect All"},
        {IDC_EXPORT, "Export..."}, {IDC_PRINT, "Print..."},        {IDC_DYNAMIC_VIEW, "Create Dynamic View"}};
    for (const auto& [id, text] : rest) buttons->Add(new wxButton(b, id, text));
    box->Add(buttons, 0, wxALL, 4);
    checkBoxes_ = new wxCheckBox(b, IDC_CHECK_BOXES, "Enable selection using check boxes");
    box->Add(checkBoxes_, 0, wxALL, 4);
    box->Add(new wxStaticText(
                 b, 1935,
                 "Note: Right clicking on one or more rows will provide additional context menu options."),
             0, wxALL | wxEXPAND, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 4);
    SetSizer(top);

    // Makes one handler per command. The dialog is held by reference, which is sound because this
    // page is a child window of the dialog and does not outlive it.
    const auto command = [&dialog](int cmd) {
        return [&dialog, cmd](wxCommandEvent&) { dialog.RunCommand(cmd); };
    };
    Bind(wxEVT_BUTTON, command(searchcmd::kNewMessage), IDC_SEND);
    Bind(wxEVT_BUTTON, command(searchcmd::kNewPersonalisedMessage), IDC_SEND_PERS);
    Bind(wxEVT_BUTTON, command(searchcmd::kManageGroups), IDC_MANAGE_GROUPS);
    Bind(wxEVT_BUTTON, command(searchcmd::kDelete), IDC_DELETE);
    Bind(wxEVT_BUTTON, command(searchcmd::kPrint), IDC_PRINT);
    Bind(wxEVT_BUTTON, command(searchcmd::kExportContacts), IDC_EXPORT);
    // Select All and Unselect All go straight to the actions object with CheckAll, without the
    // selection sync and enabled check of RunCommand.
    Bind(
        wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.GetActions().CheckAll(true); }, IDC_SELECT_ALL);
    Bind(
        wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.GetActions().CheckAll(false); }, IDC_UNSELECT_ALL);
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) {}, IDC_DYNAMIC_VIEW);
    // The check box shows check boxes on the result list; the exports and deletes
    // then take the checked rows.
    Bind(
        wxEVT_CHECKBOX,
        [this, &dialog](wxCommandEvent&) {
            // The model is switched first, so that the list, once it shows boxes and reloads,
            // reads check marks from a model already in that mode.
            dialog.GetModel().SetCheckBoxes(checkBoxes_->GetValue());
            dialog.GetResultList()->EnableCheckBoxes(checkBoxes_->GetValue());
            dialog.GetResultList()->Reload();
        },
        IDC_CHECK_BOXES);
}

// Sending and group management work on contacts, so their buttons disappear for message searches,
// and the layout closes the gap.
void CPP3::ShowContactTasks(bool show) {
    sendMessage_->Show(show);
    sendPers_->Show(show);
    manageGroups_->Show(show);
    Layout();
}

// --- the window ---------------------------------------------------------------

CSearchDlg::CSearchDlg(wxWindow* parent, const SearchDlgContext& context,
                       const CSearchFilterParameters* preset)
    : wxDialog(parent, IDD, "Find and Manage", wxDefaultPosition, wxSize(860, 600),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      context_(context),
      resolver_(context.contacts ? &context.contacts->Contacts() : nullptr, context.sources) {
    // The preset is copied, so the caller's object need not live longer than this call.
    if (preset) preset_.CopyFrom(*preset);
    if (context_.contacts)
        source_ = std::make_unique<CStoreSearchContactSource>(
            context_.contacts->Contacts(), context_.sources ? *context_.sources : NoLinkedContactSources());
    // The model is given a plain pointer; the dialog keeps ownership in source_.
    model_.SetContactSource(source_.get());
    model_.SetCustomTitles(CContactsManager::GetCustomFieldTitles());
    // The dialog passes itself as the last argument: the actions call it back for the windows they
    // open and for the main window's deleted items and messages.
    actions_ = std::make_unique<CSearchActions>(
        model_,
        SearchActionStores{context_.contacts, context_.inbox, context_.outbox, context_.sent, context_.views},
        *this);
    // Used when a name fits more than one contact. The answer is the position among the
    // candidates, or -1 when the user cancels.
    resolver_.SetChooser([this](const std::vector<CContactEntry>& candidates) {
        wxArrayString texts;
        for (CContactEntry c : candidates) texts.Add(Wx(c.GetDisplayText()));
        return wxGetSingleChoiceIndex("Choose the contact", "Find and Manage", texts, this);
    });

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    tabs_ = new wxNotebook(this, IDC_TABS);  // as high as its tallest page needs
    // The task page, then the options page, then the criteria page, whose own set-up
    // fills the scopes and the task buttons.
    tasks_ = new CPP3(tabs_, *this);
    options_ = new CPP2(tabs_, *this);
    criteria_ = new CPPSrchContactBasic(tabs_, *this);
    tabs_->AddPage(criteria_, "Quick Find", true);
    tabs_->AddPage(options_, "More Options");
    tabs_->AddPage(tasks_, "Tasks");
    upper->Add(tabs_, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    find_ = new wxButton(this, IDC_FIND, "Find");
    close_ = new wxButton(this, wxID_CLOSE, "Close");
    SetEscapeId(wxID_CLOSE);  // Escape presses Close
    buttons->Add(find_, 0, wxBOTTOM, 4);
    buttons->Add(close_, 0);
    upper->Add(buttons, 0, wxTOP | wxRIGHT, 10);
    top->Add(upper, 0, wxEXPAND);
    list_ = new CListCtrlSearchResults(this, IDC_RESULTS, model_);
    top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    status_ = new wxStaticText(this, IDC_STATUS, "-");
    top->Add(status_, 0, wxEXPAND | wxALL, 10);
    SetSizer(top);
    // Row changes made by a search or a command are shown once, at its end.
    model_.SetChangeHandler([this] {
        if (list_ && batch_ == 0) list_->Reload();
    });
    // The pages were made before each other: fill what depends on the others now.
    criteria_->OnChangeSearchType(false);
    // Never smaller than its controls need (a squeezed page draws them cut and makes the
    // toolkit complain); at first larger, for the results.
    top->SetSizeHints(this);
    wxSize size = GetSize();
    // IncTo raises each side separately and shrinks none: a needed size of 700 by 650 becomes 860
    // by 650.
    size.IncTo(wxSize(860, 600));
    SetSize(size);
    // Each page's boxes take a size now, not at the page's first size event after the
    // toolkit has placed them: a group box still at its made size is smaller than its own
    // frame and caption, which the toolkit rejects.
    for (std::size_t i = 0; i < tabs_->GetPageCount(); ++i) {
        wxWindow* page = tabs_->GetPage(i);
        page->SetSize(page->GetBestSize());
        page->Layout();
    }

    find_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFind(); });
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    // The window is modeless and made with new, so closing it must destroy it; merely hiding it
    // would leave it in memory.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    list_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { OnContextMenu(); });
    // Command 0 stands for a double click, and the actions object decides what that does for the
    // row.
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { RunCommand(0); });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e.GetColumn()); });
    Bind(wxEVT_CHAR_HOOK, &CSearchDlg::OnCharHook, this);
    // Turns a menu id back into a position: wxID_HIGHEST + 1 gives 0, the first entry. Ids outside
    // the current menu are ignored. The menu is chosen by the same test as in OnContextMenu, so
    // both see the same entries.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        const int index = e.GetId() - wxID_HIGHEST - 1;
        const auto& menu = model_.GetResultMode() == kModeContacts ? ContactMenu() : MessageMenu();
        if (index >= 0 && index < static_cast<int>(menu.size()))
            RunCommand(menu[static_cast<std::size_t>(index)].command);
    });

    // A preset with a type searches straight away, before the window is shown. Without one the
    // dialog waits for the Find button.
    if (preset_.searchType != kTypeNone) {
        // OnChangeSearchType has no case for this operator, so the matching criterion is selected
        // here. SetSelection sends no event, so the operators and inputs have to be refreshed by
        // hand.
        if (preset_.op == kOpNoGroup) {
            criteria_->criterion_->SetSelection(11);
            criteria_->OnChangeCriterion();
        }
        OnFind();
    }
}

// The change handler holds `this`; it is removed so that no row change during teardown can reach a
// dialog that is partly gone.
CSearchDlg::~CSearchDlg() {
    model_.SetChangeHandler(nullptr);
}

// Makes and shows the window without blocking. The returned pointer is not the caller's to delete,
// since the dialog destroys itself when closed, and it must not be used after that. The busy
// cursor also covers the search a preset starts.
CSearchDlg* CSearchDlg::Open(wxWindow* parent, const SearchDlgContext& context,
                             const CSearchFilterParameters* preset) {
    wxBusyCursor busy;
    auto* dialog = new CSearchDlg(parent, context, preset);
    CentreOnOwner(dialog);
    dialog->Show();
    return dialog;
}

std::string CSearchDlg::GetStatusText() const {
    return S(status_->GetLabel());
}

// Locks the window during a search, Find and Close included, so it cannot be closed or started
// again from its buttons meanwhile. The value inputs of the criteria page are not part of the
// list.
void CSearchDlg::EnableControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             list_, find_, close_, criteria_->type_, criteria_->criterion_, criteria_->operator_,
             options_->scope_, options_->caseSensitive_, options_->keepResults_})
        w->Enable(enable);
    tasks_->Enable(enable);
}

// Counts the rows in the model, so rows left from an earlier search are included: 0 gives the
// "nothing" text, 1 gives "Found 1 item" and 2 gives "Found 2 items".
void CSearchDlg::ShowResultCount() {
    const int n = model_.GetRowCount();
    if (n == 0)
        status_->SetLabel("Nothing found for search criteria");
    else
        status_->SetLabel(wxString::Format(n == 1 ? "Found %d item" : "Found %d items", n));
}

void CSearchDlg::OnFind() {
    // A second call while a search is running returns at once. This covers callers that do not go
    // through the disabled Find button, such as the contact selection.
    if (searching_) return;
    searching_ = true;
    // Holds back the change handler: a search that adds a thousand rows leads to one reload at the
    // end instead of one per change.
    ++batch_;
    EnableControls(false);
    wxBusyCursor busy;
    status_->SetLabel("");
    SearchPageState state;
    criteria_->ReadState(state);
    options_->ReadState(state);
    CSearchFilterParameters filter;
    // Besides filling the filter, this may match a typed name to a contact and write its id and
    // name back into the state. It returns false when a needed field is missing.
    const bool complete = GetSearchParameters(state, resolver_, filter);
    // If the name was matched just now, the field takes over the contact's name and id, so the
    // next search uses the id without another lookup.
    if (state.contactId != 0 && state.contactId != criteria_->contactId_)
        criteria_->SetContactName(state.contactName, state.contactId);
    // An incomplete search leaves the rows of the previous one in place, with an empty status
    // text.
    if (!complete) {
        MessageBoxes().Show("Please select all fields, then try again", BoxIcon::Information);
    } else {
        if (filter.searchType == kTypeContacts) {
            ContactSearchStores stores;
            // Without a contact store these pointers keep the values the struct gives them.
            if (context_.contacts) {
                stores.contacts = &context_.contacts->Contacts();
                stores.groups = &context_.contacts->Groups();
            }
            stores.sources = context_.sources;
            stores.sent = context_.sent;
            stores.dataFolder = context_.dataFolder;
            SearchContacts(filter, stores, model_);
        } else {
            MessageSearchStores stores{context_.sent, context_.inbox, context_.outbox, context_.contacts,
                                       context_.dataFolder};
            SearchMessages(filter, stores, model_);
        }
        // Needed explicitly, because the change handler was quiet during the search.
        list_->Reload();
        ShowResultCount();
    }
    EnableControls(true);
    searching_ = false;
    --batch_;
}

// The common way in for buttons, keys, menu and double click. The selection is synced first
// because the actions work on the model's rows, not on the list.
void CSearchDlg::RunCommand(int command) {
    list_->SyncSelection();
    ++batch_;
    if (command == 0) {
        actions_->DoubleClick();
    } else if (actions_->IsEnabled(command)) {
        actions_->Execute(command);
    }
    // The counter is lowered before the reload. The reload also brings a selection changed in the
    // model, as by Select All, onto the screen.
    --batch_;
    list_->Reload();
}

// The sync must come before the entries are enabled, because IsEnabled judges by the model, which
// does not yet know what the user just selected.
void CSearchDlg::OnContextMenu() {
    list_->SyncSelection();
    const auto& entries = model_.GetResultMode() == kModeContacts ? ContactMenu() : MessageMenu();
    wxMenu menu;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int id = wxID_HIGHEST + 1 + static_cast<int>(i);
        menu.Append(id, entries[i].text);
        menu.Enable(id, actions_->IsEnabled(entries[i].command));
    }
    PopupMenu(&menu);
}

void CSearchDlg::OnColumnClick(int column) {
    // A click beside the last column header comes with -1.
    if (column < 0) return;
    // A second click on the same column turns the order round. Another column keeps the current
    // direction: after column 2 descending, a click on column 4 sorts that one descending too.
    if (column == sortColumn_) sortAscending_ = !sortAscending_;
    sortColumn_ = column;
    // Sorting moves rows, so the selection is stored with them first; otherwise it would stay on
    // the old positions.
    list_->SyncSelection();
    model_.SortByColumn(column, sortAscending_);
    list_->ShowSortIndicator(column, sortAscending_);
}

bool CSearchDlg::FocusInEdit() const {
    const wxWindow* focus = wxWindow::FindFocus();
    for (const wxWindow* w : std::initializer_list<const wxWindow*>{
             criteria_->text_, criteria_->number_, criteria_->mobile_, criteria_->formatted_,
             criteria_->contactName_, criteria_->diallingCode_})
        if (focus == w) return true;
    return false;
}

// The char hook sees keys before the focused control does. Skipping passes a key on, so Ctrl+A or
// Delete in a text field edits the text instead of selecting or deleting rows.
void CSearchDlg::OnCharHook(wxKeyEvent& event) {
    // The keyboard commands are off while an edit field has the focus.
    if (FocusInEdit()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+A is not taken as Select All. Delete
    // likewise counts just without modifiers.
    const bool ctrl = event.GetModifiers() == wxMOD_CONTROL;
    if (ctrl && (key == 'A' || key == 'a'))
        RunCommand(searchcmd::kSelectAll);
    else if ((ctrl && (key == 'D' || key == 'd')) ||
             (key == WXK_DELETE && event.GetModifiers() == wxMOD_NONE))
        RunCommand(searchcmd::kDelete);
    else if (ctrl && (key == 'P' || key == 'p'))
        RunCommand(searchcmd::kPrint);
    else
        event.Skip();
}

// One of the calls the actions object makes back into the dialog. The window is modal, so the
// collection is needed no longer than this call lasts.
void CSearchDlg::ManageGroups(IQVRXContactCollection* contacts) {
    if (!context_.contacts) return;
    CContactGroupAssignmentDlg dialog(this, *context_.contacts, contacts);
    dialog.ShowModal();
}

// Returns false without a contact store, which the caller sees the same way as an edit that was
// not made.
bool CSearchDlg::EditContact(CContactEntry& contact) {
    if (!context_.contacts) return false;
    CWxContactDialogs dialogs(this, *context_.contacts, context_.folders);
    return dialogs.EditContact(contact);
}

void CSearchDlg::PreviewMessageReport(IQVRXMessageCollection* messages) {
    CReportManager reports;
    reports.PreviewMessageReport(messages, this);
}

void CSearchDlg::ShowDeliveryStatus(const CSentboxRow& row) {
    if (!context_.sent) return;
    // The results window takes a lookup by reference, so a null object stands in when there is no
    // contact store. The cast gives both branches of the conditional the same type.
    IContactLookup& lookup = context_.contacts ? static_cast<IContactLookup&>(*context_.contacts)
                                               : CNullContactLookup::Instance();
    CSentItemResultsDlg::Open(this, *context_.sent, row.messageId, row.recordPosition, lookup);
}

// Without a main window the deleted items count as not loaded; the two row calls below answer
// false in the same way, so the actions need no check of their own.
bool CSearchDlg::IsDeletedItemsLoaded() {
    return context_.mainWindow && context_.mainWindow->IsDeletedItemsLoaded();
}

bool CSearchDlg::DeletedItemsHasRow(std::int32_t position, std::uint32_t messageId) {
    return context_.mainWindow && context_.mainWindow->DeletedItemsHasRow(position, messageId);
}

bool CSearchDlg::DeleteDeletedItemsRow(std::int32_t position, std::uint32_t messageId) {
    return context_.mainWindow && context_.mainWindow->DeleteDeletedItemsRow(position, messageId);
}

// Progress texts appear in the main window; without one this call and its counterpart do nothing.
void CSearchDlg::ShowStaticMessage(const std::string& text) {
    if (context_.mainWindow) context_.mainWindow->ShowStaticMessage(text);
}

void CSearchDlg::CloseStaticMessage() {
    if (context_.mainWindow) context_.mainWindow->CloseStaticMessage();
}

}  // namespace missivant
