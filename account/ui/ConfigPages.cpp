/*
 * Builds the built-in pages of the settings dialog as wxWidgets panels, each a thin view over a
 * logic class that loads, checks and stores a form. A constructor lays out the controls and binds
 * their events; LoadSettings then copies the stored values into them and sets by hand whatever
 * depends on them, because filling a control from code raises no event. On most pages
 * ValidateSettings takes a snapshot of the controls and CommitSettings stores that snapshot, so
 * validation has to run first. The startup page instead reads its controls at commit. The sender
 * ID and startup pages also act as the list their logic fills. Controls are children of their
 * page, which destroys them, so the pages hold plain pointers.
 */
#include "account/ui/ConfigPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdint>

#include "account/ProfileFolders.h"
#include "gateway/ConnectivityTest.h"
#include "gateway/ui/DlgTestCommsPath.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "storage/CountryList.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// The logic classes and the settings work in std::string, so text leaving a control is turned into
// UTF-8 here; Wx() is the way back.
std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// Keeps a number in the pointer-sized client data slot of a list item. The result is never
// dereferenced, and the control does not delete untyped client data, so nothing has to be freed.
// Going through intptr_t keeps the sign, so -1 survives the trip.
void* AsClientData(long value) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

// The inverse of AsClientData. Narrowing to long loses nothing for values stored by it, as they
// began as a long.
long FromClientData(void* data) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(data));
}

// The position of the item whose client data is `data`; wxNOT_FOUND when none.
int FindByData(const wxChoice* choice, long data) {
    for (unsigned int i = 0; i < choice->GetCount(); ++i)
        if (FromClientData(choice->GetClientData(i)) == data) return static_cast<int>(i);
    // Callers hand this straight to SetSelection, where wxNOT_FOUND clears the selection instead
    // of choosing an item.
    return wxNOT_FOUND;
}

// `none` is the answer when nothing is selected. It is the caller's choice, since a fallback that
// suits one list would be a real entry in another.
long SelectedData(const wxChoice* choice, long none) {
    const int sel = choice->GetSelection();
    return sel == wxNOT_FOUND ? none : FromClientData(choice->GetClientData(static_cast<unsigned int>(sel)));
}

// A maxLength of 0 sets no limit. The limit holds back what the user types, so the logic classes
// still have to check the text themselves.
wxTextCtrl* Edit(wxWindow* parent, int id, long style = 0, unsigned long maxLength = 0) {
    auto* edit = new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(220, -1), style);
    if (maxLength > 0) edit->SetMaxLength(maxLength);
    return edit;
}

// Two columns, of which the second takes the spare width. Cells fill from left to right, so a
// control without a label needs a spacer before it or every later row shifts by one column.
wxFlexGridSizer* Grid() {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    return grid;
}

// Returns the label so that a caller can hide it together with its control, as the account page
// does with the server row.
wxStaticText* AddRow(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* control,
                     int labelId = wxID_ANY) {
    auto* text = new wxStaticText(parent, labelId, label);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
    return text;
}

// Each item carries its setting's value as client data. Loading and reading go by that value and
// not by position, so the order of the items can change without altering what is stored.
void Fill(wxChoice* choice, const std::vector<CConfigNetworkLogic::Item>& items) {
    for (const auto& item : items) choice->Append(item.text, AsClientData(item.data));
}

// Puts a 10-pixel border round the content. The page takes ownership of the outer sizer and that
// one of `content`, so neither is deleted by hand.
void SetBoxSizer(wxWindow* page, wxSizer* content) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content, 0, wxEXPAND | wxALL, 10);
    page->SetSizer(outer);
}

// Built afresh on each call, so it follows the profiles root the settings hold at that moment.
ListFolders Folders() {
    return ListFolders{GetSettingsFile().GetProfilesRoot(), GetProgramFolder()};
}

}  // namespace

// The new page belongs to `parent`, so the caller must not delete it. Only pages that need the
// dialog or its host are given `dialog`. The switch has no default label, which lets a compiler
// warn when a new ConfigPageId is not handled.
CConfigPagePanel* MakeBuiltInConfigPage(ConfigPageId page, wxWindow* parent, CConfigMainDlg& dialog) {
    switch (page) {
        case ConfigPageId::AccountDetails:
            return new CConfigGeneralDlg(parent, dialog);
        case ConfigPageId::Network:
            return new CConfigNetworkDlg(parent, dialog);
        case ConfigPageId::Signatures:
            return new CConfigSignatureDlg(parent);
        case ConfigPageId::CustomFields:
            return new CConfigUserdefDlg(parent);
        case ConfigPageId::Preferences:
            return new CConfigOptionsDlg(parent);
        case ConfigPageId::LongMessages:
            return new CConfigConcatDlg(parent);
        case ConfigPageId::SenderIds:
            return new CConfigSenderIDDlg(parent, dialog);
        case ConfigPageId::StartupOptions:
            return new CConfigStartupOptionsDlg(parent, dialog);
        case ConfigPageId::IncomingMessages:
            return new CConfigInboxDlg(parent);
        // These two have no panel here. IsBuiltInConfigPage names the same two and must be changed
        // along with this switch.
        case ConfigPageId::OutlookContacts:
        case ConfigPageId::ExternalDatabases:
            return nullptr;
    }
    return nullptr;
}

