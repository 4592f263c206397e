// What the Find and Manage window does with what it found, without the window:
// messages to the contacts found, group assignment, editing and deleting contacts,
// and editing, forwarding, replying to, inspecting, deleting, restoring, exporting
// and printing messages, with the rules that enable each command. Every action
// takes the chosen rows of the result model and checks the stored records again,
// since rows may be out of date. The window's own parts (its search, dialogs,
// report preview, Deleted Items view) are reached through ISearchActionHost. UI
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "contacts/SearchResultsModel.h"

namespace missivant {

class CContactStores;
class CInboxManager;
class COutboxManager;
class CSentboxManager;
class CSentboxRow;
class IBoxViews;

// Command ids of the window's tasks, menus and accelerators.
namespace searchcmd {
inline constexpr int kNewMessage = 27054;
inline constexpr int kNewPersonalisedMessage = 32857;
inline constexpr int kManageGroups = 33048;
inline constexpr int kEditContact = 33049;
inline constexpr int kExportContacts = 32914;
inline constexpr int kExportMessages = 33045;
inline constexpr int kDelete = 32773;
inline constexpr int kSelectAll = 57642;
inline constexpr int kPrint = 57607;
inline constexpr int kEditMessage = 33011;
inline constexpr int kForward = 33013;
inline constexpr int kReply = 33014;
inline constexpr int kViewDeliveryStatus = 33015;
inline constexpr int kUndelete = 33079;
}  // namespace searchcmd

class ISearchActionHost {
public:
    virtual ~ISearchActionHost() = default;
    // Runs the search again (the window's Find).
    virtual void Refresh() {}
    virtual void ShowResultCount() {}
    virtual void EnableControls(bool /*enable*/) {}
    // The group assignment dialog over the contacts, modal.
    virtual void ManageGroups(IQVRXContactCollection* /*contacts*/) {}
    // The contact properties dialog on a stored contact; true after OK (the entry is
    // the contact as stored).
    virtual bool EditContact(CContactEntry& /*contact*/) { return false; }
    virtual void PreviewMessageReport(IQVRXMessageCollection* /*messages*/) {}
    // The delivery results window of a sent message (its id and position set).
    virtual void ShowDeliveryStatus(const CSentboxRow& /*row*/) {}
    // The Deleted Items view of the main window.
    virtual bool IsDeletedItemsLoaded() { return false; }
    virtual bool DeletedItemsHasRow(std::int32_t /*position*/, std::uint32_t /*messageId*/) { return false; }
    virtual bool DeleteDeletedItemsRow(std::int32_t /*position*/, std::uint32_t /*messageId*/) {
        return false;
    }
    // The main window's "please wait" message.
    virtual void ShowStaticMessage(const std::string& /*text*/) {}
    virtual void CloseStaticMessage() {}
};

// What the actions change. Any pointer may be null: actions on it do nothing.
struct SearchActionStores {
    CContactStores* contacts = nullptr;
    CInboxManager* inbox = nullptr;
    COutboxManager* outbox = nullptr;
    CSentboxManager* sent = nullptr;
    IBoxViews* views = nullptr;  // the folder views
};

class CSearchActions {
public:
    // Above this many contacts a delete flags the records and rebuilds the stores once.
    static constexpr int kOneByOneLimit = 10;

    CSearchActions(CSearchResultsModel& model, SearchActionStores stores, ISearchActionHost& host)
        : model_(model), stores_(stores), host_(host) {}

    // Whether a command is enabled now.
    bool IsEnabled(int command);
    // Runs a command (true when the id is one of the window's).
    bool Execute(int command);

    void NewMessage(bool personalised);
    void ManageGroups();
    void EditContact();
    void Export();
    void Print();
    void SelectAll() { model_.SelectAll(); }
    // The task buttons "Select All" and "Unselect All": check marks.
    void CheckAll(bool checked) { model_.CheckAll(checked); }
    void Delete();
    void DeleteContacts();
    void DeleteMessages();
    void EditMessage();
    void ForwardMessage();
    void ReplyMessage();
    void ViewDeliveryStatus();
    void UndeleteMessages();
    void DoubleClick();

private:
    bool FirstMessage(CMessageSummary& out);
    bool FirstContact(CContactEntry& out);
    // Chooses checked rows when any row is checked, else the selection.
    void ChooseRowsForBulk();
    bool AskRefresh(const std::string& text);

    CSearchResultsModel& model_;
    SearchActionStores stores_;
    ISearchActionHost& host_;
};

}  // namespace missivant
