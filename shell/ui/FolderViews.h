// The message folder views as the view manager keeps them: the Inbox, Outbox,
// Sent Items, Drafts, Deleted Items and Templates lists and the message view, each answering IManagedView
// (filled flag, fill, count, selection) and, for the lists, IFolderListRows (the row notices of the box
// managers). CFolderViewFactory makes them for the view manager's factories over the open profile's managers
// and contact look-up. UI thread only.
#pragma once

#include <string>

#include "gateway/InboxManager.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/TransferNotices.h"
#include "kit/MessagePane.h"
#include "shell/ui/ManagedView.h"
#include "shell/ui/ViewDeletedItems.h"
#include "shell/ui/ViewDrafts.h"
#include "shell/ui/ViewInbox.h"
#include "shell/ui/ViewMessage.h"
#include "shell/ui/ViewOutbox.h"
#include "shell/ui/ViewSentbox.h"
#include "shell/ui/ViewTemplates.h"

class wxWindow;

namespace missivant {

class CProfileSession;
class CViewManager;

class CInboxListView final : public CViewInbox, public IManagedView, public IFolderListRows {
public:
    CInboxListView(wxWindow* parent, CInboxManager& inbox, IContactLookup& contacts)
        : CViewInbox(parent, inbox, contacts), inbox_(inbox) {}

    bool IsLoaded() override { return CViewInbox::IsLoaded(); }
    // Filled with a progress display of as many steps as the Inbox has messages.
    void Load() override { LoadInbox(inbox_.GetMessageCount()); }
    void MarkNotLoaded() override { CViewInbox::ClearList(); }
    int GetItemCount() override { return CViewInbox::GetItemCount(); }
    void ClearSelection() override { CViewInbox::ClearSelection(); }

    int InsertInboxRow(const CInboxRow& row) override { return InsertRow(row); }
    void OnSentRowAdded(const CSentboxRow& row) override { GetSentReplyIndex().Add(row); }
    bool DeleteItemByData(std::int32_t position) override { return RemoveRow(position); }
    void ClearList() override { CViewInbox::ClearList(); }

private:
    CInboxManager& inbox_;
};

class COutboxListView final : public CViewOutbox,
                              public IManagedView,
                              public IFolderListRows,
                              public ITransferNotices {
public:
    using CViewOutbox::CViewOutbox;

    bool IsLoaded() override { return CViewOutbox::IsLoaded(); }
    void Load() override { LoadOutbox(); }
    void MarkNotLoaded() override { CViewOutbox::ClearList(); }
    int GetItemCount() override { return CViewOutbox::GetItemCount(); }
    void ClearSelection() override { CViewOutbox::ClearSelection(); }

    void InsertOutboxRow(const COutboxRow& row) override { InsertRow(row); }
    void UpdateOutboxRow(const COutboxRow& row) override { UpdateRow(row); }
    bool DeleteItemByData(std::int32_t position) override { return RemoveRow(position); }
    void ClearList() override { CViewOutbox::ClearList(); }

    void OnSendProgress(int phase, std::int32_t messageId) override {
        CViewOutbox::OnSendProgress(phase, messageId);
    }
    void OnOutboxRowSent(const COutboxRow& row) override { CViewOutbox::OnOutboxRowSent(row); }
};

class CSentboxListView final : public CViewSentbox,
                               public IManagedView,
                               public IFolderListRows,
                               public ITransferNotices {
public:
    using CViewSentbox::CViewSentbox;

    bool IsLoaded() override { return CViewSentbox::IsLoaded(); }
    void Load() override { LoadSentItems(); }
    void MarkNotLoaded() override { CViewSentbox::ClearList(); }
    int GetItemCount() override { return CViewSentbox::GetItemCount(); }
    void ClearSelection() override { CViewSentbox::ClearSelection(); }

    void InsertSentRow(const CSentboxRow& row) override { InsertRow(row); }
    bool DeleteItemByData(std::int32_t position) override { return RemoveRow(position); }
    void ClearList() override { CViewSentbox::ClearList(); }

    void OnSentStatus(int summaryCode, std::int32_t messageId) override {
        CViewSentbox::OnSentStatus(summaryCode, messageId);
    }
};

class CDraftsListView final : public CViewDrafts, public IManagedView, public IFolderListRows {
public:
    using CViewDrafts::CViewDrafts;

    bool IsLoaded() override { return CViewDrafts::IsLoaded(); }
    void Load() override { LoadDrafts(); }
    void MarkNotLoaded() override { CViewDrafts::ClearList(); }
    int GetItemCount() override { return CViewDrafts::GetItemCount(); }
    void ClearSelection() override { CViewDrafts::ClearSelection(); }