// Works by exclusion: a newly added page id counts as built in until it is named here, and
// MakeBuiltInConfigPage must then be able to make it.
bool IsBuiltInConfigPage(ConfigPageId page) {
    return page != ConfigPageId::OutlookContacts && page != ConfigPageId::ExternalDatabases;
}

// --- Account Details -------------------------------------------------------------

CConfigGeneralDlg::CConfigGeneralDlg(wxWindow* parent, CConfigMainDlg& dialog)
    : CConfigPagePanel(parent, account_page::IDD), dialog_(dialog) {
    using namespace account_page;
    // Read-only, yet GetForm reads it back, so the logic receives the user name with the rest of
    // the form.
    username_ = Edit(this, IDC_USERNAME, wxTE_READONLY);
    password_ = Edit(this, IDC_PASSWORD, wxTE_PASSWORD, kMaxPasswordChars);
    confirm_ = Edit(this, IDC_CONFIRM, wxTE_PASSWORD, kMaxPasswordChars);
    country_ = new wxChoice(this, IDC_COUNTRY, wxDefaultPosition, wxSize(220, -1));
    code_ = Edit(this, IDC_DIALLING_CODE, 0, 10);
    mobile_ = Edit(this, IDC_MOBILE, 0, kMaxMobileChars);
    formatted_ = Edit(this, IDC_FORMATTED, wxTE_READONLY);
    server_ = new wxChoice(this, IDC_SERVER, wxDefaultPosition, wxSize(220, -1));
    host_ = new wxStaticText(this, IDC_HOST, "");

    auto* grid = Grid();
    AddRow(grid, this, "Username:", username_);
    AddRow(grid, this, "Password:", password_);
    AddRow(grid, this, "Confirm Password:", confirm_);
    AddRow(grid, this, "Country:", country_);
    AddRow(grid, this, "Dialling code:", code_);
    AddRow(grid, this, "Your Mobile Tel No.:", mobile_);
    AddRow(grid, this, "Formatted No.:", formatted_);
    serverLabel_ = AddRow(grid, this, "SMS Server:", server_, IDC_SERVER_LABEL);
    grid->AddSpacer(0);
    grid->Add(host_, 0, wxEXPAND);
    SetBoxSizer(this, grid);

    // Choosing a country overwrites the dialling code with that country's. countryData_ runs
    // parallel to the list, one entry for each position. Position 0 is not treated as a country,
    // and an entry whose data is -1 leaves the code as it was.
    country_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        const int sel = country_->GetSelection();
        if (sel < 1 || static_cast<std::size_t>(sel) >= countryData_.size()) return;
        const long data = countryData_[static_cast<std::size_t>(sel)];
        if (data == -1) return;
        // ChangeValue raises no wxEVT_TEXT, so the code box's own handler does not run and the two
        // refreshes below are needed.
        code_->ChangeValue(Wx(CConfigGeneralLogic::DiallingCodeFor(data)));
        RefreshFormatted();
        RefreshHost();
    });
    mobile_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RefreshFormatted(); });
    code_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RefreshFormatted(); });
    server_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { RefreshHost(); });
}

void CConfigGeneralDlg::LoadSettings() {
    form_ = CConfigGeneralLogic::Load();
    CSettingsFile& settings = GetSettingsFile();
    const ComboContent content = MakeCountryComboContent(
        "countries.dat", Folders(), settings.GetCountryCode(), settings.GetCountryShortCode());
    // The list and countryData_ are emptied and refilled together; a reload that cleared only one
    // would pair countries with the wrong codes.
    country_->Clear();
    countryData_.clear();
    for (const ComboItem& item : content.items) {
        country_->Append(Wx(item.text));
        countryData_.push_back(item.data);
    }
    int sel = content.selection;
    if (sel < 1) {
        // No country by its short code: the first whose dialling code matches.
        const long code = std::atol(form_.diallingCode.c_str());
        // With a stored code of "44", atol gives 44 and the first entry from position 1 whose data
        // is 44 is selected. Where countries share a code, such as 1, the first in the list wins.
        // Empty or non-numeric text gives 0, which is barred from matching.
        for (std::size_t i = 1; i < countryData_.size(); ++i)
            if (countryData_[i] == code && code != 0) {
                sel = static_cast<int>(i);
                break;
            }
    }
    // A negative value leaves the freshly cleared list with nothing selected, and GetForm then
    // reports wxNOT_FOUND with an empty country text.
    if (sel >= 0) country_->SetSelection(sel);

    username_->ChangeValue(Wx(form_.username));
    password_->ChangeValue(Wx(form_.password));
    confirm_->ChangeValue(Wx(form_.confirm));
    mobile_->ChangeValue(Wx(form_.mobile));
    // The stored code stands even if it differs from the selected country's: SetSelection raises
    // no wxEVT_CHOICE, so the handler that writes a country's code does not run during a load.
    code_->ChangeValue(Wx(form_.diallingCode));
    // Must follow both the mobile number and the code, since it reads the two controls and not
    // form_.
    RefreshFormatted();

    // With a fixed host there is no server to choose, so the whole row is hidden. GetForm tests
    // that visibility and then leaves form.server empty.
    const bool fixed = CConfigGeneralLogic::HasFixedHost();
    server_->Show(!fixed);
    serverLabel_->Show(!fixed);
    host_->Show(!fixed);
    if (!fixed) {
        // The server names are added on the first load only; a later load would otherwise list
        // them twice.
        if (server_->IsEmpty())
            for (const std::string& item : CConfigGeneralLogic::ServerItems()) server_->Append(Wx(item));
        // The first entry is the starting choice. A stored server replaces it only on an exact,
        // case-sensitive match, so a name no longer in the list falls back to the first entry.
        server_->SetSelection(0);
        if (!form_.server.empty()) {
            const int found = server_->FindString(Wx(form_.server), true);
            if (found != wxNOT_FOUND) server_->SetSelection(found);
        }
        RefreshHost();
    }
    // Showing and hiding controls does not move the others; the sizer has to run again to close or
    // open the gap.
    Layout();
}

