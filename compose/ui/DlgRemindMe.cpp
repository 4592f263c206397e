/*
 * Lets the user write a reminder, choose when it is to arrive and queue it. The list of presets
 * and the two pickers are kept in step both ways: a preset fills the pickers, and a change made in
 * a picker moves the list back to its first entry, with a flag to tell the two cases apart.
 * Sending reads the pickers and not the list, so they hold the time that counts. The constructor
 * builds the controls before it opens the logic, whose answer decides whether Send is enabled.
 */
#include "compose/ui/DlgRemindMe.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/panel.h>
#include <wx/richtooltip.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/utils.h>

#include "compose/ComposeOpeners.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "kit/ui/ResourceBitmap.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

CDlgRemindMe::CDlgRemindMe(wxWindow* parent, RemindMeServices services)
    : wxDialog(parent, wxID_ANY, "Remind Me"), logic_(std::move(services)) {
    // The destructor takes this one back, so the count balances however the dialog ends.
    ComposeFrame().AddOpenCompose(1);
    BuildControls();
    body_->ClearAndSetPlainText();
    body_->SetRightClickNotify(this);
    Bind(EVT_RICHEDIT_RIGHT_CLICK, [this](wxCommandEvent&) { logic_.DisarmTip(); });
    // When the logic cannot open, the dialog still appears, but nothing can be sent from it.
    if (!logic_.Open()) send_->Disable();
    for (const std::string& preset : logic_.GetPresets()) when_->Append(wxString::FromUTF8(preset));
    // Entry 0 is the custom time and sets no pickers, so the dialog starts on entry 1, the first
    // real preset. SetSelection raises no choice event, which is why ChoosePreset is called as
    // well.
    if (when_->GetCount() > 1) {
        when_->SetSelection(1);
        ChoosePreset(1);
    }
    FitAndCentre(this);  // sized with the presets in their list
    FocusWhenShown(this, body_);  // the reminder's text, not the first field of the time
}

CDlgRemindMe::~CDlgRemindMe() {
    ComposeFrame().AddOpenCompose(-1);
}

void CDlgRemindMe::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The white band with the banner and the logo.
    auto* band = new wxPanel(this, 1071);
    band->SetBackgroundColour(*wxWHITE);
    auto* bandSizer = new wxBoxSizer(wxHORIZONTAL);
    CResourceLibrary& library = GetResourceLibrary();
    bandSizer->Add(new wxStaticBitmap(band, 1306, ResourceBitmap(library.GetNarrowBannerBitmap())), 0,
                   wxALIGN_CENTER_VERTICAL);
    bandSizer->AddStretchSpacer();
    bandSizer->Add(new wxStaticBitmap(band, 1072, ResourceBitmap(library.GetLogoBitmap())), 0,
                   wxALIGN_CENTER_VERTICAL);
    band->SetSizer(bandSizer);
    top->Add(band, 0, wxEXPAND);

    auto* details = new wxStaticBoxSizer(wxVERTICAL, this, "Reminder Details...");
    // The controls inside the frame are made as children of the static box itself, while the band
    // and the buttons belong to the dialog.
    wxWindow* box = details->GetStaticBox();
    body_ = new CRichEditCtrlEx(box, IDC_BODY);
    body_->SetMinSize(FromDIP(wxSize(360, 90)));
    details->Add(body_, 1, wxEXPAND | wxALL, FromDIP(4));
    auto* whenRow = new wxBoxSizer(wxHORIZONTAL);
    when_ = new wxChoice(box, IDC_WHEN);
    date_ = new wxDatePickerCtrl(box, IDC_DATE, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                 wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    time_ = new wxTimePickerCtrl(box, IDC_TIME);
    whenRow->Add(when_, 1, wxRIGHT, FromDIP(4));
    whenRow->Add(date_, 0, wxRIGHT, FromDIP(4));
    whenRow->Add(time_, 0);
    details->Add(whenRow, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(4));
    counter_ = new wxStaticText(box, IDC_COUNTER, wxString());
    details->Add(counter_, 0, wxEXPAND | wxALL, FromDIP(4));
    top->Add(details, 1, wxEXPAND | wxALL, FromDIP(7));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    send_ = new wxButton(this, IDC_SEND, "&Send");
    send_->SetDefault();
    buttons->Add(send_, 0, wxRIGHT, FromDIP(4));
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(7));
    SetSizerAndFit(top);

    when_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ChoosePreset(when_->GetSelection()); });
    date_->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { OnPickerChanged(); });
    time_->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { OnPickerChanged(); });
    body_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateCounter(); });
    body_->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        ShowTip(event.GetPosition());
        // Without Skip the editor would not see the mouse move, and selecting text by dragging
        // would suffer.
        event.Skip();
    });
    send_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSend(); });
}

