/*
 * Signs a user on, either with a stored profile picked from a list or with a user name typed into
 * a new-profile form. OnLogIn collects the form, lets CSignOnLogic check it and start the sign-on,
 * and a 50 ms timer calls PollCheck until the logic reports an end state. Success stores the
 * sign-on or creates the profile, and Finish then ends the dialog with selectedProfile_ set. The
 * dialog is also the IProfileCombo that CProfileManager fills. newForm_ decides throughout which
 * of the two name controls counts.
 */
#include "account/ui/DlgSignOn.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <cstdint>

#include "account/ProfileFolders.h"
#include "account/ui/ConfigMainDlg.h"
#include "gateway/ui/ResourceBitmap.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

std::string Text(const wxTextCtrl* control) {
    return control->GetValue().utf8_string();
}

}  // namespace

// Builds the controls, binds the events, and only then fills the list, because FillProfiles and
// OnProfileChanged work on the finished controls. An empty `connection` falls back to
// MakeInternetSettings; `check` is handed on to the logic, which this dialog owns. profiles is
// kept by reference and must outlive the dialog.
CDlgSignOn::CDlgSignOn(wxWindow* parent, CProfileManager& profiles, CSignOnLogic::CheckFunction check,
                       std::function<CInternetSettings()> connection)
    : wxDialog(parent, IDD, wxString::FromUTF8(ProductTitle()), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP),
      profiles_(profiles),
      connection_(connection ? std::move(connection)
                             : std::function<CInternetSettings()>(MakeInternetSettings)),
      logic_(std::make_unique<CSignOnLogic>(std::move(check))),
      pollTimer_(this) {
    CResourceLibrary& resources = GetResourceLibrary();
    auto* logo = new wxStaticBitmap(this, IDC_LOGO, ResourceBitmap(resources.GetLogoBitmap()));
    auto* banner = new wxStaticBitmap(this, IDC_BANNER, ResourceBitmap(resources.GetNarrowBannerBitmap()));
    group_ =
        new wxStaticBox(this, IDC_GROUP,
                        wxString::FromUTF8("Please enter your " + resources.LoadString(res::IDS_BRAND_NAME) +
                                           " username and password"));
    profile_ = new wxChoice(group_, IDC_PROFILE, wxDefaultPosition, wxSize(220, -1), 0, nullptr, wxCB_SORT);
    userName_ = new wxTextCtrl(group_, IDC_USER_NAME, "", wxDefaultPosition, wxSize(220, -1));
    password_ = new wxTextCtrl(group_, IDC_PASSWORD, "", wxDefaultPosition, wxSize(220, -1), wxTE_PASSWORD);
    remember_ = new wxCheckBox(group_, IDC_REMEMBER, "Remember password");
    status_ = new wxStaticText(this, IDC_STATUS, "");
    logIn_ = new wxButton(this, IDC_LOG_IN, "Log In");
    new_ = new wxButton(this, IDC_NEW, "New...");
    auto* options = new wxButton(this, IDC_OPTIONS, "Options...");
    auto* cancel = new wxButton(this, IDC_CANCEL, "Cancel");
    logIn_->SetDefault();
    SetAffirmativeId(wxID_NONE);  // "Log In" runs the check first
    // Escape acts as a click on Cancel, so during a check it gives up the check and doesn't close
    // the dialog.
    SetEscapeId(IDC_CANCEL);

    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->Add(new wxStaticText(group_, wxID_ANY, "Username:"), 0, wxALIGN_CENTER_VERTICAL);
    // The list and the text box share one grid cell. One of them is hidden at a time, and a sizer
    // gives no room to a hidden window.
    auto* names = new wxBoxSizer(wxVERTICAL);
    names->Add(profile_, 0, wxEXPAND);
    names->Add(userName_, 0, wxEXPAND);
    grid->Add(names, 1, wxEXPAND);
    grid->Add(new wxStaticText(group_, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(password_, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(remember_);
    grid->AddGrowableCol(1);
    auto* box = new wxStaticBoxSizer(group_, wxVERTICAL);
    box->Add(grid, 1, wxEXPAND | wxALL, 8);
    // The group's text is its title: the box is at least as wide as the text.
    box->SetMinSize(wxSize(group_->GetTextExtent(group_->GetLabel()).x + 48, -1));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new_, 0, wxRIGHT, 4);
    buttons->Add(options, 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(logIn_, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(logo, 0, wxALL, 8);
    top->Add(banner, 1, wxEXPAND | wxALL, 8);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(status_, 0, wxEXPAND | wxALL, 8);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);

    profile_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnProfileChanged(); });
    logIn_->Bind(wxEVT_BUTTON, &CDlgSignOn::OnLogIn, this);
    new_->Bind(wxEVT_BUTTON, &CDlgSignOn::OnNew, this);
    options->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowStartupOptions(); });
    cancel->Bind(wxEVT_BUTTON, &CDlgSignOn::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgSignOn::OnClose, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollCheck(); });
    // Enter signs on from the user list too (the list would only drop down).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
            FindFocus() == profile_ && logIn_->IsEnabled()) {
            // Sends a real button event to Log In, so Enter takes the same path as a click.
            // Returning without Skip keeps the key from the list.
            wxCommandEvent click(wxEVT_BUTTON, IDC_LOG_IN);
            click.SetEventObject(logIn_);
            logIn_->GetEventHandler()->ProcessEvent(click);
            return;
        }
        event.Skip();
    });
    // GTK's combo box takes Return on its own button (it drops the list down) before the
    // hook above sees it: the key is caught on that button first.
    struct Hook {
        static gboolean OnKey(GtkWidget*, GdkEventKey* key, gpointer data) {
            auto* self = static_cast<CDlgSignOn*>(data);
            // The mask leaves out lock keys, so Enter on the number pad still counts with Num Lock
            // on, while Ctrl+Enter or Shift+Enter doesn't. FALSE passes the key on to GTK; TRUE
            // ends its handling here.
            if ((key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter) ||
                (key->state & gtk_accelerator_get_default_mod_mask()) != 0 || !self->logIn_->IsEnabled())
                return FALSE;
            wxCommandEvent click(wxEVT_BUTTON, IDC_LOG_IN);
            click.SetEventObject(self->logIn_);
            self->logIn_->GetEventHandler()->ProcessEvent(click);
            return TRUE;
        }
        // Connects the widget and, by calling itself, everything inside it. gtk_container_forall
        // also visits a container's internal children, which gtk_container_foreach skips; the
        // combo box's own button is one of those.
        static void Connect(GtkWidget* widget, gpointer data) {
            g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKey), data);
            if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), Connect, data);
        }
    };
    Hook::Connect(profile_->GetHandle(), this);

    userName_->Hide();
    FillProfiles();
    // With no profile to choose from, the dialog opens straight in the new-profile form.
    if (profiles_.GetProfileCount() == 0)
        ShowNewProfileForm();
    else
        OnProfileChanged();  // the profile chosen at the start offers its remembered password
    FitAndCentre(this);
}

