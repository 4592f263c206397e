/*
 * Carries out the commands of the search results window on the rows chosen in it. IsEnabled
 * decides what is offered and Execute sends a command to its handler, which takes the rows from
 * the result model, changes the stores and then brings the model and the host window into line.
 * The rows are a snapshot of the last search, so handlers that touch a stored message or contact
 * read the record again first, and some offer a new search when the two disagree. The model keeps
 * the place of a first/next walk itself, so two walks over it must not be mixed.
 */
#include "contacts/SearchActions.h"

#include <unordered_set>
#include <vector>

#include "contacts/ContactStores.h"
#include "contacts/SearchFilter.h"
#include "contacts/SearchSeams.h"
#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/UiServices.h"

namespace missivant {

namespace {

using namespace searchcmd;

constexpr const char* kOutOfDate =
    "The Search result window is out of date.\n\nWould you like to refresh this view?";

// Puts `n` in place of each "%d" and copies everything else, a lone "%" included. Looking at p[1]
// stays within the text, since after the last character it is the terminating zero.
std::string Format(const char* pattern, int n) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out.append(std::to_string(n));
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

// Just 1 is singular, here and in Verb, so 0 reads as "0 Contacts".
const char* ContactWord(int n) {
    return n == 1 ? "Contact" : "Contacts";
}
const char* Verb(int n) {
    return n == 1 ? "is" : "are";
}

// Both kinds are kept in the outbox file, so one editor path serves them.
bool IsOutgoingEditable(int kind) {
    return kind == kFolderOutbox || kind == kFolderDraft;
}

// Re-reads the row of (id, position) under the manager's lock and runs `change` on
// it; a position below 0 is never read.
template <class Row, class Manager, class Lock, class Change>
bool WithStoredRow(Manager& manager, [[maybe_unused]] Lock lock, std::uint32_t id, std::int32_t position,
                   Row& row, Change change) {
    // `lock` is a parameter taken before the call, so it covers the reload and `change` together
    // and no other user of the lock can alter the record between them.
    if (position < 0 || !manager.GetFile().IsOpen()) return false;
    row.messageId = static_cast<std::int32_t>(id);
    row.SetRecordPosition(position);
    // When the row cannot be reloaded, `change` does not run and the answer is false, the same as
    // when `change` itself refuses.
    if (!manager.GetFile().ReloadRow(row)) return false;
    return change(manager.GetFile(), row);
}

// Clears the deleted flag of a stored row and writes it back. On success `row` holds the restored
// record, which the caller uses to update lists and counters.
template <class Row, class Manager, class Lock>
bool Restore(Manager& manager, Lock lock, std::uint32_t id, std::int32_t position, Row& row) {
    return WithStoredRow(manager, std::move(lock), id, position, row, [](auto& file, Row& r) {
        // The stored flags decide, not those of the result row: a message restored elsewhere in
        // the meantime, or purged, is left alone and reported as not restored.
        if (!r.deletedFlag || r.purgedFlag) return false;
        r.deletedFlag = 0;
        return file.UpdateRow(r);
    });
}

// A row that cannot be read counts as not deleted, so it does not bring up the warning about
// permanent deletion.
template <class Row, class Manager, class Lock>
bool IsStoredDeleted(Manager& manager, Lock lock, std::uint32_t id, std::int32_t position) {
    Row row;
    return WithStoredRow(manager, std::move(lock), id, position, row,
                         [](auto&, Row& r) { return r.deletedFlag != 0; });
}

}  // namespace

// The mode is tested first, so a message command run over contact results finds nothing.
// FirstContact does the same the other way round.
bool CSearchActions::FirstMessage(CMessageSummary& out) {
    return model_.GetResultMode() == search::kModeMessages && model_.GetFirstMessage(out);
}

bool CSearchActions::FirstContact(CContactEntry& out) {
    return model_.GetResultMode() == search::kModeContacts && model_.GetFirstContact(out);
}

// True just when the user agreed and the search ran again. The rows may then be different ones, so
// callers stop after this call and use no index they held before it.
bool CSearchActions::AskRefresh(const std::string& text) {
    if (MessageBoxes().AskYesNo(text) != BoxAnswer::Yes) return false;
    host_.Refresh();
    return true;
}

// Decides which rows a bulk command takes. The choice is counted with the selection switched off;
// if that gives 3 rows they are used, and if it gives 0 the selected rows are used instead.
// Switching it off first matters, because an earlier command may have left it on.
void CSearchActions::ChooseRowsForBulk() {
    model_.SetUseSelection(false);
    model_.SetUseSelection(model_.GetChosenCount() == 0);
}

bool CSearchActions::IsEnabled(int command) {
    const int count = model_.GetChosenCount();
    const bool messages = model_.GetResultMode() == search::kModeMessages;
    const bool contacts = model_.GetResultMode() == search::kModeContacts;
    CMessageSummary message;
    CContactEntry contact;
    // A source index of -1 marks a contact of the contacts file itself. Just the first chosen
    // contact is looked at, so a mixed choice can pass here and is sorted out by the handler.
    const auto firstInternal = [&] { return FirstContact(contact) && contact.GetSourceIndex() == -1; };
    switch (command) {
        case kEditMessage:
            // A non-zero openFlag marks a row that an undelete has changed since the search; such
            // a row is not offered for editing.
            return count == 1 && FirstMessage(message) && IsOutgoingEditable(message.folderKind) &&
                   message.openFlag == 0;
        case kForward:
            // Stays enabled with no row chosen; ForwardMessage does nothing then.
            return count <= 1;
        case kReply:
            return count <= 1 && (!messages || (FirstMessage(message) && message.folderKind == kFolderInbox));
        case kViewDeliveryStatus:
            return count == 1 && FirstMessage(message) && message.folderKind == kFolderSentbox;
        case kDelete:
            // In contact results the first contact must be an internal one, while DeleteContacts
            // counts and leaves out the read-only ones behind it.
            return count > 0 && (!contacts || firstInternal());
        case kUndelete:
            // searchFlag is the deleted mark of the result row. The first row alone enables the
            // command, and UndeleteMessages passes over rows without the mark.
            return count > 0 && (!messages || (FirstMessage(message) && message.searchFlag != 0));
        case kManageGroups:
            return count > 0 && contacts && firstInternal();
        case kEditContact:
            return count == 1 && contacts && firstInternal();
        case kNewMessage:
        case kNewPersonalisedMessage:
            return contacts && count > 0;
        case kPrint:
            return messages;
        default:
            return true;
    }
}

// True means that the command belongs to this class, not that it did anything; handlers that find
// nothing to do just return. False leaves an unknown command to the caller.
bool CSearchActions::Execute(int command) {
    switch (command) {
        case kNewMessage:
            NewMessage(false);
            return true;
        case kNewPersonalisedMessage:
            NewMessage(true);
            return true;
        case kManageGroups:
            ManageGroups();
            return true;
        case kEditContact:
            EditContact();
            return true;
        // One handler serves both commands, because the result mode, and not the command, decides
        // what is exported.
        case kExportContacts:
        case kExportMessages:
            Export();
            return true;
        case kDelete:
            Delete();
            return true;
        case kSelectAll:
            SelectAll();
            return true;
        case kPrint:
            Print();
            return true;
        case kEditMessage:
            EditMessage();
            return true;
        case kForward:
            ForwardMessage();
            return true;
        case kReply:
            ReplyMessage();
            return true;
        case kViewDeliveryStatus:
            ViewDeliveryStatus();
            return true;
        case kUndelete:
            UndeleteMessages();
            return true;
        default:
            return false;
    }
}

void CSearchActions::NewMessage(bool personalised) {
    if (model_.GetResultMode() != search::kModeContacts || !SearchComposeOpeners().IsAvailable()) return;
    SearchComposeOpeners().NewMessageToContacts(&model_, personalised);
}

void CSearchActions::ManageGroups() {
    if (model_.GetContactCount() < 1) {
        MessageBoxes().Show(
            "Nothing selected.\n\nFirst select the Contacts you wish to manage, then try again.",
            BoxIcon::Information);
        return;
    }
    host_.ManageGroups(&model_);
}

// Works on the first selected row and, after a successful edit, rewrites that row's cells, so the
// results stay current without a new search.
void CSearchActions::EditContact() {
    const int index = model_.GetFirstSelected();
    if (index < 0) return;
    CContactEntry contact;
    if (!model_.LoadContactAt(index, contact)) {
        AskRefresh(
            "Unable to load the contact. Has the underlying content changed? You should refresh the screen "
            "and try "
            "again.\n\nRefresh now?");
        return;
    }
    // Only contacts of the contacts file are edited: a linked or external contact has
    // no record to store the edit in.
    if (contact.GetSourceIndex() != -1 || contact.GetFilePosition() < 0) {
        MessageBoxes().Show("External Contacts are read-only and cannot be edited.", BoxIcon::Information);
        return;
    }
    // On false the row keeps its old cells.
    if (!host_.EditContact(contact)) return;
    model_.SetCell(index, resultcol::kFirstName, contact.GetFirstName());
    model_.SetCell(index, resultcol::kSurname, contact.GetSurname());
    model_.SetCell(index, resultcol::kDisplayName, contact.DisplayName());
    model_.SetCell(index, resultcol::kMobile, contact.GetMobileNumber());
    // The custom fields have neighbouring columns, so field 0 goes to kCustom1 and field 2 to
    // kCustom1 + 2.
    for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i)
        model_.SetCell(index, resultcol::kCustom1 + i, contact.GetCustomField(i));
}

