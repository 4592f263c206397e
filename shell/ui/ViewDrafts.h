// CViewDrafts: the list of drafts (outbox records with the draft flag). Fills
// itself from the outbox file (newest on top), shows the selected draft in the
// message pane, prints it through the pane and moves drafts to Deleted Items (no
// question). Edit opens the compose window.
//
// Made by the view manager with the outbox manager and the profile's data folder;
// the message pane, box views and status sink are set afterwards. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "shell/kit/ui/XTListViewEx.h"

namespace missivant {

class COutboxManager;
class COutboxRow;
class IBoxViews;
class IMessagePane;

class CViewDrafts : public CXTListViewEx {
public:
    CViewDrafts(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id = wxID_ANY);

    void SetMessagePane(IMessagePane* pane);
    void SetBoxViews(IBoxViews* views);

    void LoadDrafts();
    bool IsLoaded() const { return loaded_; }
    void ClearList();

    // Entry points of IBoxViews (viewId kViewDrafts).
    void InsertRow(const COutboxRow& row);
    bool UpdateRow(const COutboxRow& row);
    bool RemoveRow(std::int32_t position) { return DeleteItemByData(position); }

    void DeleteSelected();
    // Opens the one selected draft in the compose window.
    void EditSelected();

protected:
    void OnRowSelected(int index) override;
    void OnSelectionChanged() override { UpdateStatusBarCount(); }
    void OnDeleteKey() override { DeleteSelected(); }

private:
    void OnRightClick(wxListEvent& event);

    COutboxManager& outbox_;
    std::string dataFolder_;
    IMessagePane* pane_;
    IBoxViews* views_;
    bool loaded_ = false;
};

}  // namespace missivant
