// IBoxViews: what the box managers ask of the folder list views and the view
// manager: put a message into a folder list, take it out, refresh the folder-tree
// counts and the status-bar count. The shell implements it over its views; until
// a view exists (and headless) the managers talk to CNullBoxViews, where no view
// exists. Every call runs on the UI thread: the managers make them through
// SendToUi, and never while a worker holds one of their locks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace missivant {

class CInboxRow;
class COutboxRow;
class CSentboxRow;

// List view ids of the view manager for the message folders.
enum BoxViewId : int {
    kViewInbox = 1,
    kViewOutbox = 2,
    kViewSentItems = 3,
    kViewDrafts = 4,
    kViewDeletedItems = 5,
};

// The folder-tree names whose counts the managers set.
inline constexpr const char* kFolderNameInbox = "Inbox";
inline constexpr const char* kFolderNameOutbox = "Outbox";
inline constexpr const char* kFolderNameDrafts = "Drafts";

// The folder-tree text for a count: the bare name when 0, else "name (count)".
std::string FormatFolderLabel(const std::string& name, int count);

class IBoxViews {
public:
    virtual ~IBoxViews() = default;

    // Whether the folder's list view exists, and whether its list has been filled
    // from its file (until then managers leave the list alone).
    virtual bool ViewExists(int viewId) = 0;
    virtual bool IsViewLoaded(int viewId) = 0;
    // The list view the view manager shows now (0 when none of the folders).
    virtual int GetCurrentViewId() = 0;

    // A new Inbox list row; its index in the list, or -1 when the view has none.
    virtual int InsertInboxListRow(const CInboxRow& row) = 0;
    // A new or rewritten row of the Outbox or Drafts list (viewId kViewOutbox or kViewDrafts).
    virtual void InsertOutboxListRow(int viewId, const COutboxRow& row) = 0;
    virtual void UpdateOutboxListRow(int viewId, const COutboxRow& row) = 0;
    virtual void InsertSentListRow(const CSentboxRow& row) = 0;
    // Removes the list row whose item data (record position) is `position`; true
    // when one was removed.
    virtual bool DeleteItemByData(int viewId, std::int32_t position) = 0;
    // A row added to the Deleted Items list.
    virtual void AddDeletedInboxRow(const CInboxRow& row) = 0;
    virtual void AddDeletedOutboxRow(const COutboxRow& row) = 0;
    virtual void AddDeletedSentRow(const CSentboxRow& row) = 0;
    // Deletes every row of the view's list and clears its loaded flag.
    virtual void ClearView(int viewId) = 0;
    // Refreshes the status-bar item count of the view.
    virtual void UpdateStatusBarCount(int viewId) = 0;

    // The folder-tree text of `folder` (kFolder*) shows `count` (FormatFolderLabel).
    virtual void SetFolderCount(const std::string& folder, int count) = 0;
    // A new Inbox row at list index `index` (-1 when the Inbox list took no row for
    // it) and record position `position` was announced: the view manager's
    // incoming-message notice (conversation windows, receive-schedule reset). The
    // position lets the notice read the row even when the Inbox list was never filled.
    virtual void OnIncomingMessage(int index, std::int32_t position, std::int32_t messageId) = 0;
    // The contacts view of the named group, when it exists and was filled, is marked
    // not filled so that it is filled again when shown.
    virtual void MarkGroupViewNotLoaded(const std::string& groupName) = 0;
    // Many rows are about to go into or out of the lists (a command over a large
    // selection): until the matching EndRowBatch each list only takes its rows and
    // shows them once at the end, so that a row costs the same however long the
    // lists are. Batches nest.
    virtual void BeginRowBatch() {}
    virtual void EndRowBatch() {}
};

// Holds the views' row batch for a scope.
class BoxViewsRowBatch {
public:
    explicit BoxViewsRowBatch(IBoxViews& views) : views_(views) { views_.BeginRowBatch(); }
    ~BoxViewsRowBatch() { views_.EndRowBatch(); }
    BoxViewsRowBatch(const BoxViewsRowBatch&) = delete;
    BoxViewsRowBatch& operator=(const BoxViewsRowBatch&) = delete;

private:
    IBoxViews& views_;
};

// No view exists.
class CNullBoxViews final : public IBoxViews {
public:
    bool ViewExists(int) override { return false; }
    bool IsViewLoaded(int) override { return false; }
    int GetCurrentViewId() override { return 0; }
    int InsertInboxListRow(const CInboxRow&) override { return -1; }
    void InsertOutboxListRow(int, const COutboxRow&) override {}
    void UpdateOutboxListRow(int, const COutboxRow&) override {}
    void InsertSentListRow(const CSentboxRow&) override {}
    bool DeleteItemByData(int, std::int32_t) override { return false; }
    void AddDeletedInboxRow(const CInboxRow&) override {}
    void AddDeletedOutboxRow(const COutboxRow&) override {}
    void AddDeletedSentRow(const CSentboxRow&) override {}
    void ClearView(int) override {}
    void UpdateStatusBarCount(int) override {}
    void SetFolderCount(const std::string&, int) override {}
    void OnIncomingMessage(int, std::int32_t, std::int32_t) override {}
    void MarkGroupViewNotLoaded(const std::string&) override {}

    // The one shared instance the managers start with.
    static CNullBoxViews& Instance();
};

// Runs `fn` with the views on the UI thread (SendToUi; inline when called there) and
// waits for it. Does nothing for the null views. The caller holds no lock that the
// UI thread may take, unless it is the UI thread itself.
void RunOnViews(IBoxViews* views, const std::function<void(IBoxViews&)>& fn);

}  // namespace missivant