// Contact results are handed over as they are, while for messages the rows are chosen first, so
// that the exporter walks the same rows as were counted here.
void CSearchActions::Export() {
    if (!SearchExporter().IsAvailable()) return;
    if (model_.GetResultMode() == search::kModeContacts) {
        SearchExporter().ExportContacts(&model_);
        return;
    }
    ChooseRowsForBulk();
    if (model_.GetMessageCount() == 0) {
        MessageBoxes().Show(
            "No messages have been selected for export. Please select messages, then try again.",
            BoxIcon::Information);
        return;
    }
    SearchExporter().ExportMessages(&model_);
}

void CSearchActions::Print() {
    if (model_.GetResultMode() != search::kModeMessages) return;
    host_.PreviewMessageReport(&model_);
}

void CSearchActions::Delete() {
    if (model_.GetResultMode() == search::kModeContacts)
        DeleteContacts();
    else if (model_.GetResultMode() == search::kModeMessages)
        DeleteMessages();
}

// Runs in stages: gather the contacts, ask, flag the stored records as deleted, then remove the
// rows and tell the contact store. The early returns up to the question leave everything
// unchanged.
void CSearchActions::DeleteContacts() {
    // Walk once and keep the contacts: each is handed out once, whatever the rows do.
    std::vector<CContactEntry> deletable;
    // A contact may stand in several result rows; by its id it is kept once, so the number in the
    // question is of contacts and not of rows.
    std::unordered_set<std::uint32_t> seen;
    int readOnly = 0;
    {
        ProgressGuard progress("One moment...", model_.GetContactCount());
        CContactEntry contact;
        int step = 0;
        for (bool ok = model_.GetFirstContact(contact); ok; ok = model_.GetNextContact(contact)) {
            // Updates the progress at steps 1, 11, 21 and so on, since doing it for each row would
            // slow the walk.
            if (++step % 10 == 1) Progress().Update(step);
            if (contact.GetSourceIndex() != -1)
                ++readOnly;
            else if (seen.insert(contact.GetContactID()).second)
                deletable.push_back(contact);
        }
    }
    const int n = static_cast<int>(deletable.size());
    if (n == 0 && readOnly == 0) {
        MessageBoxes().Show("No Contacts have been selected.\n\nSelect one of more Contacts, then try again.",
                            BoxIcon::Information);
        return;
    }
    // The choice held read-only contacts and nothing else, so there is nothing to ask.
    if (n == 0) {
        MessageBoxes().Show(std::string("The selected ")
                                .append(ContactWord(readOnly))
                                .append(" ")
                                .append(Verb(readOnly))
                                .append(" Read-Only and cannot be deleted."),
                            BoxIcon::Information);
        return;
    }
    std::string question;
    if (readOnly == 0) {
        question = std::string("You are about to delete ")
                       .append(std::to_string(n))
                       .append(" ")
                       .append(ContactWord(n))
                       .append(".\n\nContinue?");
    } else {
        // With 2 deletable and 1 read-only contact the text is "2 Contacts are ready for
        // deletion.", "1 Contact is read-only and cannot be deleted." and "Delete 2 Contacts
        // Now?".
        question = std::to_string(n)
                       .append(" ")
                       .append(ContactWord(n))
                       .append(" ")
                       .append(Verb(n))
                       .append(" ready for deletion.\n")
                       .append(std::to_string(readOnly))
                       .append(" ")
                       .append(ContactWord(readOnly))
                       .append(" ")
                       .append(Verb(readOnly))
                       .append(" read-only and cannot be deleted.\n\nDelete ")
                       .append(std::to_string(n))
                       .append(" ")
                       .append(ContactWord(n))
                       .append(" Now?");
    }
    if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return;
    if (!stores_.contacts) return;

    CContactsManager& contacts = stores_.contacts->Contacts();
    std::unordered_set<std::uint32_t> deleted;
    {
        ProgressGuard progress("Deleting...", n);
        int step = 0;
        for (CContactEntry& contact : deletable) {
            if (++step % 10 == 1) Progress().Update(step);
            // A contact without a record (a linked folder's) is never read at -1.
            if (contact.GetFilePosition() < 0) continue;
            // The record is read into a copy so that its id can be compared with the one from the
            // search. If the position now holds another contact the ids differ and it is skipped;
            // without the test the wrong contact would be deleted.
            CContactEntry stored = contact;
            if (!contacts.GetFile().ReloadContact(stored) || stored.GetContactID() != contact.GetContactID())
                continue;
            // The record stays in the file with its deleted mark set. The id joins `deleted` only
            // when the write succeeds, and rows and indexes are cleaned up from that set.
            stored.SetDeleted(true);
            if (contacts.GetFile().UpdateContact(stored)) deleted.insert(contact.GetContactID());
        }
    }
    host_.ShowStaticMessage("Almost done, please wait...");
    // The number asked about chooses the way: a small deletion takes out rows and ids singly, a
    // larger one rebuilds the store and searches again.
    if (n <= kOneByOneLimit) {
        // Rows of the deleted contacts go; the walk starts again after each removal.
        for (int index = model_.GetFirstRowIndex(); index >= 0;) {
            const CSearchResultRow& row = model_.GetRow(index);
            const std::string source = model_.GetCell(index, resultcol::kSource);
            // The id alone is not enough, because a row from an external source can carry the same
            // id; that row has to stay.
            if ((source == "Internal" || source == resultcol::kFolderSourceKey) && deleted.count(row.itemData)) {
                model_.DeleteRow(index);
                // A removal moves the rows behind it, so the walk cannot go on from the old index.
                index = model_.GetFirstRowIndex();
            } else {
                index = model_.GetNextRowIndex();
            }
        }
        // Takes the deleted ids out of the contact store one at a time, which the other branch
        // leaves to Rebuild.
        for (const std::uint32_t id : deleted) contacts.ForgetContact(id);
    } else {
        // Whether or not any contact view was ever opened, the stores are rebuilt, so
        // no group or index keeps a deleted contact; then the search runs again.
        contacts.Rebuild();
        host_.Refresh();
    }
    host_.ShowResultCount();
    host_.CloseStaticMessage();
    // Sent after the store and the rows have been brought up to date, so a listener that reads
    // them back does not meet the deleted contacts.
    contacts.NotifyContactsDeleted();
    // The counts differ when a contact had no record position, its record could not be reloaded or
    // held another id, or the write failed: 5 asked and 4 written brings up this message.
    if (static_cast<int>(deleted.size()) != n) {
        MessageBoxes().Show(std::string("Not all selected contacts were deleted.\n\nSelected for deletion:")
                                .append(std::to_string(n))
                                .append("\nDeleted:")
                                .append(std::to_string(deleted.size()))
                                .append("\n\nPlease contact support if error persist"),
                            BoxIcon::Warning);
    }
}