// Joins the day of one picker with the clock of the other; the date part of the time picker is
// ignored. wxDateTime counts months from 0, so March comes as 2 and is passed on as 3.
std::optional<std::int64_t> CDlgRemindMe::GetPickedTime() const {
    const wxDateTime day = date_->GetValue();
    const wxDateTime clock = time_->GetValue();
    if (!day.IsValid() || !clock.IsValid()) return std::nullopt;
    return MakeDeliveryTime(day.GetYear(), static_cast<int>(day.GetMonth()) + 1, day.GetDay(),
                            clock.GetHour(), clock.GetMinute(), clock.GetSecond());
}

// An index without a time, such as the custom entry, leaves the pickers as they are. Presets are
// whole hours, so minutes and seconds become 0. The month goes the other way from GetPickedTime: 3
// for March becomes 2 for wxDateTime.
void CDlgRemindMe::ChoosePreset(int index) {
    const std::optional<CalendarTime> time = logic_.PresetTime(index);
    if (!time) return;
    // While this is set OnPickerChanged does nothing. A change event raised by the two SetValue
    // calls would otherwise move the list from the chosen preset to the custom entry.
    settingPickers_ = true;
    const wxDateTime value(static_cast<wxDateTime::wxDateTime_t>(time->day),
                           static_cast<wxDateTime::Month>(time->month - 1), time->year,
                           static_cast<wxDateTime::wxDateTime_t>(time->hour), 0, 0);
    date_->SetValue(value);
    time_->SetValue(value);
    settingPickers_ = false;
}

void CDlgRemindMe::OnPickerChanged() {
    if (settingPickers_) return;
    if (when_->GetSelection() != 0) when_->SetSelection(0);
}

// Runs on each mouse move over the body, so the logic decides whether the tip is due, given
// whether the body is empty. The point is in the body's own coordinates.
bool CDlgRemindMe::ShowTip(const wxPoint& at) {
    if (!logic_.ShouldShowTip(body_->IsEmpty())) return false;
    wxRichToolTip tip(kRemindMeTipTitle, kRemindMeTipText);
    tip.SetIcon(wxICON_INFORMATION);
    tip.SetTimeout(5000);
    // A rectangle of one pixel makes the tip point at the mouse position instead of at the whole
    // editor. The tip closes after 5000 ms, and its popup lives on when the local object goes.
    const wxRect rect(at, wxSize(1, 1));
    tip.ShowFor(body_, &rect);
    return true;
}

void CDlgRemindMe::UpdateCounter() {
    counter_->SetLabel(wxString::FromUTF8(CRemindMeLogic::CounterText(body_->GetUnicodeText())));
}

// An invalid picker value reaches the logic as an empty time, and the logic judges it together
// with the text.
void CDlgRemindMe::OnSend() {
    wxBusyCursor wait;
    const CRemindMeLogic::Outcome outcome = logic_.Send(body_->GetUnicodeText(), GetPickedTime());
    if (outcome == CRemindMeLogic::Outcome::Queued) {
        // EndModal is allowed only while ShowModal runs. Shown any other way, the dialog just
        // records OK as its return code and stays as it is.
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
        return;
    }
    // Only these two outcomes concern the text, so only they bring the user back to it; after the
    // others the focus stays where it was.
    if (outcome == CRemindMeLogic::Outcome::EmptyText || outcome == CRemindMeLogic::Outcome::TooLong)
        body_->SetFocus();
}

}  // namespace missivant