// Works from the text in the controls, so the formatted number follows typing before anything is
// checked or saved.
void CConfigGeneralDlg::RefreshFormatted() {
    formatted_->ChangeValue(
        Wx(CConfigGeneralLogic::FormattedNumber(Utf8(code_->GetValue()), Utf8(mobile_->GetValue()))));
}

// Does nothing for a fixed host or while no server is selected; the label then keeps its last
// text. The code box is passed on as well, because the host shown can depend on the dialling code.
void CConfigGeneralDlg::RefreshHost() {
    if (CConfigGeneralLogic::HasFixedHost()) return;
    const std::string server =
        server_->GetSelection() == wxNOT_FOUND ? std::string() : Utf8(server_->GetStringSelection());
    if (server.empty()) return;
    const std::string display = CConfigGeneralLogic::HostDisplay(server, Utf8(code_->GetValue()));
    // The automatic choice keeps its line even when there is no text for it; a named server with
    // no text hides the line.
    host_->Show(server == account_page::kAutomaticServer || !display.empty());
    host_->SetLabel(Wx(display));
}

// A snapshot of the controls with no checks of its own. countryIndex is the raw list position,
// wxNOT_FOUND for none, and is left for Validate to judge.
CConfigGeneralLogic::Form CConfigGeneralDlg::GetForm() const {
    CConfigGeneralLogic::Form form;
    form.username = Utf8(username_->GetValue());
    form.password = Utf8(password_->GetValue());
    form.confirm = Utf8(confirm_->GetValue());
    form.countryIndex = country_->GetSelection();
    form.countryText =
        form.countryIndex == wxNOT_FOUND ? std::string() : Utf8(country_->GetStringSelection());
    form.diallingCode = Utf8(code_->GetValue());
    form.mobile = Utf8(mobile_->GetValue());
    // IsShown reports the control's own flag, not whether it is on screen. The server is therefore
    // still read when another page is in front as OK is pressed; IsShownOnScreen would lose it.
    if (server_->IsShown() && server_->GetSelection() != wxNOT_FOUND)
        form.server = Utf8(server_->GetStringSelection());
    return form;
}

// form_ is replaced whether or not the check passes. CommitSettings stores this copy and does not
// look at the controls again, so what was checked is exactly what is stored.
bool CConfigGeneralDlg::ValidateSettings() {
    form_ = GetForm();
    return Accept(CConfigGeneralLogic::Validate(form_));
}

void CConfigGeneralDlg::CommitSettings() {
    CConfigGeneralLogic::Commit(form_, dialog_.Host());
}

// --- Network ----------------------------------------------------------------------