// Sorts the chosen messages by the manager that owns them, asks once, lets each manager delete its
// own and then drops the rows. The controls are off for the whole time, so each way out has to
// switch them on again.
void CSearchActions::DeleteMessages() {
    host_.EnableControls(false);
    // Has to come before the count and the walk, because both depend on which rows count as
    // chosen.
    ChooseRowsForBulk();
    const int count = model_.GetMessageCount();
    std::vector<std::uint32_t> outbox, inbox, sent;
    bool permanent = false;
    CMessageSummary s;
    for (bool ok = model_.GetFirstMessage(s); ok; ok = model_.GetNextMessage(s)) {
        // The flags are read again: a row may be out of date.
        switch (s.folderKind) {
            // Drafts and Outbox messages go into one list, since the outbox manager owns both.
            case kFolderDraft:
            case kFolderOutbox:
                outbox.push_back(s.messageId);
                // One message that is already deleted is enough to turn the question into the
                // warning. The lock is taken anew for each row and is not held while the question
                // is open.
                if (stores_.outbox)
                    permanent |= IsStoredDeleted<COutboxRow>(*stores_.outbox, stores_.outbox->Lock(),
                                                             s.messageId, s.recordPosition);
                break;
            case kFolderInbox:
                inbox.push_back(s.messageId);
                if (stores_.inbox)
                    permanent |= IsStoredDeleted<CInboxRow>(*stores_.inbox, stores_.inbox->LockFile(),
                                                            s.messageId, s.recordPosition);
                break;
            case kFolderSentbox:
                sent.push_back(s.messageId);
                if (stores_.sent)
                    permanent |= IsStoredDeleted<CSentboxRow>(*stores_.sent, stores_.sent->LockFile(),
                                                              s.messageId, s.recordPosition);
                break;
            default:
                break;
        }
    }
    if (count >= 1) {
        const std::string question =
            permanent
                ? Format(
                      "You are about to Delete %d messages.\n\nMessages that are already deleted will be "
                      "deleted permanently.\n\nContinue?",
                      count)
                : Format("You are about to Delete %d messages.\n\nContinue?", count);
        // Nothing has been deleted yet at this point, so a refusal just gives the controls back.
        if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) {
            host_.EnableControls(true);
            return;
        }
    }
    if (!outbox.empty() && stores_.outbox) stores_.outbox->DeleteMessages(outbox);
    if (!inbox.empty() && stores_.inbox) stores_.inbox->DeleteMessages(inbox);
    if (!sent.empty() && stores_.sent) stores_.sent->DeleteMessages(sent);
    // Each removal shifts the rows, so the first chosen one is asked for again until none is left.
    for (int index = model_.GetFirstRowIndex(); index >= 0; index = model_.GetFirstRowIndex())
        model_.DeleteRow(index);
    host_.ShowResultCount();
    host_.EnableControls(true);
}

