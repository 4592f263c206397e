// Fixture of the find-and-manage tests: the contacts fixture's stores plus the
// three box managers over box files of the same profile folder, recipient files,
// linked sources that hand out their contacts, and a result model.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "contacts/ContactSearch.h"
#include "contacts/ContactsFixture.h"
#include "contacts/MessageSearch.h"
#include "contacts/SearchResultsModel.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/Dispatcher.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxFile.h"

namespace missivant::test {

// A collection over a vector of contacts.
class VectorContacts : public IQVRXContactCollection {
public:
    // Filled from outside. The walk below reads it by position, so a refill needs a new
    // GetFirstContact.
    std::vector<CContactEntry> contacts;
    bool GetFirstContact(CContactEntry& out) override {
        at_ = 0;
        return GetNextContact(out);
    }
    // At the end it returns false and leaves out unchanged. Further calls keep returning false
    // until GetFirstContact starts again.
    bool GetNextContact(CContactEntry& out) override {
        if (at_ >= contacts.size()) return false;
        out = contacts[at_++];
        return true;
    }
    int GetContactCount() override { return static_cast<int>(contacts.size()); }
    // Refuses each removal, so the collection acts as a read-only one.
    bool RemoveContact(const CContactEntry&) override { return false; }

private:
    std::size_t at_ = 0;
};

// Linked sources whose folders and sources hand out their contacts.
class WalkableSources : public FakeLinkedSources {
public:
    // f must be the index of an existing folder. The collection is refilled on each call, so
    // contacts added to the folder later are picked up.
    IQVRXContactCollection* GetFolderContacts(int f) override { return Fill(walks_[f], folders[f].contacts); }
    IQVRXContactCollection* GetSourceContacts(int s) override {
        // Sources are kept from key 100 upwards, so source 0 uses 100 and does not collide with
        // folder 0. This holds while there are fewer than 100 folders.
        return Fill(walks_[100 + s], sources[s].contacts);
    }

private:
    // Copies the contacts in ascending id order, the order of the map. It does not reset the read
    // position, so callers begin with GetFirstContact.
    static IQVRXContactCollection* Fill(VectorContacts& c, const std::map<std::uint32_t, CContactEntry>& m) {
        c.contacts.clear();
        for (const auto& [id, e] : m) c.contacts.push_back(e);
        return &c;
    }
    // Owns the collections whose addresses are handed out. A std::map keeps its elements in place
    // when others are added, so those pointers stay valid as long as this object.
    std::map<int, VectorContacts> walks_;
};

// Message tests add rows first, then call OpenBoxes, then Run, and read the outcome from model
// through Rows or Ids. Contact tests need no box rows and can go straight to Run.
class SearchFixture : public ContactsFixture {
protected:
    static constexpr std::int64_t kDay = 1750032000;  // 2025-06-16 00:00:00 UTC

    void SetUp() override {
        // Comes first because the lines below use the profile folder and the stores of the base
        // fixture.
        ContactsFixture::SetUp();
        ui.AdoptCurrentThread();
        CSettingsFile& settings = GetSettingsFile();
        settings.SetDataFolder(folder());
        settings.SetUsername("anna");
        // Reports the profile as open for the length of a test. TearDown clears it again, as it
        // does with the linked sources, so that neither setting reaches the next test.
        settings.SetProfileOpenCheck([] { return true; });
        inbox.SetFolder(folder());
        outbox.SetFolder(folder());
        sent.SetFolder(folder());
        inbox.SetViews(&views);
        outbox.SetViews(&views);
        sent.SetViews(&views);
        views.ExistAndLoad({kViewInbox, kViewOutbox, kViewSentItems, kViewDrafts, kViewDeletedItems});
        // WriteRecipients opens its files in this folder. Missing parent folders are created too,
        // and an existing folder is no error.
        std::filesystem::create_directories(GetMessagesFolder(folder()));
        stores.SetLinkedSources(&linked);
        model.SetContactSource(&source);
    }
    void TearDown() override {
        // The boxes are closed while their folder still belongs to a running fixture, so this must
        // come before the base TearDown.
        inbox.Close();
        outbox.Close();
        sent.Close();
        stores.SetLinkedSources(nullptr);
        GetSettingsFile().SetProfileOpenCheck(nullptr);
        ContactsFixture::TearDown();
    }