CConfigNetworkDlg::CConfigNetworkDlg(wxWindow* parent, CConfigMainDlg& dialog)
    : CConfigPagePanel(parent, network_page::IDD), dialog_(dialog) {
    using namespace network_page;
    access_ = new wxChoice(this, IDC_ACCESS, wxDefaultPosition, wxSize(300, -1));
    Fill(access_, CConfigNetworkLogic::AccessItems());
    address_ = Edit(this, IDC_PROXY_ADDRESS);
    // Five characters are enough for the highest TCP port, 65535.
    proxyPort_ = Edit(this, IDC_PROXY_PORT, 0, 5);
    prompt_ = new wxCheckBox(this, IDC_PROMPT, "Prompt for Proxy Username and Password");
    user_ = Edit(this, IDC_PROXY_USER);
    password_ = Edit(this, IDC_PROXY_PASSWORD, wxTE_PASSWORD);
    keepAlive_ = new wxCheckBox(this, IDC_KEEP_ALIVE, "Keep Connection Alive");
    port_ = new wxChoice(this, IDC_PORT, wxDefaultPosition, wxSize(220, -1));
    Fill(port_, CConfigNetworkLogic::PortItems());
    auto* test = new wxButton(this, IDC_TEST, "Test Connection");

    auto* grid = Grid();
    AddRow(grid, this, "Connection Type:", access_);
    AddRow(grid, this, "Proxy Address:", address_);
    AddRow(grid, this, "Port:", proxyPort_);
    grid->AddSpacer(0);
    grid->Add(prompt_);
    AddRow(grid, this, "Username:", user_);
    AddRow(grid, this, "Password:", password_);
    grid->AddSpacer(0);
    grid->Add(keepAlive_);
    AddRow(grid, this, "SMS Port:", port_);
    // Disabling the list does not clear it: LoadSettings still selects a stored port that is
    // listed and GetForm still reads it, so OK hands the same value back.
    if (const std::string address = ServiceUrlOverrideText(); !address.empty()) {
        // A service address of its own carries the port the program uses: no port is
        // chosen, and the address is shown as on the account page.
        port_->Disable();
        grid->AddSpacer(0);
        grid->Add(new wxStaticText(this, wxID_ANY, Wx(address)));
    }
    grid->AddSpacer(0);
    grid->Add(test);
    SetBoxSizer(this, grid);

    access_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ApplyEnabling(); });
    prompt_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyEnabling(); });
    port_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnPortChosen(); });
    // Tests the values now in the controls, neither validated nor stored, so a connection can be
    // tried before OK. Because GetForm is used, form_ is not touched.
    test->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CDlgTestCommsPath diagnostics(this);
        diagnostics.SetSettings(CConfigNetworkLogic::TestSettings(GetForm()));
        diagnostics.ShowModal();
    });
}

// An access type or port that is not in its list leaves that list unselected. GetForm then gives
// -1 for the access type and kDefaultPortsData for the port.
void CConfigNetworkDlg::LoadSettings() {
    form_ = CConfigNetworkLogic::Load();
    access_->SetSelection(FindByData(access_, form_.accessType));
    address_->ChangeValue(Wx(form_.proxyAddress));
    proxyPort_->ChangeValue(Wx(form_.proxyPort));
    user_->ChangeValue(Wx(form_.proxyUser));
    password_->ChangeValue(Wx(form_.proxyPassword));
    prompt_->SetValue(form_.prompt);
    keepAlive_->SetValue(form_.keepAlive);
    port_->SetSelection(FindByData(port_, form_.port));
    // Setting a choice or check box from code raises no event, so the enabling is worked out here,
    // after both controls it reads have been filled.
    ApplyEnabling();
}

// The logic decides from the access type, -1 for none, and the prompt box which proxy fields
// apply. Disabled fields keep their text and GetForm still reads them, so switching the type away
// and back loses nothing typed.
void CConfigNetworkDlg::ApplyEnabling() {
    const auto on =
        CConfigNetworkLogic::Enable(static_cast<int>(SelectedData(access_, -1)), prompt_->GetValue());
    address_->Enable(on.address);
    proxyPort_->Enable(on.port);
    prompt_->Enable(on.prompt);
    user_->Enable(on.user);
    password_->Enable(on.password);
}

// The warning is advice only; the chosen port stays selected. The 443 applies when nothing is
// selected and serves just this lookup, while GetForm has its own fallback.
void CConfigNetworkDlg::OnPortChosen() {
    const std::string warning = CConfigNetworkLogic::PortWarning(static_cast<int>(SelectedData(port_, 443)));
    if (!warning.empty()) MessageBoxes().Show(warning, BoxIcon::Warning);
}

CConfigNetworkLogic::Form CConfigNetworkDlg::GetForm() const {
    CConfigNetworkLogic::Form form;
    form.accessType = static_cast<int>(SelectedData(access_, -1));
    form.proxyAddress = Utf8(address_->GetValue());
    form.proxyPort = Utf8(proxyPort_->GetValue());
    form.proxyUser = Utf8(user_->GetValue());
    form.proxyPassword = Utf8(password_->GetValue());
    form.prompt = prompt_->GetValue();
    form.keepAlive = keepAlive_->GetValue();
    form.port = static_cast<int>(SelectedData(port_, network_page::kDefaultPortsData));
    return form;
}

bool CConfigNetworkDlg::ValidateSettings() {
    form_ = GetForm();
    return Accept(CConfigNetworkLogic::Validate(form_));
}

void CConfigNetworkDlg::CommitSettings() {
    CConfigNetworkLogic::Commit(form_, dialog_.Host());
}

// --- Long Messages ------------------------------------------------------------------

CConfigConcatDlg::CConfigConcatDlg(wxWindow* parent) : CConfigPagePanel(parent, concat_page::IDD) {
    using namespace concat_page;
    enable_ = new wxCheckBox(this, IDC_ENABLE, "Enable Long Messages.");
    parts_ = new wxChoice(this, IDC_PARTS);
    // The form carries the position and not the number: position 0 means 2 parts and position 4
    // means 6. An entry put in front of "2" would shift the meaning of every partsIndex.
    for (const char* n : {"2", "3", "4", "5", "6"}) parts_->Append(n);
    ackCost_ = new wxCheckBox(this, IDC_ACK_COST,
                              "I am aware that each SMS part will be charged at additional cost");
    ackTest_ = new wxCheckBox(this, IDC_ACK_TEST,
                              "I am aware that that I need to test before sending bulk messages");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(enable_, 0, wxBOTTOM, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Maximum Message Parts:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
             6);
    row->Add(parts_);
    sizer->Add(row, 0, wxBOTTOM, 8);
    sizer->Add(ackCost_, 0, wxBOTTOM, 4);
    sizer->Add(ackTest_);
    SetBoxSizer(this, sizer);
    enable_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyEnabling(); });
}

