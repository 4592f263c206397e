/*
 * Shows received messages and keeps three things in step when one is read: the record in the file,
 * the row in the model and the unread caption. Actions on a single message reload its record by
 * position and id under the file lock. Most commands pull the window's selection into the model
 * before they use it. The same selection is handed to the contact windows as a collection, walked
 * with a cursor kept in the view. The pane must be set before rows are selected or deleted, and
 * the box views before rows are deleted.
 */
#include "shell/ui/ViewInbox.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/BoxViews.h"
#include "gateway/ContactLookup.h"
#include "gateway/InboxManager.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "kit/InboxActions.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessagePane.h"
#include "storage/TextUtils.h"

namespace missivant {

using namespace listids;

CViewInbox::CViewInbox(wxWindow* parent, CInboxManager& inbox, IContactLookup& contacts, wxWindowID id)
    : CMessageFolderView(parent, InboxListTable(), kBitmapInboxImages, id),
      inbox_(inbox),
      contacts_(&contacts) {
    // The lambda follows contacts_ on each call, so a lookup given later through SetContactLookup
    // is used without setting the text source again.
    Model().SetTextSource(MakeInboxListTexts(inbox_, [this]() -> IContactLookup& { return *contacts_; }));
    BindCommands();
}

void CViewInbox::BindCommands() {
    BindPrintCommands();
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { MarkSelected(true); }, kCmdMarkRead);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { MarkSelected(false); }, kCmdMarkUnread);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CopySelectedRows(); }, kCmdCopy);
    // Update events come often, so these two handlers read stored flags instead of reloading a
    // record each time. ComputeMayMarkFlags sets the flags before the context menu opens.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(mayMarkRead_); }, kCmdMarkRead);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(mayMarkUnread_); }, kCmdMarkUnread);
    // Copy stays enabled without a selection; CopySelectedRows then returns false and leaves the
    // clipboard alone.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCmdCopy);
    // Reply and forward open the compose window on the one selected message.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ReplyToSelected(kComposeReply); }, kCmdReply);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ReplyToSelected(kComposeForward); }, kCmdForward);
    for (int id : {kCmdReply, kCmdForward})
        Bind(wxEVT_UPDATE_UI, &CViewInbox::OnUpdateNeedsOneSelected, this, id);
    // Reply links, contacts, groups and conversations need the reply-link and
    // contacts windows.
    // A reply carrying an Internet reply link: the reply-link window that appends the link.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ReplyToSelected(kCmdReplyWithLink); }, kCmdReplyWithLink);
    Bind(wxEVT_UPDATE_UI, &CViewInbox::OnUpdateNeedsOneSelected, this, kCmdReplyWithLink);
    // The senders as contacts: add, edit, and add with their groups.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunContactCommand(contactCommands_.add); }, kCmdAddToContacts);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunContactCommand(contactCommands_.edit); }, kCmdEditContact);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunContactCommand(contactCommands_.manageGroups); },
        kCmdAddToContactsAndGroups);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(MayAddToContacts()); }, kCmdAddToContacts);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(MayEditContact()); }, kCmdEditContact);
    // Only the presence of the handler counts here. An empty selection is caught later by
    // RunContactCommand.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(bool(contactCommands_.manageGroups)); },
        kCmdAddToContactsAndGroups);
    // A double click edits the sender's contact, or adds the sender as one.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        RunContactCommand(MayEditContact() ? contactCommands_.edit : contactCommands_.add);
    });
    // Show Conversation goes on to the frame, which opens it for the selected sender.
    Bind(wxEVT_UPDATE_UI, &CViewInbox::OnUpdateNeedsOneSelected, this, kCmdShowConversation);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewInbox::OnRightClick, this);
}

void CViewInbox::LoadInbox(int total) {
    std::optional<ProgressGuard> progress;
    // With a total of 0 or less there is no progress display, and the final Update is skipped by
    // the same test.
    if (total > 0) progress.emplace("Loading Inbox...", total);
    // No pumping while the Inbox's lock is held (the scan's file position is not
    // shared with any handler): the rows go into the model, which the window reads
    // only after EndModelChange.
    BeginModelChange();
    LoadInboxList(Model(), inbox_, *contacts_);
    EndModelChange();
    if (total > 0) Progress().Update(total);
    loaded_ = true;
}

int CViewInbox::InsertRow(const CInboxRow& row) {
    BeginModelChange();
    InsertInboxListRow(Model(), row, *contacts_);
    EndModelChange();
    return 0;
}

