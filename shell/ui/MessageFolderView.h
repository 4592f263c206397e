// CMessageFolderView: the base of the message folder lists (Inbox, Outbox, Sent
// Items, Drafts, Deleted Items), which show the selected message in the message
// pane and hand rows to the other folders through IBoxViews. It keeps the pane and
// the box views (each with a null default) and the filled flag; it binds Delete
// (also the Delete key; enabled while a row is selected) and Select All, offers the
// print commands to the folders that print, and frames the row changes each folder
// makes.
//
// COutboxRecordsView: the two lists of outbox records (the send queue and the
// drafts), which show the same columns through the same text source.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/ui/XTListViewEx.h"

namespace missivant {

class COutboxManager;
class COutboxRow;
class IBoxViews;
class IMessagePane;

class CMessageFolderView : public CXTListViewEx {
public:
    void SetMessagePane(IMessagePane* pane);
    void SetBoxViews(IBoxViews* views);

    bool IsLoaded() const { return loaded_; }
    // Empties the list; the view is then not filled.
    void ClearList();
    // Removes the row of record `position` (false when none); the message pane of the
    // list on display stops showing it when it was the selected row.
    bool RemoveRow(std::int32_t position);

    // The Delete command and key.
    virtual void DeleteSelected() = 0;

protected:
    // `bitmapId`: the image strip of the rows (CXTListViewEx).
    CMessageFolderView(wxWindow* parent, const ListTable& table, int bitmapId, wxWindowID id);

    // Print, Print Direct and Print Preview print the message the pane shows; each
    // is enabled while a row is selected.
    void BindPrintCommands();

    void OnSelectionChanged() override { UpdateStatusBarCount(); }
    void OnDeleteKey() override { DeleteSelected(); }

    // Empties the list, runs `fill` (which puts the rows in) and marks the view filled.
    template <class Fill>
    void FillList(Fill fill) {
        BeginModelChange();
        Model().Clear();
        fill();
        EndModelChange();
        loaded_ = true;
    }
    // Empties the list, puts each of `rows` in through `insert` and marks the view filled.
    template <class Rows, class Insert>
    void FillList(const Rows& rows, Insert insert) {
        FillList([&] {
            for (const auto& row : rows) insert(row);
        });
    }
    // Runs `change` between BeginModelChange and EndModelChange.
    template <class Change>
    void ChangeRows(Change change) {
        BeginModelChange();
        change();
        EndModelChange();
    }
    // Runs `remove` (which deletes the selected rows) under the busy cursor, then
    // shows no message and the new count.
    void RemoveSelectedRows(const std::function<void()>& remove);
    // Enables the command only while exactly one row is selected.
    void OnUpdateNeedsOneSelected(wxUpdateUIEvent& event);

    IMessagePane* pane_;
    IBoxViews* views_;
    bool loaded_ = false;
};

class COutboxRecordsView : public CMessageFolderView {
public:
    // Entry points of IBoxViews (the view manager calls these).
    void InsertRow(const COutboxRow& row);
    bool UpdateRow(const COutboxRow& row);

protected:
    COutboxRecordsView(wxWindow* parent, const ListTable& table, COutboxManager& outbox,
                       std::string dataFolder, wxWindowID id);

    COutboxManager& outbox_;
    std::string dataFolder_;
};

}  // namespace missivant
