// The sender list of a compose window (a wxChoice) as the sender-id manager fills it.
#pragma once

#include <wx/choice.h>

#include "compose/SenderIdChoice.h"
#include "compose/ui/ComposeText.h"

namespace missivant {

class CWxSenderCombo final : public ISenderCombo {
public:
    explicit CWxSenderCombo(wxChoice* choice) : choice_(choice) {}
    int GetCount() const override { return static_cast<int>(choice_->GetCount()); }
    std::string GetText() const override { return choice_->GetStringSelection().utf8_string(); }
    void ResetContent() override { choice_->Clear(); }
    int AddString(const std::string& text) override { return choice_->Append(Wx(text)); }
    void SetCurSel(int index) override { choice_->SetSelection(index); }

private:
    wxChoice* choice_;
};

}  // namespace missivant