    // Writes the box files (before OpenBoxes).
    void AddSent(CSentboxRow row) { sentRows.push_back(std::move(row)); }
    // Only collects the row. Nothing is written until OpenBoxes, so rows added after that call do
    // not reach the file.
    void AddInbox(CInboxRow row) { inboxRows.push_back(std::move(row)); }
    void AddOutbox(COutboxRow row) { outboxRows.push_back(std::move(row)); }
    // Call it once per test, since the collected rows are not cleared afterwards. A failed ASSERT
    // leaves this function but not the test that called it.
    void OpenBoxes() {
        {
            // Each file object lives in a block of its own, so it is destroyed before the manager
            // opens the same file.
            CSentboxFile file;
            ASSERT_TRUE(file.Open(folder(), CSentboxFile::kFileName));
            for (auto& r : sentRows) ASSERT_TRUE(file.AddRow(r));
        }
        {
            CInboxFile file;
            ASSERT_TRUE(file.Open(folder(), CInboxFile::kFileName));
            for (auto& r : inboxRows) ASSERT_TRUE(file.AddRow(r));
        }
        {
            COutboxFile file;
            ASSERT_TRUE(file.Open(folder(), COutboxFile::kFileName));
            for (auto& r : outboxRows) ASSERT_TRUE(file.AddRow(r));
        }
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    }
    // The recipient file of a message: (key, number, status) per recipient.
    void WriteRecipients(std::uint32_t messageId,
                         const std::vector<std::tuple<std::uint32_t, std::string, int>>& list) {
        CRecipientFile file;
        ASSERT_TRUE(
            file.Open(GetMessagesFolder(folder()), MakeRecipientFileName(MakeMessageBaseName(messageId))));
        for (const auto& [key, number, status] : list) {
            CRecipientRecord r;
            // The record keeps the key as a signed 32-bit number, so keys from 2147483648 upwards
            // are stored as negative values with the same bits.
            r.key = static_cast<std::int32_t>(key);
            r.number = number;
            r.status = status;
            ASSERT_TRUE(file.AddRecipient(r));
        }
    }
    static CSentboxRow Sent(std::int32_t id, const std::string& to, const std::string& text,
                            std::int64_t time) {
        CSentboxRow r;
        r.messageId = id;
        r.recipientsText = to;
        r.messageText = text;
        r.timeStamp = time;
        // The base name follows from the id, so message 1 gets "msg_1". Outbox does the same,
        // while Inbox sets no base name.
        r.fileBaseName = "msg_" + std::to_string(id);
        return r;
    }
    static CInboxRow Inbox(std::int32_t id, const std::string& from, const std::string& text,
                           std::int64_t time) {
        CInboxRow r;
        r.messageId = id;
        r.senderNumber = from;
        r.messageText = text;
        r.timeStamp = time;
        return r;
    }
    static COutboxRow Outbox(std::int32_t id, const std::string& to, const std::string& text,
                             std::int64_t time) {
        COutboxRow r;
        r.messageId = id;
        r.recipientsText = to;
        r.messageText = text;
        r.timeStamp = time;
        r.fileBaseName = "msg_" + std::to_string(id);
        return r;
    }

    ContactSearchStores ContactStoresOf() { return {&contacts(), &groups(), &linked, &sent, folder()}; }
    MessageSearchStores MessageStoresOf() { return {&sent, &inbox, &outbox, &stores, folder()}; }

    static CSearchFilterParameters Filter(int type, int criterion, int op, const std::string& value,
                                          int scope) {
        CSearchFilterParameters f;
        f.searchType = type;
        f.criterion = criterion;
        // Derived from type and criterion so that the two cannot disagree. The time fields keep
        // their defaults, so a date search has to set them itself.
        f.valueKind = search::GetValueKind(type, criterion);
        f.op = op;
        f.value = value;
        f.scope = scope;
        return f;
    }
    // Any type other than contacts is run as a message search. Both kinds write into the same
    // model.
    void Run(const CSearchFilterParameters& f) {
        if (f.searchType == search::kTypeContacts)
            SearchContacts(f, ContactStoresOf(), model);
        else
            SearchMessages(f, MessageStoresOf(), model);
    }
    // The cells of every row, joined by "|".
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < model.GetRowCount(); ++i) {
            std::string line;
            // The bar follows each cell, the last one included: cells "a" and "b" give "a|b|".
            for (const auto& c : model.GetRow(i).cells) line.append(c).append("|");
            out.push_back(line);
        }
        return out;
    }
    // The ids come in list order, so comparing them also checks how the rows are sorted.
    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < model.GetRowCount(); ++i) out.push_back(model.GetRow(i).itemData);
        return out;
    }

    QueueDispatcher ui;
    // Declared after ui because it takes its address, and destroyed before it for the same reason.
    ScopedUiDispatcher scope{&ui};
    // Stands before the box managers, which hold a pointer to it, so it is destroyed after them.
    FakeBoxViews views;
    CInboxManager inbox;
    COutboxManager outbox;
    CSentboxManager sent;
    WalkableSources linked;
    // Refers to linked, which therefore has to be declared above it.
    CStoreSearchContactSource source{stores.Contacts(), linked};
    CSearchResultsModel model;
    std::vector<CSentboxRow> sentRows;
    std::vector<CInboxRow> inboxRows;
    std::vector<COutboxRow> outboxRows;
};

}  // namespace missivant::test
