// The prompt dialog (dialog 1036): a question, or a notice, with an icon, a
// heading, a text and a check box that stops it from being asked again. The
// caller fills the public members (those of PromptRequest), runs it with
// ShowModal (wxID_OK or wxID_CANCEL) and reads checkResult. What it shows and
// how each way of closing ends are CPromptRules (kit/GenericDialogRules.h).
// Modal, on the caller's stack, UI thread only. The engine reaches it through
// MessageBoxes().Prompt (WxPromptBoxes).
#pragma once

#include <wx/dialog.h>

#include "platform/UiServices.h"
#include "kit/GenericDialogRules.h"

class wxButton;
class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;

namespace missivant {

class CDlgPrompt : public wxDialog, public PromptRequest {
public:
    enum {
        IDD = 1036,
        IDOK_BUTTON = 1,
        IDCANCEL_BUTTON = 2,
        IDC_CHECK = 1032,
        IDC_ICON = 1072,
        IDC_HEADING = 1100,
        IDC_TEXT = 1101,
    };

    explicit CDlgPrompt(wxWindow* parent);

    // The check box when the dialog ended: 0 clear, 1 ticked.
    int checkResult = 0;

    // Shows the members (the opening) and runs the dialog: wxID_OK or wxID_CANCEL.
    int ShowModal() override;
    // Puts the members into the controls (what opening does; ShowModal calls it).
    void ApplyMembers();
    // The answer and the check box of the last ending.
    const PromptResult& GetResult() const { return result_; }

private:
    void EndWith(PromptEnd how);

    PromptResult result_;
    wxStaticBitmap* icon_ = nullptr;
    wxStaticText* heading_ = nullptr;
    wxStaticText* text_ = nullptr;
    wxCheckBox* check_ = nullptr;
    wxButton* first_ = nullptr;
    wxButton* second_ = nullptr;
};

// The bitmap of a standard icon (32 x 32), or wxNullBitmap for BoxIcon::None.
wxBitmap StandardIconBitmap(BoxIcon icon);

}  // namespace missivant