// The timer is stopped first, as PollCheck would otherwise use logic_ after it is gone.
CDlgSignOn::~CDlgSignOn() {
    pollTimer_.Stop();
    logic_.reset();  // gives up a running check and joins its worker
}

void CDlgSignOn::ShowStartupOptions() {
    // The start-up options only: the profiles of this dialog fill the default-profile choice.
    class ProfilesHost final : public IConfigHost {
    public:
        // Keeps a reference to the caller's manager. The host is declared before the settings
        // dialog, so it is destroyed after it and stays valid as long as that dialog can ask for
        // it.
        explicit ProfilesHost(CProfileManager& profiles) : profiles_(profiles) {}
        CProfileManager* GetProfiles() override { return &profiles_; }

    private:
        CProfileManager& profiles_;
    } host(profiles_);
    wxBusyCursor wait;
    CConfigMainDlg dialog(this, &host);
    // Must be set before ShowModal, which doesn't return until the settings dialog has closed.
    dialog.showStartupOptionsOnly = true;
    dialog.ShowModal();
}

// --- IProfileCombo ---------------------------------------------------------------

void CDlgSignOn::Clear() {
    profile_->Clear();
}

// Stores the number itself in the item's client data pointer; it points to nothing and must never
// be dereferenced. GetData reverses the cast, so -1 comes back as -1. The list is sorted, so the
// returned position need not be the last one.
int CDlgSignOn::Append(const std::string& text, int data) {
    return profile_->Append(wxString::FromUTF8(text),
                            reinterpret_cast<void*>(static_cast<std::intptr_t>(data)));
}

int CDlgSignOn::GetCount() const {
    return static_cast<int>(profile_->GetCount());
}

std::string CDlgSignOn::GetText(int position) const {
    return profile_->GetString(static_cast<unsigned>(position)).utf8_string();
}

int CDlgSignOn::GetData(int position) const {
    return static_cast<int>(
        reinterpret_cast<std::intptr_t>(profile_->GetClientData(static_cast<unsigned>(position))));
}

void CDlgSignOn::Select(int position) {
    profile_->SetSelection(position);
}

// --- Form --------------------------------------------------------------------------

void CDlgSignOn::FillProfiles() {
    profiles_.FillProfileCombo(*this, true, "");
}