// Looks the message up in the outbox file, checks that it can still be edited and opens it in the
// matching compose window. Each refusal has its own message, and the order of the checks decides
// which one is shown when several apply.
void CSearchActions::EditMessage() {
    CMessageSummary s;
    if (!FirstMessage(s) || !IsOutgoingEditable(s.folderKind) || !stores_.outbox) return;
    COutboxRow row;
    bool found = false;
    {
        // The lock covers the search through the file; the checks, questions and compose windows
        // below use the copy in `row`.
        auto lock = stores_.outbox->Lock();
        COutboxFile& file = stores_.outbox->GetFile();
        if (!file.IsOpen()) return;
        // Looks by message id from the first row on and does not use the stored position, so the
        // message is found even if its record has moved.
        for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
            if (static_cast<std::uint32_t>(row.messageId) == s.messageId) {
                found = true;
                break;
            }
    }
    if (!found) return;
    // Tested ahead of the deleted flag, since the text for a deleted message says it can be
    // undeleted, which is not so once it is purged.
    if (row.purgedFlag) {
        AskRefresh(
            "This message has already been permanently deleted.\n\nWould you like to refresh this view?");
        return;
    }
    // The result row still says draft but the stored one does not, so the message has left Drafts
    // since the search.
    if (s.folderKind == kFolderDraft && row.draftFlag == 0) {
        AskRefresh("This Message is no longer a draft message.\n\nWould you like to refresh this view?");
        return;
    }
    // Both are needed: a row with its sent flag set but no server id can still be opened.
    if (row.sentFlag != 0 && row.serverMessageId != 0) {
        AskRefresh("This message has already been sent.\n\nWould you like to refresh this view?");
        return;
    }
    if (row.deletedFlag) {
        MessageBoxes().Show(
            "This message has been deleted.\n\nYou can undelete this message from the Deleted Items view.",
            BoxIcon::Information);
        return;
    }
    if (!SearchComposeOpeners().IsAvailable()) return;
    // The batch flag of the stored row tells the personalised compose window from the ordinary
    // one.
    if (row.batchFlag != 0)
        SearchComposeOpeners().OpenMessageInPersComposeDlg(row);
    else
        SearchComposeOpeners().OpenSearchResultInExtComposeDlg(row);
}

