// What the view manager asks of the views it keeps. A list or content view
// implements IManagedView (filled flag, fill, item count, selection, the
// message view's clearing); a folder list view also implements IFolderListRows,
// the row operations the box managers ask for through IBoxViews. A view that
// implements neither is only shown and hidden.
#pragma once

#include <cstdint>

#include "kit/ui/ManagedView.h"

namespace missivant {

class CInboxRow;
class COutboxRow;
class CSentboxRow;

class IFolderListRows {
public:
    virtual ~IFolderListRows() = default;
    virtual int InsertInboxRow(const CInboxRow&) { return -1; }
    virtual void InsertOutboxRow(const COutboxRow&) {}
    virtual void UpdateOutboxRow(const COutboxRow&) {}
    virtual void InsertSentRow(const CSentboxRow&) {}
    // A message just filed in Sent Items, for the views that keep an index of it.
    virtual void OnSentRowAdded(const CSentboxRow&) {}
    virtual bool DeleteItemByData(std::int32_t) { return false; }
    virtual void AddDeletedInboxRow(const CInboxRow&) {}
    virtual void AddDeletedOutboxRow(const COutboxRow&) {}
    virtual void AddDeletedSentRow(const CSentboxRow&) {}
    // Deletes every row; the view is then not filled.
    virtual void ClearList() {}
};

}  // namespace missivant
