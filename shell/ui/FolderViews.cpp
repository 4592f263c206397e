/*
 * Joins the folder lists to the single message view and makes both over the open profile. A list
 * calls CMessagePaneSlot, which asks the view manager for the message view each time and keeps no
 * pointer to it, so the view may be absent or made later. The lists receive the address of the
 * factory's own pane_, so the factory has to outlive their use of it.
 */
#include "shell/ui/FolderViews.h"

#include <string>
#include <vector>

#include "shell/ProfileSession.h"
#include "shell/ViewIds.h"
#include "shell/ui/SentLumicardReport.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewSentbox.h"
#include "storage/SettingsFile.h"

namespace missivant {

// With show, the view manager is first told to switch the content row to the message view; without
// it, the view is only looked up. The result is null when there is no view or it is of another
// type, and callers have to test for that.
CViewMessage* CMessagePaneSlot::Pane(bool show) {
    if (show) views_.SwitchContentView(content_id::kMessage);
    auto* pane = dynamic_cast<CViewMessage*>(views_.GetMessageView());
    if (pane == nullptr) return nullptr;
    pane->SetDataFolder(GetSettingsFile().GetDataFolder());
    // The toolbar of a sent message acts on the Sent Items selection it shows.
    pane->SetSentItemsCommand([this](int command) {
        // The Sent Items view is looked up when the command arrives, not when the handler is set;
        // without that view the command does nothing.
        if (auto* sent = dynamic_cast<CViewSentbox*>(views_.GetSentboxView())) sent->OnPaneCommand(command);
    });
    return pane;
}

void CMessagePaneSlot::ShowMessage(const CInboxRow* received, const CSentboxRow* sent, bool toolbar) {
    CViewMessage* pane = Pane(true);
    if (pane == nullptr) return;
    if (sent == nullptr) {
        pane->ShowMessage(received, nullptr, toolbar);
        return;
    }
    // The pane gets a local copy of the row, with its link worked out from the data folder. The
    // copy ends with this call, so the pane may not keep the pointer.
    const CSentboxRow shown = SentRowWithLumicardLink(*sent, GetSettingsFile().GetDataFolder());
    pane->ShowMessage(received, &shown, toolbar);
}

void CMessagePaneSlot::ShowOutboxRow(const COutboxRow* row, bool toolbar) {
    if (CViewMessage* pane = Pane(true)) pane->ShowOutboxRow(row, toolbar);
}

// Looks the view up without showing it, so clearing a selection never brings the message view
// forward.
void CMessagePaneSlot::ShowNoMessage() {
    if (CViewMessage* pane = Pane(false)) pane->ShowNoMessage();
}

void CMessagePaneSlot::PrintShown() {
    if (CViewMessage* pane = Pane(false)) pane->PrintShown();
}

void CMessagePaneSlot::PreviewShown() {
    if (CViewMessage* pane = Pane(false)) pane->PreviewShown();
}

// The null printer lets the forwarding methods in the header call through without a test of their
// own; IsAvailable tells callers whether a real view is behind them. The reference is fetched anew
// for each call, as the view may come or go between calls.
IMessagePanePrinter& CMessagePaneSlot::Printer() {
    if (CViewMessage* pane = Pane(false)) return *pane;
    return CNullMessagePanePrinter::Instance();
}

void CMessagePaneSlot::ShowSentRow(const CSentboxRow& row) {
    CViewMessage* pane = Pane(true);
    if (pane == nullptr) return;
    // The recipient report shows its row here after handing over the lines to print: they stay.
    const std::vector<std::string> lines = pane->GetRecipientLines();
    // The lines were copied before this call and are put back in their old order after it. This
    // relies on the pane dropping its lines when it shows a row; otherwise they would appear
    // twice.
    pane->ShowSentRow(SentRowWithLumicardLink(row, GetSettingsFile().GetDataFolder()));
    for (const std::string& line : lines) pane->AddRecipientLine(line);
}

void RefillViewsAfterCompaction(CViewManager& views) {
    // Sent Items records moved: the replies' index is built again when next asked.
    if (auto* inbox = dynamic_cast<CViewInbox*>(views.GetInboxView()))
        inbox->GetSentReplyIndex().Invalidate();
    // A view that was not made or not loaded is skipped, as it holds no rows with old positions. A
    // loaded one is cleared before it is filled, so that rows from before the compaction do not
    // remain beside the new ones.
    for (const int id :
         {view_id::kInbox, view_id::kOutbox, view_id::kDrafts, view_id::kSentItems, view_id::kTemplates}) {
        auto* view = dynamic_cast<IManagedView*>(views.GetListView(id));
        if (view == nullptr || !view->IsLoaded()) continue;
        view->MarkNotLoaded();
        view->Load();
    }
    if (auto* deleted = dynamic_cast<IManagedView*>(views.GetDeletedItemsView())) deleted->MarkNotLoaded();
}

CFolderViewFactory::CFolderViewFactory(CProfileSession& session, CViewManager& views)
    : session_(session), views_(views), pane_(views) {}

// Each list is handed statusSink_ as it is made, so SetStatusSink has to be called before the view
// manager asks for its first list. An id that is not handled here gives nullptr.
wxWindow* CFolderViewFactory::MakeListView(wxWindow* parent, int id) {
    if (id == view_id::kInbox) {
        auto* view = new CInboxListView(parent, session_.GetInbox(), session_.GetContactStores().Lookup());
        view->SetSentboxManager(&session_.GetSentbox());
        view->SetMessagePane(&pane_);
        view->SetBoxViews(&views_);
        view->SetStatusSink(statusSink_);
        return view;
    }
    if (id == view_id::kOutbox) {
        auto* view = new COutboxListView(parent, session_.GetOutbox(), GetSettingsFile().GetDataFolder());
        view->SetMessagePane(&pane_);
        view->SetBoxViews(&views_);
        view->SetStatusSink(statusSink_);
        return view;
    }
    if (id == view_id::kSentItems) {
        auto* view = new CSentboxListView(parent, session_.GetSentbox(), GetSettingsFile().GetDataFolder(),
                                          session_.GetContactStores().Lookup());
        // The same object is passed in two roles, first as the message pane and then as the
        // printer.
        view->SetMessagePane(&pane_, &pane_);  // the recipient report prints through the message view
        view->SetBoxViews(&views_);
        // This check and the link look-up below capture nothing and read the data folder at each
        // call.
        view->SetLumicardCheck(
            [](const CSentboxRow& row) { return SentRowHasLumicard(GetSettingsFile().GetDataFolder(), row); });
        view->SetLumicardOfRow(
            [](const CSentboxRow& row) { return SentRowLumicard(row, GetSettingsFile().GetDataFolder()); });
        view->SetLumicardReportOpener(MakeLumicardReportOpener(session_));
        view->SetLumicardSampleOpener(MakeLumicardSampleOpener());
        view->SetReplyLinkResubmitter(MakeReplyLinkResubmitter());
        view->SetStatusSink(statusSink_);
        return view;
    }
    if (id == view_id::kDrafts) {
        // Drafts are read through the Outbox manager, the same one the Outbox list uses.
        auto* view = new CDraftsListView(parent, session_.GetOutbox(), GetSettingsFile().GetDataFolder());
        view->SetMessagePane(&pane_);
        view->SetBoxViews(&views_);
        view->SetStatusSink(statusSink_);
        return view;
    }
    if (id == view_id::kDeletedItems) {
        // Deleted messages come from three boxes, so this list needs all three managers.
        auto* view = new CDeletedItemsListView(parent, session_.GetInbox(), session_.GetOutbox(),
                                               session_.GetSentbox());
        view->SetMessagePane(&pane_);
        view->SetBoxViews(&views_);
        view->SetStatusSink(statusSink_);
        return view;
    }
    // Templates get no message pane and no box views: the list shows nothing in the message view
    // and takes no row notices.
    if (id == view_id::kTemplates) {
        auto* view = new CTemplatesListView(parent, session_.GetTemplates());
        view->SetStatusSink(statusSink_);
        return view;
    }
    return nullptr;
}

wxWindow* CFolderViewFactory::MakeContentView(wxWindow* parent, int contentId) {
    if (contentId != content_id::kMessage) return nullptr;
    return new CMessageContentView(parent, GetSettingsFile().GetDataFolder(),
                                   session_.GetContactStores().Lookup());
}

}  // namespace missivant
