/*
 * Builds the wxWidgets dialogs for the delivery time, the choice of a template and the name of a
 * new one, and leaves the decisions to the window-free functions of ScheduleAndTemplates. Each
 * constructor lays out and fills its controls and binds OK to a handler that runs Accept. Accept
 * reads the controls, keeps the result in members and returns false when the input is refused,
 * which leaves the dialog open for another try. CWxTemplateNameAsker wraps the name dialog in a
 * single call.
 */
#include "compose/ui/ComposeDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "res/StringTable.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"

namespace missivant {

namespace {

void CloseWith(wxDialog& dialog, int code) {
    // EndModal is valid only inside a running ShowModal. Otherwise just the return code is
    // recorded, so Accept can also be called on a dialog that is not running modally.
    if (dialog.IsModal())
        dialog.EndModal(code);
    else
        dialog.SetReturnCode(code);
}

}  // namespace

// --- CDlgSchedule -------------------------------------------------------------------

CDlgSchedule::CDlgSchedule(wxWindow* parent, const ScheduleChoice& choice)
    : wxDialog(parent, IDD, "Message Options"), choice_(choice) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(
        new wxStaticText(this, wxID_ANY,
                         "Scheduling allows you to specify that a message be sent at a future date. Credits "
                         "will be deducted immediately from your account, and once submitted, such a "
                         "message cannot be cancelled.",
                         wxDefaultPosition, wxSize(360, -1)),
        0, wxALL | wxEXPAND, 10);
    scheduled_ = new wxCheckBox(this, IDC_SCHEDULED, "This is a Scheduled Message");
    top->Add(scheduled_, 0, wxLEFT | wxRIGHT, 10);
    auto* pickers = new wxBoxSizer(wxHORIZONTAL);
    date_ = new wxDatePickerCtrl(this, IDC_DATE, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                 wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    time_ = new wxTimePickerCtrl(this, IDC_TIME);
    pickers->Add(date_, 0, wxRIGHT, 8);
    pickers->Add(time_, 0);
    top->Add(pickers, 0, wxALL, 10);
    // The time zone field is kept but not shown.
    auto* zone = new wxTextCtrl(this, IDC_TIME_ZONE, Wx(GetSettingsFile().GetValue("TimeZone")),
                                wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // The field is in no sizer either, so it takes no room in the layout.
    zone->Hide();
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);

    const wxDateTime now = wxDateTime::Now();
    // Both pickers start at the present moment, which stays in place when nothing is scheduled or
    // the stored time cannot be converted.
    date_->SetValue(now);
    time_->SetValue(now);
    if (choice_.scheduled) {
        if (const auto local = LocalCalendarTime(choice_.deliveryTime)) {
            // wxDateTime counts months from 0 while CalendarTime counts from 1: April arrives as 4
            // and is passed as 3, which is wxDateTime::Apr.
            const wxDateTime when(static_cast<wxDateTime::wxDateTime_t>(local->day),
                                  static_cast<wxDateTime::Month>(local->month - 1), local->year,
                                  static_cast<wxDateTime::wxDateTime_t>(local->hour),
                                  static_cast<wxDateTime::wxDateTime_t>(local->minute),
                                  static_cast<wxDateTime::wxDateTime_t>(local->second));
            if (when.IsValid()) {
                date_->SetValue(when);
                time_->SetValue(when);
            }
        }
    }
    scheduled_->SetValue(choice_.scheduled);
    // Setting the check box from code sends no wxEVT_CHECKBOX, so OnScheduled does not run and the
    // pickers must be enabled or disabled here.
    date_->Enable(choice_.PickersEnabled());
    time_->Enable(choice_.PickersEnabled());
    Bind(wxEVT_CHECKBOX, &CDlgSchedule::OnScheduled, this, IDC_SCHEDULED);
    // OnOk does not skip the event, so the stock OK handling of wxDialog does not close the window
    // behind Accept's back.
    Bind(wxEVT_BUTTON, &CDlgSchedule::OnOk, this, wxID_OK);
    CentreOnOwner(this);
}

void CDlgSchedule::OnScheduled(wxCommandEvent&) {
    choice_.scheduled = scheduled_->GetValue();
    date_->Enable(choice_.PickersEnabled());
    time_->Enable(choice_.PickersEnabled());
}

// Unlike Accept in the other two dialogs, this one does not close the window; OnOk does that when
// it returns true.
bool CDlgSchedule::Accept() {
    choice_.scheduled = scheduled_->GetValue();
    const wxDateTime day = date_->GetValue();
    // Values of -1 stand for "not read". They fall outside the ranges MakeDeliveryTime allows, so
    // an unreadable date or time ends up in the same refusal as an impossible one.
    int hour = -1, minute = -1, second = -1;
    time_->GetTime(&hour, &minute, &second);
    const int year = day.IsValid() ? day.GetYear() : -1;
    const int month = day.IsValid() ? static_cast<int>(day.GetMonth()) + 1 : -1;
    const int mday = day.IsValid() ? day.GetDay() : -1;
    const auto when = MakeDeliveryTime(year, month, mday, hour, minute, second);
    if (!when) {
        // A bad date matters only to a scheduled message; without scheduling the time is set to 0
        // and the dialog may close.
        if (!choice_.scheduled) {
            choice_.deliveryTime = 0;
            return true;
        }
        MessageBoxes().Show("The chosen date and time is not valid.", BoxIcon::Information, ProductTitle());
        return false;
    }
    // The time is stored even when the box is unticked, so the scheduled flag, not a nonzero time,
    // tells whether it applies.
    choice_.deliveryTime = *when;
    return true;
}

void CDlgSchedule::OnOk(wxCommandEvent&) {
    if (Accept()) CloseWith(*this, wxID_OK);
}

// --- CDlgSelectTemplate -------------------------------------------------------------

CDlgSelectTemplate::CDlgSelectTemplate(wxWindow* parent, CTemplateManager& templates, bool showPersonalised,
                                       bool showStandard)
    : wxDialog(parent, IDD, "Open from Template", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      templates_(templates) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    list_ =
        new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(400, 220), wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn("Template Name", wxLIST_FORMAT_LEFT, 100);
    list_->AppendColumn("Template Content", wxLIST_FORMAT_LEFT, 265);
    // The id column is created with width 0; the code finds a row through its item data, not
    // through this text.
    list_->AppendColumn("TemplateID", wxLIST_FORMAT_LEFT, 0);
    top->Add(list_, 1, wxALL | wxEXPAND, 10);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "&Select"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "&Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);

    // ListTemplates gives the newest record first, as the list shows them.
    if (templates_.IsOpen()) rows_ = ListTemplates(templates_, showPersonalised, showStandard);
    // If the manager is not open, rows_ is empty and the list simply has no lines.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TemplateChoice& row = rows_[i];
        const long item = list_->InsertItem(static_cast<long>(i), Wx(row.name));
        list_->SetItem(item, 1, Wx(row.text));
        list_->SetItem(item, 2, wxString::Format("%lu", static_cast<unsigned long>(row.id)));
        // The item data is the index into rows_, which Accept uses to get back to the row. rows_
        // must therefore keep its order and length while the dialog lives.
        if (!list_->SetItemData(item, static_cast<long>(i))) break;
    }
    FitListColumns(list_);
    Bind(wxEVT_BUTTON, &CDlgSelectTemplate::OnOk, this, wxID_OK);
    // Activation, by double click or Enter on a row, takes the same path as the Select button.
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CDlgSelectTemplate::OnActivated, this);
    CentreOnOwner(this);
}

