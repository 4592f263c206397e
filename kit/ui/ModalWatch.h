// CModalWatch: knows while one of the program's modal dialogs is open (its own
// dialogs, message boxes and file dialogs alike), for work that must wait until the
// user has answered. It watches from its construction to its destruction. UI thread only.
#pragma once

#include <wx/modalhook.h>

#include <vector>

namespace missivant {

class CModalWatch final : public wxModalDialogHook {
public:
    CModalWatch() { Register(); }
    ~CModalWatch() override { Unregister(); }
    CModalWatch(const CModalWatch&) = delete;
    CModalWatch& operator=(const CModalWatch&) = delete;

    bool IsModalOpen() const { return !open_.empty(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> open_;
};

}  // namespace missivant
