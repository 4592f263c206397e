// A wxListBox as the target of ListBoxAddLine (storage/SystemUtils): the
// engine hands lines over from any thread and they are appended on the UI
// thread. The list box must outlive the work that adds lines to it.
#pragma once

#include <wx/listbox.h>

#include "storage/SystemUtils.h"

namespace missivant {

class WxListBoxLines final : public IListBoxLines {
public:
    explicit WxListBoxLines(wxListBox* listBox) : listBox_(listBox) {}
    void AddLine(const std::string& text) override {
        if (listBox_) listBox_->Append(wxString::FromUTF8(text));
    }

private:
    wxListBox* listBox_;
};

}  // namespace missivant