bool CViewInbox::UpdateRow(const CInboxRow& row) {
    // The model is changed first and reports whether it holds the row; then just that one line is
    // redrawn, found by its record position.
    if (!UpdateInboxListRow(Model(), row)) return false;
    RefreshItem(Model().FindByPosition(row.recordPosition));
    return true;
}

bool CViewInbox::ReloadRow(std::int32_t position, std::uint32_t id, CInboxRow& row) {
    // The row is reset so that nothing from an earlier use survives; position and id are the keys
    // for the reload. On false the caller holds only these keys and should not use the row.
    row = CInboxRow();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    auto lock = inbox_.LockFile();
    return inbox_.GetFile().IsOpen() && inbox_.GetFile().ReloadRow(row);
}

void CViewInbox::OnRowSelected(int index) {
    const FolderListRow shown = Model().GetRow(index);
    CInboxRow row;
    if (!ReloadRow(shown.position, shown.messageId, row)) return;
    CSentboxRow sentRow;
    // Without a Sent Items manager the look-up is skipped, and the pane gets a null sent message.
    const bool answered = sent_ != nullptr && replyIndex_.Find(*sent_, row.serverMessageId, sentRow);
    // Selecting many rows at once must not mark them read. The caption gets -1 only when the flag
    // changes, so selecting the same message again does not lower the count twice.
    if (!IsBulkSelecting() && row.readFlag != 1) {
        row.readFlag = 1;
        inbox_.UpdateCaption(-1);
    }
    // The file comes first: the list row is updated only if the manager accepted the record. The
    // pane shows the message in either case.
    if (inbox_.UpdateRow(row)) UpdateRow(row);
    if (trayReset_) trayReset_();
    pane_->ShowMessage(&row, answered ? &sentRow : nullptr, false);
}

void CViewInbox::ReplyToSelected(int mode) {
    PullSelection();
    const auto selection = Model().SnapshotSelection();
    if (selection.size() != 1) return;
    CInboxRow row;
    if (!ReloadRow(selection[0].first, selection[0].second, row)) return;
    // The Unicode text is preferred. When there is none, the pointer is null and the record's own
    // text is converted from UTF-8.
    const std::u16string* wide = row.GetUnicodeText(inbox_.GetFolder());
    const std::u16string text = wide != nullptr ? *wide : Utf16FromUtf8(row.messageText);
    // The mode is either the reply-link command id or a compose mode; any value other than the two
    // tested here forwards. A forward passes no number, as its recipient is still to be chosen.
    if (mode == kCmdReplyWithLink)
        ReplyWithReplyLink(row.senderNumber, text);
    else if (mode == kComposeReply)
        ReplyOrForwardMessage(kComposeReply, row.senderNumber, text,
                              GetServiceContext().GetMaxMessageChars());
    else
        ReplyOrForwardMessage(kComposeForward, std::nullopt, text, GetServiceContext().GetMaxMessageChars());
}

void CViewInbox::DeleteSelected() {
    wxBusyCursor wait;
    ChangeRows([this] { DeleteSelectedInboxRows(inbox_, Model(), *views_); });
    pane_->ShowNoMessage();
    // The manager recounts after the deletion, so this method need not work out how many of the
    // deleted rows were unread, as MarkSelected does with its delta.
    inbox_.Recount();
    UpdateStatusBarCount();
}

void CViewInbox::MarkSelected(bool read) {
    PullSelection();
    // The helper returns by how much the unread count changed. A delta of 0, for example when all
    // the rows were already in the wanted state, leaves the caption alone.
    const int delta = MarkSelectedInboxRows(inbox_, Model(), read);
    Refresh();
    if (delta != 0) inbox_.UpdateCaption(delta);
}

bool CViewInbox::CopySelectedRows() {
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    if (selected.empty()) return false;
    std::string text;
    // The text is complete before the clipboard is opened, so the clipboard is held only briefly.
    for (int index : selected) text += InboxCopyLine(Model(), index);
    if (!wxTheClipboard->Open()) {
        MessageBoxes().Show("Unable to open the Clipboard. These rows cannot be copied.", BoxIcon::Warning);
        return false;
    }
    wxTheClipboard->Clear();
    auto* data = new wxTextDataObject(wxString::FromUTF8(text.data(), text.size()));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    const bool ok = wxTheClipboard->SetData(data);
    if (!ok) {
        // errno is copied at once because building the message may call functions that change it.
        const int error = errno;
        MessageBoxes().Show("Unable to set Clipboard data, error: " + std::to_string(error) +
                                "\n\nThese rows cannot be copied.",
                            BoxIcon::Warning);
    }
    // Flush keeps the copied rows available after the program ends. It has to run before Close.
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
    return ok;
}