void CConfigConcatDlg::LoadSettings() {
    form_ = CConfigConcatLogic::Load();
    enable_->SetValue(form_.enabled);
    ackCost_->SetValue(form_.ackCost);
    ackTest_->SetValue(form_.ackTest);
    parts_->SetSelection(form_.partsIndex);
    ApplyEnabling();
}

// Turning long messages off greys the other controls but keeps their state, so Form still reports
// the ticks and the number of parts.
void CConfigConcatDlg::ApplyEnabling() {
    const bool on = enable_->GetValue();
    ackCost_->Enable(on);
    ackTest_->Enable(on);
    parts_->Enable(on);
}

CConfigConcatLogic::Form CConfigConcatDlg::Form() const {
    CConfigConcatLogic::Form form;
    form.enabled = enable_->GetValue();
    form.ackCost = ackCost_->GetValue();
    form.ackTest = ackTest_->GetValue();
    // No selection is -1, which becomes 0 here, the entry "2", so the index handed to the logic is
    // never negative.
    form.partsIndex = std::max(0, parts_->GetSelection());
    return form;
}

bool CConfigConcatDlg::ValidateSettings() {
    form_ = Form();
    return Accept(CConfigConcatLogic::Validate(form_));
}

void CConfigConcatDlg::CommitSettings() {
    CConfigConcatLogic::Commit(form_);
}

// --- Preferences --------------------------------------------------------------------

CConfigOptionsDlg::CConfigOptionsDlg(wxWindow* parent) : CConfigPagePanel(parent, options_page::IDD) {
    using namespace options_page;
    remember_ = new wxCheckBox(this, IDC_REMEMBER, "Remember Password");
    disable_ = new wxCheckBox(this, IDC_DISABLE_NOTIFY, "Disable Inbox 'new message' notifications");
    warn_ = new wxCheckBox(this, IDC_WARN, "Warn me when my SMS credit level drops below");
    level_ = Edit(this, IDC_LEVEL, 0, 6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(remember_, 0, wxBOTTOM, 6);
    sizer->Add(disable_, 0, wxBOTTOM, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(warn_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(level_);
    sizer->Add(row);
    SetBoxSizer(this, sizer);
    // Only the enabling changes. The level keeps its text when the warning is turned off, and Form
    // still reads it.
    warn_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { level_->Enable(warn_->GetValue()); });
}

void CConfigOptionsDlg::LoadSettings() {
    form_ = CConfigOptionsLogic::Load();
    remember_->SetValue(form_.remember);
    disable_->SetValue(form_.disableNotify);
    warn_->SetValue(form_.warn);
    level_->ChangeValue(Wx(form_.level));
    // The same rule as the check box handler, repeated because SetValue does not trigger that
    // handler.
    level_->Enable(form_.warn);
}

CConfigOptionsLogic::Form CConfigOptionsDlg::Form() const {
    CConfigOptionsLogic::Form form;
    form.remember = remember_->GetValue();
    form.disableNotify = disable_->GetValue();
    form.warn = warn_->GetValue();
    // Passed on as typed, so that Validate can judge the text itself and not a number already
    // converted from it.
    form.level = Utf8(level_->GetValue());
    return form;
}

bool CConfigOptionsDlg::ValidateSettings() {
    form_ = Form();
    return Accept(CConfigOptionsLogic::Validate(form_));
}

void CConfigOptionsDlg::CommitSettings() {
    CConfigOptionsLogic::Commit(form_);
}

// --- Incoming Messages --------------------------------------------------------------

CConfigInboxDlg::CConfigInboxDlg(wxWindow* parent) : CConfigPagePanel(parent, inbox_page::IDD) {
    using namespace inbox_page;
    disable_ = new wxCheckBox(this, IDC_DISABLE_POPUP, "Disable Inbox 'new message' pop-up notifications");
    play_ = new wxCheckBox(this, IDC_PLAY, "Play a sound on the arrival of an Incoming Message");
    playConversation_ = new wxCheckBox(this, IDC_PLAY_CONVERSATION,
                                       "Play a sound on the arrival of a Conversation View message");
    sound_ = Edit(this, IDC_SOUND);
    browse_ = new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxSize(32, -1));
    test_ = new wxButton(this, IDC_TEST, "Test Sound");
    default_ = new wxButton(this, IDC_DEFAULT, "Use Default");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(disable_, 0, wxBOTTOM, 6);
    sizer->Add(play_, 0, wxBOTTOM, 6);
    sizer->Add(playConversation_, 0, wxBOTTOM, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(sound_, 1, wxRIGHT, 4);
    row->Add(browse_);
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(test_, 0, wxRIGHT, 6);
    buttons->Add(default_);
    sizer->Add(buttons);
    SetBoxSizer(this, sizer);
    // Both sound boxes lead to the same refresh, because the file controls serve both kinds of
    // sound and depend on the two together.
    play_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyEnabling(); });
    playConversation_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyEnabling(); });
    browse_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
    test_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TestSound(); });
    default_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UseDefault(); });
}