// Looks for the item by its data, since sorting makes positions differ from profile indices:
// profile 2 may well sit at position 0. Selecting from code sends no choice event, so
// OnProfileChanged is called by hand. A negative or unknown index is stored but leaves the list as
// it was.
void CDlgSignOn::SetSelectedProfile(int index) {
    selectedProfile_ = index;
    for (int p = 0; p < GetCount(); ++p) {
        if (GetData(p) == index && index >= 0) {
            Select(p);
            OnProfileChanged();
            return;
        }
    }
}

// Swaps the list for the text box and hides New. This is a one-way switch: nothing below sets
// newForm_ back, so after it OnProfileChanged does nothing and OnLogIn reads the typed name.
void CDlgSignOn::ShowNewProfileForm(const std::string& name) {
    newForm_ = true;
    profile_->Hide();
    userName_->Show();
    userName_->SetValue(wxString::FromUTF8(name));
    password_->Clear();
    remember_->SetValue(true);
    new_->Hide();
    logIn_->Enable();
    GetSettingsFile().Clear(true);
    Layout();
    userName_->SetFocus();
}

// Loads the chosen profile's settings and shows its password and remember choice. Without a
// selection nothing changes. An item with negative data is no profile: it turns Log In off and
// leaves selectedProfile_ alone, until a real profile is chosen and turns it on again.
void CDlgSignOn::OnProfileChanged() {
    if (newForm_) return;
    const int position = profile_->GetSelection();
    if (position == wxNOT_FOUND) return;
    const int data = GetData(position);
    if (data < 0) {
        logIn_->Disable();
        return;
    }
    selectedProfile_ = data;
    std::string password;
    bool remember = false;
    CSignOnLogic::LoadProfileSettings(profiles_, data, password, remember);
    password_->SetValue(wxString::FromUTF8(password));
    remember_->SetValue(remember);
    logIn_->Enable();
}

void CDlgSignOn::Tell(const std::string& text, const std::string& caption) {
    MessageBoxes().Show(text, BoxIcon::Information, caption);
}

// Runs the sign-on up to the start of the check. Refusals from CheckForm show a message and put
// the focus on the field to correct; the dialog stays open. Only the Ok case goes on to Start,
// after which the timer and PollCheck take over.
void CDlgSignOn::OnLogIn(wxCommandEvent&) {
    if (IsChecking()) return;
    CSignOnForm form;
    form.newProfile = newForm_;
    form.password = Text(password_);
    form.remember = remember_->GetValue();
    if (newForm_) {
        form.userName = TrimBlanks(Text(userName_));
    } else {
        const int position = profile_->GetSelection();
        // No selection is passed on as an empty name with data -1, which leaves the refusal to
        // CheckForm.
        form.userName = position == wxNOT_FOUND ? std::string() : GetText(position);
        form.selectedData = position == wxNOT_FOUND ? -1 : GetData(position);
    }
    switch (logic_->CheckForm(form, profiles_)) {
        case SignOnFormCheck::NeedUserName:
            Tell(kNeedUserNameText);
            (newForm_ ? static_cast<wxWindow*>(userName_) : profile_)->SetFocus();
            return;
        case SignOnFormCheck::BadUserName:
            Tell(kBadUserNameText);
            userName_->SetFocus();
            return;
        case SignOnFormCheck::NeedPassword:
            Tell(kNeedPasswordText);
            password_->SetFocus();
            return;
        case SignOnFormCheck::Damaged:
            // Agreeing leads to the creation of a new profile, opened at the account page if there
            // is a wizard. The old name is offered again only if the chosen item was a real
            // profile, that is, its data is 0 or more.
            if (MessageBoxes().AskOkCancel(kDamagedSettingsText, BoxIcon::Warning) == BoxAnswer::Ok)
                NewProfile(true, form.selectedData >= 0 ? form.userName : std::string());
            return;
        // Ends with OK at once: no check is started for this case.
        case SignOnFormCheck::Placeholder:
            selectedProfile_ = form.selectedData;
            Finish(wxID_OK);
            return;
        case SignOnFormCheck::Ok:
            break;
    }
    // An existing profile must be found and its folders prepared before the sign-on starts; if
    // either fails, the attempt stops here. A new profile has no entry yet, as PollCheck creates
    // it after the check.
    if (!newForm_) {
        selectedProfile_ = form.selectedData;
        CProfileEntry entry;
        CProfileFolders folders;
        if (!profiles_.GetProfile(selectedProfile_, entry) || !PrepareProfileFolders(entry.path, folders))
            return;
    }
    // When Start fails, nothing is running and no timer is needed; the reason is already in the
    // result text.
    if (!logic_->Start(form.userName, form.password, connection_())) {
        Tell(CSignOnLogic::FailureMessage(logic_->GetResultText()), kLoginFailedCaption);
        return;
    }
    SetWaiting(true);
    pollTimer_.Start(50);
}

