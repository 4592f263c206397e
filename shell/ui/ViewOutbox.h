// CViewOutbox: the list of queued messages (the outbox manager's send queue,
// oldest first so the newest ends on top), following the send thread's phases,
// showing the selected message in the message pane and deleting messages (with
// the question; to Deleted Items through IBoxViews). Edit and forward open the
// compose window.
//
// Made by the view manager with the outbox manager and the profile's data folder
// (for Unicode side files); the message pane, box views and status sink are set
// afterwards. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "shell/ui/MessageFolderView.h"

namespace missivant {

class CViewOutbox : public COutboxRecordsView {
public:
    CViewOutbox(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id = wxID_ANY);

    // Every row of the send queue, read under the manager's lock, ordered by
    // creation time (then id), newest on top.
    void LoadOutbox();

    // Entry points of IBoxViews / ITransferNotices (the view manager calls these):
    // InsertRow, UpdateRow and RemoveRow of the base, and
    // ITransferNotices::OnSendProgress.
    void OnSendProgress(int phase, std::int32_t messageId);
    // ITransferNotices::OnOutboxRowSent.
    void OnOutboxRowSent(const COutboxRow& row);

    // Asks, then deletes the selected messages.
    void DeleteSelected() override;
    // Opens the one selected message in the compose window (to edit, or forwarded).
    void EditSelected(bool forward);

protected:
    void OnRowSelected(int index) override;

private:
    void OnRightClick(wxListEvent& event);
};

}  // namespace missivant