void CConfigInboxDlg::LoadSettings() {
    form_ = CConfigInboxLogic::Load();
    disable_->SetValue(form_.disablePopup);
    play_->SetValue(form_.play);
    playConversation_->SetValue(form_.playConversation);
    sound_->ChangeValue(Wx(form_.sound));
    ApplyEnabling();
}

// Asks the logic with a form read from the controls, not with form_, so it reflects ticks made
// since the load. LoadSettings must therefore call it last.
void CConfigInboxDlg::ApplyEnabling() {
    const bool on = CConfigInboxLogic::SoundControlsEnabled(Form());
    sound_->Enable(on);
    browse_->Enable(on);
    test_->Enable(on);
    default_->Enable(on);
}

// The starting folder comes from the stored setting, not from text typed since. Cancelling leaves
// the box alone, and a chosen file is only put in the box; it is stored when the page is
// committed.
void CConfigInboxDlg::Browse() {
    const std::string stored = GetSettingsFile().GetValue(settings_keys::kSoundFileNotify);
    wxFileDialog chooser(this, "Choose a sound", Wx(CConfigInboxLogic::BrowseFolder(stored)), "",
                         inbox_page::kSoundFilter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK) sound_->ChangeValue(chooser.GetPath());
}

// Plays what the box holds now, so a sound can be heard before it is saved. SoundToPlay turns the
// box's text into the path to play.
void CConfigInboxDlg::TestSound() {
    PlayNotifySoundFile(CConfigInboxLogic::SoundToPlay(Utf8(sound_->GetValue())));
}

// When the logic sees no need to ask, the box is left as it is. Otherwise only a Yes replaces the
// text, and the settings stay unchanged until commit.
void CConfigInboxDlg::UseDefault() {
    if (!CConfigInboxLogic::AsksBeforeDefault(Utf8(sound_->GetValue()))) return;
    if (MessageBoxes().AskYesNo(inbox_page::kUseDefaultQuestion, true) == BoxAnswer::Yes)
        sound_->ChangeValue(inbox_page::kDefaultSoundText);
}

CConfigInboxLogic::Form CConfigInboxDlg::Form() const {
    CConfigInboxLogic::Form form;
    form.disablePopup = disable_->GetValue();
    form.play = play_->GetValue();
    form.playConversation = playConversation_->GetValue();
    form.sound = Utf8(sound_->GetValue());
    return form;
}

bool CConfigInboxDlg::ValidateSettings() {
    form_ = Form();
    return Accept(CConfigInboxLogic::Validate(form_));
}

void CConfigInboxDlg::CommitSettings() {
    CConfigInboxLogic::Commit(form_);
}

// --- Signatures ---------------------------------------------------------------------

CConfigSignatureDlg::CConfigSignatureDlg(wxWindow* parent) : CConfigPagePanel(parent, signature_page::IDD) {
    using namespace signature_page;
    useStd_ = new wxCheckBox(this, IDC_USE_STD, "Sign standard messages with this signature.");
    std_ = Edit(this, IDC_STD, 0, kMaxChars);
    stdCount_ = new wxStaticText(this, IDC_STD_COUNT, "0");
    usePrs_ = new wxCheckBox(this, IDC_USE_PRS, "Sign personalized messages with this signature.");
    prs_ = Edit(this, IDC_PRS, 0, kMaxChars);
    prsCount_ = new wxStaticText(this, IDC_PRS_COUNT, "0");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Lays out and binds both signature rows in one pass. The handlers capture only `this`, as the
    // loop's variables are gone by the time an event arrives. A further row would also have to be
    // added to RefreshCounts.
    for (auto [box, edit, count] :
         {std::tuple{useStd_, std_, stdCount_}, std::tuple{usePrs_, prs_, prsCount_}}) {
        sizer->Add(box, 0, wxBOTTOM, 4);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(edit, 1, wxRIGHT, 6);
        row->Add(count, 0, wxALIGN_CENTER_VERTICAL);
        sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 10);
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { RefreshCounts(); });
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RefreshCounts(); });
    }
    SetBoxSizer(this, sizer);
}

void CConfigSignatureDlg::LoadSettings() {
    form_ = CConfigSignatureLogic::Load();
    useStd_->SetValue(form_.useStd);
    usePrs_->SetValue(form_.usePrs);
    std_->ChangeValue(Wx(form_.std));
    prs_->ChangeValue(Wx(form_.prs));
    RefreshCounts();
}

// Brings both rows up to date whichever one changed, which lets all four controls share it. It
// sets the enabling as well as the counters, and a disabled signature is still counted.
void CConfigSignatureDlg::RefreshCounts() {
    std_->Enable(useStd_->GetValue());
    prs_->Enable(usePrs_->GetValue());
    stdCount_->SetLabel(Wx(CConfigSignatureLogic::CountText(Utf8(std_->GetValue()))));
    prsCount_->SetLabel(Wx(CConfigSignatureLogic::CountText(Utf8(prs_->GetValue()))));
}