// Acts on the end of a check. The timer is stopped and the form unlocked before a case is handled,
// because message boxes run their own event loop and a live timer would call this again from
// inside it.
void CDlgSignOn::PollCheck() {
    const SignOnState state = logic_->Poll();
    if (state == SignOnState::Waiting) return;
    pollTimer_.Stop();
    SetWaiting(false);
    switch (state) {
        case SignOnState::SignedOn:
            if (newForm_) {
                std::string error;
                // Takes the password the logic has checked, not the text box. The user name is
                // read and trimmed again just as in OnLogIn, and it can't have changed because its
                // field was disabled during the check. The remember box stays enabled, so its
                // state at this moment counts.
                const int index = CSignOnLogic::CreateSignedOnProfile(profiles_, TrimBlanks(Text(userName_)),
                                                                      logic_->GetCheckedPassword(),
                                                                      remember_->GetValue(), error);
                // The account was accepted but no profile could be made: the dialog stays open on
                // the form.
                if (index < 0) {
                    MessageBoxes().Show(error, BoxIcon::Error);
                    return;
                }
                selectedProfile_ = index;
            } else {
                CSignOnLogic::StoreSignOn(logic_->GetCheckedPassword(), remember_->GetValue());
            }
            Finish(wxID_OK);
            return;
        case SignOnState::Failed:
            Tell(CSignOnLogic::FailureMessage(logic_->GetResultText()), kLoginFailedCaption);
            password_->SetFocus();
            // Calls Finish directly because Cancel would clear the settings first.
            if (logic_->HasTooManyFailures()) Finish(wxID_CANCEL);  // the settings stay
            return;
        case SignOnState::TimedOut:
            Tell(kSignOnTimedOutText);
            return;
        default:
            return;
    }
}

// Locks what could change or restart the check. Cancel and Options stay usable, and Cancel has to,
// as it is the way to give up the wait. Every start must be matched by a call with false, or the
// form stays locked.
void CDlgSignOn::SetWaiting(bool waiting) {
    status_->SetLabel(waiting ? kAuthenticatingText : "");
    logIn_->Enable(!waiting);
    new_->Enable(!waiting);
    profile_->Enable(!waiting);
    userName_->Enable(!waiting);
    password_->Enable(!waiting);
    SetCursor(waiting ? wxCursor(wxCURSOR_ARROWWAIT) : wxNullCursor);
}

void CDlgSignOn::OnNew(wxCommandEvent&) {
    if (IsChecking()) return;
    NewProfile(false, {});
}

// Without a wizard the dialog's own form does the job and `name` fills its text box. With one,
// `name` isn't used; an index of 0 or more means that the profile was made, and the dialog ends
// with it, skipping the sign-on check.
void CDlgSignOn::NewProfile(bool atAccountPage, const std::string& name) {
    if (!wizard_) {
        ShowNewProfileForm(name);
        return;
    }
    // Comes before the wizard runs, so it doesn't start from the settings of the profile chosen in
    // the list.
    GetSettingsFile().Clear(true);
    const int index = wizard_(this, atAccountPage);
    if (index >= 0) {
        selectedProfile_ = index;
        Finish(wxID_OK);
        return;
    }
    // Cancelled: the chosen profile's settings are loaded back.
    OnProfileChanged();
}

// Works in two stages: the first call during a check only gives up the check, and a call with no
// check running clears the settings and ends the dialog.
void CDlgSignOn::Cancel() {
    if (IsChecking()) {  // gives up the check; the dialog stays
        pollTimer_.Stop();
        logic_->Cancel();
        SetWaiting(false);
        return;
    }
    GetSettingsFile().Clear(true);
    Finish(wxID_CANCEL);
}

void CDlgSignOn::OnCancel(wxCommandEvent&) {
    Cancel();
}

void CDlgSignOn::OnClose(wxCloseEvent& event) {
    // The veto tells whoever asked for the close that the window stays, which matches Cancel only
    // giving up the check at this point.
    if (IsChecking() && event.CanVeto()) {
        event.Veto();
        Cancel();
        return;
    }
    Cancel();
}

// The one way out of the dialog. Set selectedProfile_ before calling it with wxID_OK. It cancels
// and joins a running check first, so it may block for a moment, and endCode_ holds the result
// when the dialog wasn't modal.
void CDlgSignOn::Finish(int code) {
    logic_->Cancel();
    logic_->Join();
    endCode_ = code;
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

}  // namespace missivant