void CViewInbox::ComputeMayMarkFlags() {
    // Both commands are allowed unless exactly one record can be read. One message with readFlag 1
    // turns off Mark as Read only; three selected messages leave both on, whatever their flags.
    mayMarkRead_ = true;
    mayMarkUnread_ = true;
    PullSelection();
    const auto selected = Model().SnapshotSelection();
    if (selected.size() != 1) return;
    CInboxRow row;
    if (!ReloadRow(selected[0].first, selected[0].second, row)) return;
    if (row.readFlag == 1)
        mayMarkRead_ = false;
    else
        mayMarkUnread_ = false;
}

void CViewInbox::OnRightClick(wxListEvent& event) {
    // The flags must be ready before the menu is shown, since its update handlers read them.
    ComputeMayMarkFlags();
    wxMenu menu;
    AppendCommand(menu, kCmdReply, "&Reply");
    AppendCommand(menu, kCmdForward, "&Forward");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdDelete, "&Delete");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdMarkRead, "Mark as Read");
    AppendCommand(menu, kCmdMarkUnread, "Mark as Unread");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdAddToContacts, "Add to Contacts...");
    AppendCommand(menu, kCmdEditContact, "Edit Contact...");
    AppendCommand(menu, kCmdAddToContactsAndGroups, "Add to Contacts and Manage Groups...");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdCopy, "Copy selected Row/s to Clipboard");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

void CViewInbox::UpdateSenderNames(std::uint32_t contactId, const std::string& displayText) {
    const int count = Model().GetCount();
    // The display appears only for longer lists: 100 rows run without it, 101 rows show it.
    const bool progress = count > 100;
    if (progress) Progress().Show("Updating Inbox names...", count);
    for (int i = 0; i < count; ++i) {
        // Rows are matched by the contact id derived from the sender's number, so it does not
        // matter which name they show now. The new name is cut in the same way for each row.
        if (ContactIdFromNumber(Model().GetCell(i, inboxcol::kFrom)) == contactId)
            Model().SetCell(i, inboxcol::kDisplayName, CutListText(displayText));
    }
    if (progress) {
        Progress().Update(count);
        Progress().Close();
    }
    Refresh();
}

bool CViewInbox::MayAddToContacts() {
    if (!contactCommands_.add) return false;
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    // Several rows are accepted without looking at their senders. A single sender needs a usable
    // contact id and must not be known; without an isKnown function it counts as unknown.
    if (selected.size() >= 2) return true;
    CContactEntry entry;
    return selected.size() == 1 && FillContact(selected.front(), entry) &&
           !(contactCommands_.isKnown && contactCommands_.isKnown(entry.GetContactID()));
}

bool CViewInbox::MayEditContact() {
    // isKnown is required here, unlike in MayAddToContacts, because editing makes sense only for a
    // contact that is stored.
    if (!contactCommands_.edit || !contactCommands_.isKnown) return false;
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    CContactEntry entry;
    return selected.size() == 1 && FillContact(selected.front(), entry) &&
           contactCommands_.isKnown(entry.GetContactID());
}

void CViewInbox::RunContactCommand(const std::function<void(IQVRXContactCollection&)>& command) {
    // Calling an empty std::function would throw, so it is tested first. GetContactCount also
    // pulls the selection, so the command starts with the current rows.
    if (command && GetContactCount() > 0) command(*this);
}

bool CViewInbox::FillContact(int index, CContactEntry& entry) {
    entry = CContactEntry();
    entry.SetMobileNumber(std::string(Model().GetCell(index, inboxcol::kFrom)));
    entry.SetInternational(true);
    // The id is computed last, from the number and the international flag set above. Ids 0 and 1
    // are refused; 2 is the lowest that counts as a contact.
    return entry.UpdateContactID() > 1;
}

bool CViewInbox::GetFirstContact(CContactEntry& entry) {
    PullSelection();
    // A walk must start here: the selection is pulled once and the cursor goes back to 0.
    // GetNextContact does not pull again. With three rows the cursor moves through 0, 1 and 2, and
    // at 3 the next call returns false.
    contactCursor_ = 0;
    return GetNextContact(entry);
}

bool CViewInbox::GetNextContact(CContactEntry& entry) {
    const std::vector<int> selected = Model().GetSelectedIndexes();
    if (contactCursor_ >= static_cast<int>(selected.size())) return false;
    return FillContact(selected[static_cast<std::size_t>(contactCursor_++)], entry);
}

int CViewInbox::GetContactCount() {
    PullSelection();
    return Model().GetSelectedCount();
}

}  // namespace missivant