// Hands on the text from the result row with an empty sender, so nothing is read from the box
// file; ReplyMessage passes the row's sender as well.
void CSearchActions::ForwardMessage() {
    CMessageSummary s;
    if (!FirstMessage(s) || !SearchComposeOpeners().IsAvailable()) return;
    SearchComposeOpeners().ReplyOrForwardMessage(4, std::string(), s.message);
}

void CSearchActions::ReplyMessage() {
    CMessageSummary s;
    if (!FirstMessage(s) || !SearchComposeOpeners().IsAvailable()) return;
    SearchComposeOpeners().ReplyOrForwardMessage(1, s.from, s.message);
}

void CSearchActions::ViewDeliveryStatus() {
    CMessageSummary s;
    if (!FirstMessage(s)) return;
    if (s.openFlag != 0) {
        AskRefresh(kOutOfDate);
        return;
    }
    // rfind with position 0 can match at the start alone, so this tests that the kind name begins
    // with "Sentbox".
    if (s.GetKindName().rfind("Sentbox", 0) != 0 || !stores_.sent) return;
    CSentboxRow row;
    // Changes nothing: the callback just says yes, and the call serves to read the row under the
    // lock. The lock is gone again before the host shows the status.
    if (WithStoredRow(*stores_.sent, stores_.sent->LockFile(), s.messageId, s.recordPosition, row,
                      [](auto&, CSentboxRow&) { return true; }))
        host_.ShowDeliveryStatus(row);
}

