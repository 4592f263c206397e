// CViewInbox: the list of received messages. Fills itself from the Inbox file,
// marks a message read when the user selects it and shows it in the message
// pane (with the sent message it answers), deletes (to Deleted Items through
// IBoxViews), marks read / unread, copies rows to the clipboard, and hands its
// selected senders out as a contact collection. Reply and forward open the
// compose window; the contact and group commands (and a double click) go to the
// contact windows given with SetContactCommands.
//
// Made by the view manager with the inbox manager and a contact lookup; the
// Sent Items manager, message pane, box views, status sink and tray reset are
// set afterwards (each has a null default). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/SentReplyIndex.h"
#include "shell/ui/MessageFolderView.h"
#include "storage/ContactCollection.h"

namespace missivant {

class CInboxManager;
class CInboxRow;
class CSentboxManager;
class CSentboxRow;
class IContactLookup;

// What the Inbox's contact commands open, over its selected senders; each may be empty.
struct InboxContactCommands {
    std::function<bool(std::uint32_t contactId)> isKnown;  // a stored contact has the id
    std::function<void(IQVRXContactCollection& senders)> add;
    std::function<void(IQVRXContactCollection& senders)> edit;
    std::function<void(IQVRXContactCollection& senders)> manageGroups;
};

class CViewInbox : public CMessageFolderView, public IQVRXContactCollection {
public:
    CViewInbox(wxWindow* parent, CInboxManager& inbox, IContactLookup& contacts, wxWindowID id = wxID_ANY);

    void SetSentboxManager(CSentboxManager* sent) { sent_ = sent; }
    void SetContactLookup(IContactLookup& contacts) { contacts_ = &contacts; }
    void SetContactCommands(InboxContactCommands commands) { contactCommands_ = std::move(commands); }
    // Add to Contacts (33090) is offered for one sender who is no contact yet or for
    // several rows, Edit Contact (33093) for one sender who is one.
    bool MayAddToContacts();
    bool MayEditContact();
    // Runs when a selection clears the tray icon's new-message state.
    void SetTrayReset(std::function<void()> reset) { trayReset_ = std::move(reset); }

    // Reads every live row of the Inbox file (newest on top). The rows are read
    // under the manager's file lock and the display is updated only after it is
    // released. `total` > 0 shows the progress display with that many steps.
    void LoadInbox(int total);

    // Entry points of IBoxViews (the view manager calls these).
    int InsertRow(const CInboxRow& row);  // on top; returns its index (0)
    bool UpdateRow(const CInboxRow& row);
    // The sent-message index of the reply look-up: Add each row put into Sent
    // Items, Invalidate after Sent Items was compacted or closed.
    CSentReplyIndex& GetSentReplyIndex() { return replyIndex_; }

    // Writes `displayText` into "Display Name" of every row from that contact.
    void UpdateSenderNames(std::uint32_t contactId, const std::string& displayText);

    // Commands.
    void DeleteSelected() override;
    // Opens the compose window replying to (kComposeReply) or forwarding
    // (kComposeForward) the one selected message.
    void ReplyToSelected(int mode);
    void MarkSelected(bool read);
    // Copies the selected rows; false when nothing was put on the clipboard.
    bool CopySelectedRows();
    void ComputeMayMarkFlags();
    bool MayMarkRead() const { return mayMarkRead_; }
    bool MayMarkUnread() const { return mayMarkUnread_; }

    // IQVRXContactCollection over the selected senders.
    bool GetFirstContact(CContactEntry& entry) override;
    bool GetNextContact(CContactEntry& entry) override;
    int GetContactCount() override;
    bool RemoveContact(const CContactEntry&) override { return false; }

protected:
    void OnRowSelected(int index) override;

private:
    // Re-reads the row at (position, id) under the file lock.
    bool ReloadRow(std::int32_t position, std::uint32_t id, CInboxRow& row);
    bool FillContact(int index, CContactEntry& entry);
    void OnRightClick(wxListEvent& event);
    void RunContactCommand(const std::function<void(IQVRXContactCollection&)>& command);
    void BindCommands();

    CInboxManager& inbox_;
    IContactLookup* contacts_;
    CSentboxManager* sent_ = nullptr;
    std::function<void()> trayReset_;
    CSentReplyIndex replyIndex_;
    bool mayMarkRead_ = true;
    bool mayMarkUnread_ = true;
    int contactCursor_ = 0;
    InboxContactCommands contactCommands_;
};

}  // namespace missivant
