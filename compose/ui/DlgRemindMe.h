// CDlgRemindMe ("Remind Me"): a modal dialog that sends a text to the user's own
// mobile phone, delivered at the date and hour chosen from the presets or the
// pickers. Its decisions are CRemindMeLogic's (compose/RemindMe.h); this class
// wires the controls to them. It counts as an open compose window while it lives.
// UI thread only.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <optional>

#include "compose/RemindMe.h"

class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxStaticText;
class wxTimePickerCtrl;

namespace missivant {

class CRichEditCtrlEx;

class CDlgRemindMe : public wxDialog {
public:
    enum {
        IDC_BODY = 803,
        IDC_WHEN = 1866,
        IDC_DATE = 1859,
        IDC_TIME = 1857,
        IDC_SEND = 805,
        IDC_COUNTER = 806,
    };

    CDlgRemindMe(wxWindow* parent, RemindMeServices services);
    ~CDlgRemindMe() override;

    CRemindMeLogic& GetLogic() { return logic_; }
    CRichEditCtrlEx* GetBody() const { return body_; }
    wxChoice* GetWhen() const { return when_; }
    wxDatePickerCtrl* GetDatePicker() const { return date_; }
    wxTimePickerCtrl* GetTimePicker() const { return time_; }
    wxButton* GetSendButton() const { return send_; }
    wxStaticText* GetCounter() const { return counter_; }

    // The pickers' local date and time; nothing when either holds no valid value.
    std::optional<std::int64_t> GetPickedTime() const;
    // Preset `index` chosen: both pickers take its time (0 changes nothing).
    void ChoosePreset(int index);
    // A picker changed by hand: the custom entry is selected.
    void OnPickerChanged();
    // The tip over the body at a point of the body; true when it was shown.
    bool ShowTip(const wxPoint& at);
    // Send: builds and queues; the dialog ends with OK when the Outbox took it.
    void OnSend();

private:
    void BuildControls();
    void UpdateCounter();

    CRemindMeLogic logic_;
    CRichEditCtrlEx* body_ = nullptr;
    wxChoice* when_ = nullptr;
    wxDatePickerCtrl* date_ = nullptr;
    wxTimePickerCtrl* time_ = nullptr;
    wxButton* send_ = nullptr;
    wxStaticText* counter_ = nullptr;
    bool settingPickers_ = false;
};

}  // namespace missivant