// Restores the chosen deleted messages one by one: the stored record first, then the box's list
// and counters, then the Deleted Items view and last the result row. `changed` collects whether
// the results have fallen behind, which leads to one question at the end instead of one for each
// message.
void CSearchActions::UndeleteMessages() {
    if (model_.GetResultMode() != search::kModeMessages) return;
    bool changed = false;
    bool inboxChanged = false;
    IBoxViews* views = stores_.views;
    CMessageSummary s;
    for (bool ok = model_.GetFirstMessage(s); ok; ok = model_.GetNextMessage(s)) {
        // The row's index is taken right after the walk has moved, for the cells that are set at
        // the end of this round.
        const int index = model_.GetCurrentRow();
        // A row an earlier undelete changed is out of date until the next search.
        if (s.openFlag != 0) {
            changed = true;
            continue;
        }
        if (s.searchFlag == 0) continue;
        // A loaded Deleted Items view without this message shows that the result row is behind, so
        // nothing is restored and a refresh is offered at the end.
        if (host_.IsDeletedItemsLoaded() && !host_.DeletedItemsHasRow(s.recordPosition, s.messageId)) {
            changed = true;
            continue;
        }
        bool restored = false;
        if (s.folderKind == kFolderSentbox && stores_.sent) {
            CSentboxRow row;
            restored = Restore(*stores_.sent, stores_.sent->LockFile(), s.messageId, s.recordPosition, row);
            if (restored) {
                if (views) views->InsertSentListRow(row);
                // Just a row with summary code 0 goes back into the index.
                if (row.statusSummaryCode == 0) stores_.sent->GetIndex().SetAt(row);
            }
        } else if ((s.folderKind == kFolderOutbox || s.folderKind == kFolderDraft) && stores_.outbox) {
            COutboxRow row;
            restored = Restore(*stores_.outbox, stores_.outbox->Lock(), s.messageId, s.recordPosition, row);
            if (restored) {
                const bool draft = s.folderKind == kFolderDraft;
                if (views) views->InsertOutboxListRow(draft ? kViewDrafts : kViewOutbox, row);
                // An Outbox message goes back into the send queue, while a draft must not, or it
                // would be sent.
                if (!draft) stores_.outbox->GetQueue().Add(row);
                stores_.outbox->UpdateCounters(draft ? 1 : 0);
            }
        } else if (s.folderKind == kFolderInbox && stores_.inbox) {
            CInboxRow row;
            restored = Restore(*stores_.inbox, stores_.inbox->LockFile(), s.messageId, s.recordPosition, row);
            if (restored) {
                if (views) views->InsertInboxListRow(row);
                // The recount is put off until the walk is over, so restoring 20 messages costs
                // one recount and not 20.
                inboxChanged = true;
            }
        }
        if (!restored) continue;
        changed = true;
        // If the view cannot drop the row, the whole run stops here; messages restored so far stay
        // restored and the rest are not touched.
        if (host_.IsDeletedItemsLoaded() && !host_.DeleteDeletedItemsRow(s.recordPosition, s.messageId)) {
            MessageBoxes().Show(
                "A Message was undeleted, but the Deleted Item View could not be updated.\n\nYou should "
                "close the "
                "Search screen, then execute the Compact Folders function from the file menu before you "
                "continue.",
                BoxIcon::Warning);
            // This return skips the recount after the loop, so it is done here. The flag is set
            // only where the inbox pointer has been tested, so the pointer is not null.
            if (inboxChanged) stores_.inbox->Recount();
            return;
        }
        // Takes the deleted mark off the row and marks it as changed, so a second undelete before
        // the next search passes over it and offers a refresh instead.
        model_.SetCell(index, resultcol::kDeleted, std::string());
        model_.SetCell(index, resultcol::kDirty, "1");
    }
    if (inboxChanged) stores_.inbox->Recount();
    // Also reached when nothing was restored but a row proved to be out of date.
    if (changed)
        AskRefresh(
            "One or more messages were undeleted and the Search result window is now out of date.\n\nWould "
            "you like "
            "to refresh this view?");
}

// Opens what suits the row: the contact editor, the delivery status of a sent message, or the
// message editor. An Inbox message ends up in EditMessage, which returns at once for it.
void CSearchActions::DoubleClick() {
    if (model_.GetResultMode() == search::kModeContacts) {
        EditContact();
        return;
    }
    CMessageSummary s;
    if (!FirstMessage(s)) return;
    if (s.GetKindName().rfind("Sentbox", 0) == 0)
        ViewDeliveryStatus();
    else
        EditMessage();
}

}  // namespace missivant