CConfigSignatureLogic::Form CConfigSignatureDlg::Form() const {
    CConfigSignatureLogic::Form form;
    form.useStd = useStd_->GetValue();
    form.usePrs = usePrs_->GetValue();
    form.std = Utf8(std_->GetValue());
    form.prs = Utf8(prs_->GetValue());
    return form;
}

bool CConfigSignatureDlg::ValidateSettings() {
    form_ = Form();
    return Accept(CConfigSignatureLogic::Validate(form_));
}

void CConfigSignatureDlg::CommitSettings() {
    CConfigSignatureLogic::Commit(form_);
}

// --- Custom Fields ------------------------------------------------------------------

CConfigUserdefDlg::CConfigUserdefDlg(wxWindow* parent) : CConfigPagePanel(parent, userdef_page::IDD) {
    auto* grid = Grid();
    // Five is also the count in LoadSettings and ValidateSettings; the three loops and the arrays
    // they index must change together. Indexes run from 0 to 4 and labels from 1 to 5, so i = 0 is
    // labelled "Custom Field 1:".
    for (int i = 0; i < 5; ++i) {
        fields_[i] = Edit(this, userdef_page::kFieldIds[i]);
        const std::string label = "Custom Field " + std::to_string(i + 1) + ":";
        grid->Add(new wxStaticText(this, wxID_ANY, Wx(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(fields_[i], 1, wxEXPAND);
    }
    SetBoxSizer(this, grid);
}

void CConfigUserdefDlg::LoadSettings() {
    form_ = CConfigUserdefLogic::Load();
    for (int i = 0; i < 5; ++i) fields_[i]->ChangeValue(Wx(form_[static_cast<std::size_t>(i)]));
}

// Any text is accepted, so this never refuses. The call is still needed, because CommitSettings
// stores form_ and this is where the controls reach it.
bool CConfigUserdefDlg::ValidateSettings() {
    for (int i = 0; i < 5; ++i) form_[static_cast<std::size_t>(i)] = Utf8(fields_[i]->GetValue());
    return true;
}

void CConfigUserdefDlg::CommitSettings() {
    CConfigUserdefLogic::Commit(form_);
}

// --- Sender ID's --------------------------------------------------------------------

CConfigSenderIDDlg::CConfigSenderIDDlg(wxWindow* parent, CConfigMainDlg& dialog)
    : CConfigPagePanel(parent, senderid_page::IDD), dialog_(dialog) {
    using namespace senderid_page;
    // An editable drop-down: the user can type a sender ID that is not in the list, so the page
    // reads the text and not the selected position.
    combo_ =
        new wxComboBox(this, IDC_DEFAULT, "", wxDefaultPosition, wxSize(220, -1), 0, nullptr, wxCB_DROPDOWN);
    request_ = new wxButton(this, IDC_REQUEST, "Request New Sender ID");
    retrieve_ = new wxButton(this, IDC_RETRIEVE, "Retrieve Sender ID's from Server");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Select default Sender ID:"), 0, wxBOTTOM, 4);
    sizer->Add(combo_, 0, wxEXPAND | wxBOTTOM, 10);
    sizer->Add(request_, 0, wxBOTTOM, 6);
    sizer->Add(retrieve_);
    SetBoxSizer(this, sizer);
    // Made after the controls because the logic is given this page as its view and works through
    // them. The sender ID manager passed along may be null, a case FillSenderCombo provides for.
    logic_ = std::make_unique<CConfigSenderIdLogic>(static_cast<ISenderIdPageView&>(*this),
                                                    dialog.Host().GetSenderIds());
    request_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { dialog_.Host().RequestNewSenderId(); });
    retrieve_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { logic_->Retrieve(); });
}

// Only the first call opens the logic; later ones leave the list and anything typed as they are.
// The flag is set before Open, so a nested call would return at once.
void CConfigSenderIDDlg::LoadSettings() {
    if (loaded_) return;
    loaded_ = true;
    logic_->Open();
}

void CConfigSenderIDDlg::FillSenderCombo() {
    CSenderIDManager* manager = dialog_.Host().GetSenderIds();
    // Without a manager the list gets just the replyable-number entry, and the stored default is
    // put in as text, which an editable combo accepts even when it is not listed. With one, the
    // manager fills the list through this page.
    if (manager == nullptr) {
        combo_->Clear();
        combo_->Append(kReplyableNumberEntry);
        combo_->SetValue(Wx(GetSettingsFile().GetValue(settings_keys::kDefaultSenderId)));
        return;
    }
    manager->FillSenderCombo(*this, nullptr);
}

// Locks the dialog's buttons and tree along with the page, so the dialog cannot be closed while a
// retrieval runs. A call with true must be followed by one with false, or the dialog stays locked
// with the message still up.
void CConfigSenderIDDlg::SetBusy(bool busy) {
    dialog_.EnableButtons(!busy);
    combo_->Enable(!busy);
    request_->Enable(!busy);
    retrieve_->Enable(!busy);
    if (busy)
        dialog_.Host().ShowStaticMessage(senderid_page::kRetrievingText);
    else
        dialog_.Host().CloseStaticMessage();
}

int CConfigSenderIDDlg::GetCount() const {
    return static_cast<int>(combo_->GetCount());
}

std::string CConfigSenderIDDlg::GetText() const {
    return Utf8(combo_->GetValue());
}

void CConfigSenderIDDlg::ResetContent() {
    combo_->Clear();
}

// Returns the position the new entry received, which is the kind of index SetCurSel takes.
int CConfigSenderIDDlg::AddString(const std::string& text) {
    return combo_->Append(Wx(text));
}

void CConfigSenderIDDlg::SetCurSel(int index) {
    combo_->SetSelection(index);
}

// The text is kept before the logic is asked, so CommitSettings has the current choice. The answer
// is MayClose's alone; no ConfigRefusal is passed to Accept here.
bool CConfigSenderIDDlg::ValidateSettings() {
    chosen_ = Utf8(combo_->GetValue());
    return logic_->MayClose();
}

void CConfigSenderIDDlg::CommitSettings() {
    CConfigSenderIdLogic::Commit(chosen_);
}

// --- Startup Options ----------------------------------------------------------------

CConfigStartupOptionsDlg::CConfigStartupOptionsDlg(wxWindow* parent, CConfigMainDlg& dialog)
    : CConfigPagePanel(parent, startup_page::IDD) {
    using namespace startup_page;
    startWithComputer_ =
        new wxCheckBox(this, IDC_START_WITH_COMPUTER, "Start Missivant when computer starts up");
    autoSignon_ = new wxCheckBox(this, IDC_AUTO_SIGNON, "Automatically sign into this account:");
    // The list sorts itself, so an entry's position need not match the order of adding. Entries
    // are identified by their client data.
    profile_ = new wxChoice(this, IDC_PROFILE, wxDefaultPosition, wxSize(200, -1), 0, nullptr, wxCB_SORT);
    autoCompact_ = new wxCheckBox(this, IDC_AUTO_COMPACT, "Auto compact folders");
    minimize_ = new wxCheckBox(this, IDC_MINIMIZE, "Minimize to the system tray");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(startWithComputer_, 0, wxBOTTOM, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(autoSignon_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(profile_);
    sizer->Add(row, 0, wxBOTTOM, 6);
    sizer->Add(autoCompact_, 0, wxBOTTOM, 6);
    sizer->Add(minimize_);
    SetBoxSizer(this, sizer);
    autoSignon_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { profile_->Enable(autoSignon_->GetValue()); });
    // Comes last because it calls back into this page's list methods, which need profile_ to
    // exist. The dialog is needed only for this call and is not kept.
    CConfigStartupLogic::FillProfiles(dialog.Host().GetProfiles(), *this);
}

// Does not touch the account list or its selection, which were set up in the constructor, so a
// reload keeps the chosen account.
void CConfigStartupOptionsDlg::LoadSettings() {
    form_ = CConfigStartupLogic::Load();
    startWithComputer_->SetValue(form_.startWithComputer);
    autoSignon_->SetValue(form_.autoSignon);
    autoCompact_->SetValue(form_.autoCompact);
    minimize_->SetValue(form_.minimize);
    profile_->Enable(form_.autoSignon);
}

void CConfigStartupOptionsDlg::Clear() {
    profile_->Clear();
}

// In a sorted list this is the place where the entry landed, not the end, so callers must use the
// returned position.
int CConfigStartupOptionsDlg::Append(const std::string& text, int data) {
    return profile_->Append(Wx(text), AsClientData(data));
}

int CConfigStartupOptionsDlg::GetCount() const {
    return static_cast<int>(profile_->GetCount());
}

std::string CConfigStartupOptionsDlg::GetText(int position) const {
    return Utf8(profile_->GetString(static_cast<unsigned int>(position)));
}

// `position` has to lie between 0 and GetCount() - 1. The number comes back as Append stored it.
int CConfigStartupOptionsDlg::GetData(int position) const {
    return static_cast<int>(FromClientData(profile_->GetClientData(static_cast<unsigned int>(position))));
}

void CConfigStartupOptionsDlg::Select(int position) {
    profile_->SetSelection(position);
}

CConfigStartupLogic::Form CConfigStartupOptionsDlg::Form() const {
    CConfigStartupLogic::Form form;
    form.startWithComputer = startWithComputer_->GetValue();
    form.autoSignon = autoSignon_->GetValue();
    form.autoCompact = autoCompact_->GetValue();
    form.minimize = minimize_->GetValue();
    // The position may be wxNOT_FOUND; ChosenAccount gets the list as well, to turn a position
    // into an account. It is read even while automatic sign-on is off.
    form.defaultAccount = CConfigStartupLogic::ChosenAccount(*this, profile_->GetSelection());
    return form;
}

// Reads the controls at this moment, not a snapshot from validation, so the page must still have
// its controls when it is committed.
void CConfigStartupOptionsDlg::CommitSettings() {
    CConfigStartupLogic::Commit(Form());
}

}  // namespace missivant
