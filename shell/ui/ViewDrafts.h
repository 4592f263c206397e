// CViewDrafts: the list of drafts (outbox records with the draft flag). Fills
// itself from the outbox file (newest on top), shows the selected draft in the
// message pane, prints it through the pane and moves drafts to Deleted Items (no
// question). Edit opens the compose window.
//
// Made by the view manager with the outbox manager and the profile's data folder;
// the message pane, box views and status sink are set afterwards. UI thread only.
#pragma once

#include <string>

#include "shell/ui/MessageFolderView.h"

namespace missivant {

class CViewDrafts : public COutboxRecordsView {
public:
    CViewDrafts(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id = wxID_ANY);

    void LoadDrafts();

    void DeleteSelected() override;
    // Opens the one selected draft in the compose window.
    void EditSelected();

protected:
    void OnRowSelected(int index) override;

private:
    void OnRightClick(wxListEvent& event);
};

}  // namespace missivant