bool CDlgSelectTemplate::Accept() {
    // Starting at -1 searches from the first item. The result is -1 when no row is selected, and
    // the dialog then stays open.
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0) return false;
    const auto index = static_cast<std::size_t>(list_->GetItemData(item));
    if (index >= rows_.size()) return false;
    // The row may be out of date by now, so the record is read again. chosen_ changes only if it
    // is still the same live template; otherwise the dialog stays open without a message.
    if (!ReloadChosenTemplate(templates_, rows_[index], chosen_)) return false;
    CloseWith(*this, wxID_OK);
    return true;
}

void CDlgSelectTemplate::OnOk(wxCommandEvent&) {
    Accept();
}

void CDlgSelectTemplate::OnActivated(wxListEvent&) {
    Accept();
}

// --- CDlgTemplateName ---------------------------------------------------------------

CDlgTemplateName::CDlgTemplateName(wxWindow* parent, CTemplateManager& templates, const std::string& name,
                                   const std::string& caption, const std::string& description,
                                   const std::string& frameText)
    : wxDialog(parent, IDD, caption.empty() ? wxString("Save Template") : Wx(caption)),
      templates_(templates),
      name_(name) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // An empty description, caption or frame text selects the built-in wording for saving a
    // message as a template, so callers pass only what differs.
    description_ = new wxStaticText(
        this, IDC_DESCRIPTION,
        description.empty()
            ? wxString("A copy of this message will be saved as a Template. You can use templates "
                       "to quickly compose messages.")
            : Wx(description),
        wxDefaultPosition, wxSize(320, -1));
    description_->Wrap(320);  // the sentence takes the lines it needs
    top->Add(description_, 0, wxALL | wxEXPAND, 10);
    auto* frame = new wxStaticBoxSizer(
        wxVERTICAL, this,
        frameText.empty() ? wxString("Give this Template a descriptive name") : Wx(frameText));
    frame->GetStaticBox()->SetId(IDC_FRAME);
    // The field is a child of the static box, not of the dialog, as wxWidgets recommends for
    // controls inside a wxStaticBoxSizer.
    nameBox_ = new wxTextCtrl(frame->GetStaticBox(), IDC_NAME, Wx(name_));
    frame->Add(nameBox_, 0, wxALL | wxEXPAND, 6);
    top->Add(frame, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CDlgTemplateName::OnOk, this, wxID_OK);
    CentreOnOwner(this);
    // The name is what the user came to type: the field starts with the focus and its
    // proposal selected, so typing replaces it (the frame around the field would
    // otherwise leave the first focus to OK).
    nameBox_->SetFocus();
    nameBox_->SelectAll();
    // ShowModal sends this event as the dialog opens, after the constructor has finished, so focus
    // and selection are set once more here. Skip lets the default handling, which transfers data
    // to the controls, run as well.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        nameBox_->SetFocus();
        nameBox_->SelectAll();
    });
}

