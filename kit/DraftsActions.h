// What the Drafts list does to the outbox file without any window: the draft rows
// (live records with the draft flag) and moving the selected drafts to Deleted
// Items. Every scan and every re-read plus rewrite runs under the outbox manager's
// lock; the list and the views are changed after it is released. UI thread only.
#pragma once

#include <vector>

#include "gateway/OutboxRow.h"

namespace missivant {

class CFolderListModel;
class COutboxManager;
class IBoxViews;

// Live drafts of the outbox file, in file order.
std::vector<COutboxRow> ReadDraftRows(COutboxManager& outbox);

// Moves the selected drafts to Deleted Items: deleted flag written, list row
// removed, row handed to `views`, drafts count lowered by one each. Walks a
// snapshot of the selection; a draft that fails stays selected. The number moved.
int DeleteSelectedDrafts(COutboxManager& outbox, CFolderListModel& list, IBoxViews& views);

}  // namespace missivant