    void InsertOutboxRow(const COutboxRow& row) override { InsertRow(row); }
    void UpdateOutboxRow(const COutboxRow& row) override { UpdateRow(row); }
    bool DeleteItemByData(std::int32_t position) override { return RemoveRow(position); }
    void ClearList() override { CViewDrafts::ClearList(); }
};

class CDeletedItemsListView final : public CViewDeletedItems, public IManagedView, public IFolderListRows {
public:
    using CViewDeletedItems::CViewDeletedItems;

    bool IsLoaded() override { return CViewDeletedItems::IsLoaded(); }
    void Load() override { LoadDeletedItems(); }
    void MarkNotLoaded() override { DeleteAllRows(); }
    int GetItemCount() override { return CViewDeletedItems::GetItemCount(); }
    void ClearSelection() override { CViewDeletedItems::ClearSelection(); }

    void AddDeletedInboxRow(const CInboxRow& row) override { AddInboxRow(row); }
    void AddDeletedOutboxRow(const COutboxRow& row) override { AddOutboxRow(row); }
    void AddDeletedSentRow(const CSentboxRow& row) override { AddSentRow(row); }
    bool DeleteItemByData(std::int32_t position) override {
        return CViewDeletedItems::DeleteItemByData(position);
    }
    void ClearList() override { DeleteAllRows(); }
};

class CTemplatesListView final : public CViewTemplates, public IManagedView {
public:
    using CViewTemplates::CViewTemplates;

    bool IsLoaded() override { return CViewTemplates::IsLoaded(); }
    void Load() override { LoadTemplates(); }
    void MarkNotLoaded() override { CViewTemplates::ClearList(); }
    int GetItemCount() override { return CViewTemplates::GetItemCount(); }
    void ClearSelection() override { CViewTemplates::ClearSelection(); }
};

class CMessageContentView final : public CViewMessage, public IManagedView {
public:
    using CViewMessage::CViewMessage;

    bool IsLoaded() override { return true; }
    void Load() override {}
    int GetItemCount() override { return 0; }
    void ClearContent() override { ShowNoMessage(); }
};

// The message pane the lists talk to: the message view of the content row, made
// and shown (unless the preview pane is off) when a message is to be shown. It is
// also the printer of the recipient report (available while the message view exists).
class CMessagePaneSlot final : public IMessagePane, public IMessagePanePrinter {
public:
    explicit CMessagePaneSlot(CViewManager& views) : views_(views) {}

    void ShowMessage(const CInboxRow* received, const CSentboxRow* sent, bool toolbar) override;
    void ShowOutboxRow(const COutboxRow* row, bool toolbar) override;
    void ShowNoMessage() override;
    void PrintShown() override;
    void PreviewShown() override;

    // IMessagePanePrinter.
    bool IsAvailable() override { return Pane(false) != nullptr; }
    void SetSkipRecipientResults(bool skip) override { Printer().SetSkipRecipientResults(skip); }
    void ClearRecipientLines() override { Printer().ClearRecipientLines(); }
    void AddRecipientLine(const std::string& line) override { Printer().AddRecipientLine(line); }
    int GetRecipientLineCount() override { return Printer().GetRecipientLineCount(); }
    void SetShownMessageKind(int kind) override { Printer().SetShownMessageKind(kind); }
    std::string GetShownMessageText() override { return Printer().GetShownMessageText(); }
    void ShowSentRow(const CSentboxRow& row) override;
    void Print() override { Printer().Print(); }
    void PrintPreview() override { Printer().PrintPreview(); }

private:
    // The message view, made and put in the content row when `show`.
    CViewMessage* Pane(bool show);
    // The message view as printer; the null printer while it does not exist.
    IMessagePanePrinter& Printer();

    CViewManager& views_;
};

// After a compaction (every record position may have moved): the folder lists
// that were loaded (Inbox, Outbox, Drafts, Sent Items, Templates) filled again from
// their files; Deleted Items emptied and marked not loaded (filled when next shown);
// the Inbox's index of Sent Items dropped (built again when next needed).
void RefillViewsAfterCompaction(CViewManager& views);

// Makes the folder views of the open profile for the view manager.
class CFolderViewFactory {
public:
    CFolderViewFactory(CProfileSession& session, CViewManager& views);

    // A list view of `id` (a message folder or Templates) or nullptr when this factory has none.
    wxWindow* MakeListView(wxWindow* parent, int id);
    // The content view of `contentId` (the message view) or nullptr.
    wxWindow* MakeContentView(wxWindow* parent, int contentId);

    // Where a list view puts its selection count (the status bar's message pane).
    void SetStatusSink(std::function<void(const std::string&)> sink) { statusSink_ = std::move(sink); }

private:
    CProfileSession& session_;
    CViewManager& views_;
    CMessagePaneSlot pane_;
    std::function<void(const std::string&)> statusSink_;
};

}  // namespace missivant