bool CDlgTemplateName::Accept() {
    // name_ takes the text as typed; CheckTemplateName trims a copy of its own for the comparison.
    name_ = nameBox_->GetValue().utf8_string();
    const TemplateNameCheck check = CheckTemplateName(templates_, name_);
    // Cleared on every attempt, so an earlier consent to overwrite does not carry over to a
    // different name.
    overwrite_ = false;
    switch (check.result) {
        case TemplateNameCheck::Empty:
            MessageBoxes().Show("Please give this template a descriptive name.", BoxIcon::Information,
                                ProductTitle());
            nameBox_->SetFocus();
            return false;
        case TemplateNameCheck::Exists:
            // Any answer but Yes returns to the dialog with the typed name still in the field, so
            // the user can change it.
            if (MessageBoxes().AskYesNo("A template with this name already exists. Overwrite?", true,
                                        ProductTitle()) != BoxAnswer::Yes)
                return false;
            overwrite_ = true;
            // Id and position are set only along with overwrite_, and mean something only while
            // that flag is true.
            existingId_ = check.existingId;
            existingPosition_ = check.existingPosition;
            break;
        case TemplateNameCheck::New:
            break;
    }
    CloseWith(*this, wxID_OK);
    return true;
}

void CDlgTemplateName::OnOk(wxCommandEvent&) {
    Accept();
}

std::optional<TemplateNameAnswer> CWxTemplateNameAsker::Ask(const std::string& preset,
                                                            const std::string& description) {
    CDlgTemplateName dlg(parent_, templates_, preset, {}, description);
    // Cancelling gives an empty optional, distinct from an answer. The dialog is a local object
    // that outlives ShowModal, so its getters can still be read below.
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return TemplateNameAnswer{dlg.GetTemplateName(), dlg.IsOverwrite(), dlg.GetExistingId(),
                              dlg.GetExistingPosition()};
}

}  // namespace missivant
