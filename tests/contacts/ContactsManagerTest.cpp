/*
 * Runs the contact store against real files in a temporary folder and checks the data file, the
 * index from id to file position, the in-memory map and the views after changes. Tests mostly add
 * contacts through the fixture, act through contacts() or groups(), and read the outcome back from
 * the same objects. Where the answer has to come from disk, stores.Close() and stores.Open() run
 * first, so that nothing held in memory can supply it. Notifications collect as text in
 * listener.calls and message boxes in boxes.shown, in the order they happen. Offsets rest on fixed
 * records of 836 bytes whose last four bytes are a marker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "contacts/ContactsFixture.h"
#include "contacts/ContactsManager.h"

namespace missivant::test {
namespace {

using ContactsManagerTest = ContactsFixture;

// A collection over a list of entries; RemoveContact drops the entry when allowed
// (like a view dropping a selected row), and counts how often it was asked.
class ListCollection : public IQVRXContactCollection {
public:
    // Public, so that a test can fill the list and later see which entries the delete took out.
    std::vector<CContactEntry> items;
    // When false, RemoveContact refuses and the list never shrinks, so a loop that waits for an
    // empty collection would not end.
    bool removable = true;
    int removeCalls = 0;
    // Rewinds the cursor and shares the end check with GetNextContact, so an empty list gives
    // false here too.
    bool GetFirstContact(CContactEntry& out) override {
        at_ = 0;
        return GetNextContact(out);
    }
    // At the end the output entry is left as it was, so a caller must test the result before using
    // the entry.
    bool GetNextContact(CContactEntry& out) override {
        if (at_ >= items.size()) return false;
        out = items[at_++];
        return true;
    }
    int GetContactCount() override { return static_cast<int>(items.size()); }
    // Matches by id, not by position, and leaves the cursor alone. After item 0 was handed out the
    // cursor is 1; erasing item 0 moves the old item 1 into its place, and GetNextContact would
    // then hand out the old item 2. A walk that removes as it goes therefore has to start again
    // with GetFirstContact.
    bool RemoveContact(const CContactEntry& c) override {
        // Counted before the refusal, so that refused calls show up in the total as well.
        ++removeCalls;
        if (!removable) return false;
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->GetContactID() == c.GetContactID()) {
                items.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    std::size_t at_ = 0;
};

// Returns the whole data file as one string, flagged or damaged records included, so comparing two
// results shows whether any byte was written in between.
std::string ContactsBytes(const TempDir& dir) {
    return ReadFile(dir / "contacts_fs2.dat");
}

// A refused add must leave file, index and map as they were. The file is compared as bytes because
// a record appended and then ignored would not show in the two counts.
TEST_F(ContactsManagerTest, AddRefusesDuplicatesAndNumbersWithoutDigits) {
    const std::uint32_t id = Add("07700900123", "Ann");
    // The expected id is the last nine digits of the number, 700900123, behind a leading 1. This
    // is why the spelling with +44 below counts as the same contact.
    EXPECT_EQ(id, 1700900123u);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"ContactAdded 1700900123"});
    const std::string before = ContactsBytes(dir);

    // The first number differs from Ann's as text but shares her id; the other three hold no digit
    // from which an id could be made.
    for (const char* number : {"+44 7700 900123", "abc", "", "..."}) {
        CContactEntry entry = Contact(number);
        EXPECT_FALSE(contacts().AddContact(entry, true)) << number;
    }
    EXPECT_EQ(ContactsBytes(dir), before);  // byte-identical
    EXPECT_EQ(contacts().GetIndex().GetCount(), 1);
    EXPECT_EQ(contacts().GetContacts().GetContactCount(), 1);

    // Without the map flag only the index takes it.
    CContactEntry quiet = Contact("07700900999");
    // The second argument decides whether the map takes the contact too. The store then knows the
    // id while the map, which the views list from, does not.
    ASSERT_TRUE(contacts().AddContact(quiet, false));
    EXPECT_TRUE(contacts().HasContact(quiet.GetContactID()));
    EXPECT_FALSE(contacts().GetContacts().Contains(quiet.GetContactID()));
    EXPECT_TRUE(contacts().IsModified());
}

// A block of new contacts goes in with one write, in order, each indexed at its
// place; a block holding one contact that could not be added alone writes nothing.
TEST_F(ContactsManagerTest, BlockAddWritesAllOrNothing) {
    Add("07700900123", "Ann");
    const std::string before = ContactsBytes(dir);
    // In each pair the first number could be added alone and the second one spoils the block, so a
    // version that wrote as it went would leave the first one behind in the file.
    const std::vector<std::vector<const char*>> refused = {
        {"07700900001", "+44 7700 900123"},  // stored already
        {"07700900001", "abc"},              // no digits
        {"07700900001", "447700900001"},     // twice in the block
    };
    for (const auto& numbers : refused) {
        std::vector<CContactEntry> entries;
        for (const char* number : numbers) entries.push_back(Contact(number));
        std::vector<CContactEntry*> block;
        // The pointers are taken in a second loop, once the entries are complete; taken during
        // push_back they would dangle as soon as the vector grew.
        for (auto& entry : entries) block.push_back(&entry);
        EXPECT_FALSE(contacts().AddContacts(block)) << numbers[1];
    }
    EXPECT_EQ(ContactsBytes(dir), before);
    EXPECT_EQ(contacts().GetIndex().GetCount(), 1);

    std::vector<CContactEntry> entries = {Contact("07700900001", "B"), Contact("07700900002", "C")};
    ASSERT_TRUE(contacts().AddContacts({&entries[0], &entries[1]}));
    for (int i = 0; i < 2; ++i) {
        std::int32_t position = -1;
        ASSERT_TRUE(contacts().GetIndex().Lookup(entries[i].GetContactID(), position));
        // Ann's record fills position 0, so the new contacts land at 1 * 836 = 836 and 2 * 836 =
        // 1672, in the order of the block.
        EXPECT_EQ(position, (i + 1) * static_cast<std::int32_t>(CContactEntry::kRecordSize));
        EXPECT_EQ(entries[i].GetFilePosition(), position);
        CContactEntry stored;
        // The position is the only thing set on this entry, so the name compared below must come
        // from the record in the file.
        stored.SetFilePosition(position);
        ASSERT_TRUE(contacts().GetFile().ReloadContact(stored));
        EXPECT_EQ(stored.DisplayName(), entries[i].DisplayName());
    }
    // The earlier bytes form the start of the new file, which shows that the block was appended
    // and Ann's record was not rewritten.
    EXPECT_EQ(ContactsBytes(dir).substr(0, before.size()), before);
    // An empty block has nothing to refuse and counts as success.
    EXPECT_TRUE(contacts().AddContacts({}));
}

// The entry to change comes from the map because an update needs the file position that a
// looked-up entry carries. The views are told in a separate call, RefreshContactViews, after the
// record is written.
TEST_F(ContactsManagerTest, UpdateRewritesInPlaceAndRefreshesViews) {
    const std::uint32_t id = Add("07700900123", "Ann");
    CContactEntry entry;
    ASSERT_TRUE(contacts().GetContacts().Lookup(id, entry));
    entry.SetSurname("Lee");
    ASSERT_TRUE(contacts().UpdateContact(entry, true));
    EXPECT_TRUE(contacts().RefreshContactViews(entry));
    EXPECT_EQ(listener.calls.back(), "ContactChanged 1700900123");

    // Reopening drops the changed entry from memory, so the surname read below has to come from
    // the rewritten record.
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    CContactEntry reread;
    ASSERT_TRUE(contacts().FindContactByID(id, reread, false));
    EXPECT_EQ(reread.GetSurname(), "Lee");

    CContactEntry stranger = Contact("07700900555");
    stranger.UpdateContactID();
    stranger.SetFilePosition(0);  // another contact's record: refused
    EXPECT_FALSE(contacts().UpdateContact(stranger, true));
}

// The formatted number is stored with the record when a contact is added or
// changed, not only when something asks for it.
TEST_F(ContactsManagerTest, TheFormattedNumberIsStoredWhenAContactIsSaved) {
    // Not international, so the formatted number is the dialling code followed by the digits
    // without their leading zero: 44 and 7700900123 give 447700900123.
    CContactEntry entry = Contact("07700 900123", "Ann");
    entry.SetCountryCode("44");
    entry.SetInternational(false);
    ASSERT_TRUE(contacts().AddContact(entry, true));
    CContactEntry other = Contact("07700 900124", "Bob");
    other.SetCountryCode("353");
    other.SetInternational(false);
    ASSERT_TRUE(contacts().AddContact(other, false));
    // The second contact is first stored under 353. Expecting 277700900124 afterwards shows that
    // UpdateContact works the formatted number out again and does not keep the one saved by the
    // add.
    other.SetCountryCode("27");  // the number stays; its code changes
    ASSERT_TRUE(contacts().UpdateContact(other, false));

    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    CContactEntry reread;
    ASSERT_TRUE(contacts().FindContactByID(1700900123, reread, false));
    EXPECT_EQ(reread.GetProperty(CONTACT_PROPERTY_FORMATTED_NO), "447700900123");
    ASSERT_TRUE(contacts().FindContactByID(1700900124, reread, false));
    EXPECT_EQ(reread.GetProperty(CONTACT_PROPERTY_FORMATTED_NO), "277700900124");
}

// Loading must step over a bad record by its fixed length and carry on. Five records are written:
// the second gets a broken marker and the fourth is flagged as deleted, so contacts one, three and
// five remain.
TEST_F(ContactsManagerTest, DamagedRecordHidesNoLaterContact) {
    Add("07700900001");
    Add("07700900002");
    Add("07700900003");
    CContactEntry gone = Contact("07700900004");
    gone.UpdateContactID();
    gone.SetDeleted(true);
    // Written straight through the file object, so the manager is not involved and the deleted
    // record just takes the fourth place on disk.
    ASSERT_TRUE(contacts().GetFile().AddContact(gone));
    Add("07700900005");
    // The stores are closed before the file is changed from outside and reopened after, so the
    // load meets the damage.
    stores.Close();
    {
        // Break the marker of the second record.
        std::fstream f(dir / "contacts_fs2.dat", std::ios::in | std::ios::out | std::ios::binary);
        // The second record starts at 836 and its marker sits 832 bytes further in, at 1668, the
        // last four bytes of that record.
        f.seekp(836 + 832);
        f.write("\0\0\0\0", 4);
    }
    ASSERT_TRUE(stores.Open(folder()));
    // The deleted record is not counted as damage, and the user gets a single warning for the
    // load.
    EXPECT_EQ(contacts().GetDamagedRecordCount(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);
    std::set<std::uint32_t> ids;
    for (const auto& [id, pos] : contacts().GetIndex().Map()) ids.insert(id);
    EXPECT_EQ(ids, (std::set<std::uint32_t>{1700900001, 1700900003, 1700900005}));
    EXPECT_EQ(contacts().GetContacts().GetContactCount(), 3);
    // This setting stands at five, the number of records written, while the map holds three
    // contacts.
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kContactItemCount), 5);
    // A hidden contact cannot be stored a second time.
    CContactEntry again = Contact("07700900005");
    EXPECT_FALSE(contacts().AddContact(again, true));
}

// Three entries stay on the path that deletes contacts singly and takes each out of the
// collection. The selection mixes two stored contacts with an external one, which has no record
// here to delete.
TEST_F(ContactsManagerTest, DeleteOneByOneUpdatesGroupsMapsAndViews) {
    const std::uint32_t a = Add("07700900001");
    const std::uint32_t b = Add("07700900002");
    const std::uint32_t c = Add("07700900003");
    const std::uint32_t g = AddGroup("Friends");
    for (auto id : {a, b, c}) ASSERT_TRUE(groups().UpdateGroupMembership(g, id, true));
    // Adding contacts and members has already produced calls, so the list is emptied to make the
    // counts below cover the delete alone.
    listener.calls.clear();

    ListCollection selection;
    CContactEntry e;
    contacts().GetContacts().Lookup(a, e);
    selection.items.push_back(e);
    contacts().GetContacts().Lookup(c, e);
    selection.items.push_back(e);
    CContactEntry external = Contact("07700900009");
    external.UpdateContactID();
    // A source index marks the entry as coming from a linked source. It leaves the selection like
    // the others but causes no ContactRemoved, which is why two are expected and not three.
    external.SetSourceIndex(0);
    selection.items.push_back(external);

    contacts().DeleteContacts(&selection);
    EXPECT_TRUE(selection.items.empty());
    EXPECT_EQ(Members(g), std::vector<std::uint32_t>{b});
    EXPECT_EQ(groups().GetGroupMemberCount(g), 1);
    EXPECT_FALSE(contacts().HasContact(a));
    EXPECT_FALSE(contacts().GetContacts().Contains(c));
    EXPECT_TRUE(contacts().HasContact(b));
    EXPECT_EQ(listener.Count("ContactRemoved"), 2);
    // The closing notice must come after the single removals, once the stores are in their final
    // state.
    EXPECT_EQ(listener.calls.back(), "ContactsDeleted");
    EXPECT_EQ(listener.Count("ReloadGroupsView"), 0);  // no rebuild on this path

    // The deletes are on disk: a reload does not bring them back.
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_EQ(contacts().GetIndex().GetCount(), 1);
}

// The delete loop may not rely on the collection shrinking. With removal refused, the same two
// contacts keep coming back and the loop has to notice that it has dealt with them.
TEST_F(ContactsManagerTest, OneByOneDeleteEndsWhateverRemoveAnswers) {
    const std::uint32_t a = Add("07700900001");
    const std::uint32_t b = Add("07700900002");
    ListCollection stuck;
    stuck.removable = false;  // hands the same contacts out again and again
    CContactEntry e;
    contacts().GetContacts().Lookup(a, e);
    stuck.items.push_back(e);
    contacts().GetContacts().Lookup(b, e);
    stuck.items.push_back(e);
    contacts().DeleteContacts(&stuck);
    EXPECT_FALSE(contacts().HasContact(a));
    EXPECT_FALSE(contacts().HasContact(b));
    EXPECT_EQ(stuck.removeCalls, 2);  // each contact handled once
}

// Eleven entries take the bulk path, which reloads the views once at the end in place of a notice
// for each contact.
TEST_F(ContactsManagerTest, BulkDeleteFlagsThenPrunesAndReloadsOnce) {
    std::vector<std::uint32_t> ids;
    // Two digits from 10 to 23 complete the number, so it keeps its eleven digits and the ids
    // differ.
    for (int i = 0; i < 14; ++i) ids.push_back(Add("077009001" + std::to_string(10 + i)));
    const std::uint32_t g1 = AddGroup("One");
    const std::uint32_t g2 = AddGroup("Two");
    for (auto id : ids) ASSERT_TRUE(groups().UpdateGroupMembership(g1, id, true));
    // The second group holds one contact that will be deleted and one that stays, so pruning must
    // reach each group and still spare the survivor.
    ASSERT_TRUE(groups().UpdateGroupMembership(g2, ids[0], true));
    ASSERT_TRUE(groups().UpdateGroupMembership(g2, ids[13], true));
    // The listener reports two group views, which gives the two UnloadGroupView calls, 0 and 1,
    // expected below.
    listener.groupViews = 2;
    listener.calls.clear();

    ListCollection selection;
    for (int i = 0; i < 11; ++i) {
        CContactEntry e;
        contacts().GetContacts().Lookup(ids[i], e);
        selection.items.push_back(e);
    }
    contacts().DeleteContacts(&selection);
    EXPECT_EQ(selection.items.size(), 11u);  // the bulk path does not touch the collection
    EXPECT_EQ(contacts().GetIndex().GetCount(), 3);
    EXPECT_EQ(Members(g1), (std::vector<std::uint32_t>{ids[11], ids[12], ids[13]}));
    EXPECT_EQ(Members(g2), std::vector<std::uint32_t>{ids[13]});
    EXPECT_EQ(groups().GetGroups().Find(g1)->GetMemberCount(), 3);
    EXPECT_EQ(groups().GetGroups().Find(g2)->GetMemberCount(), 1);
    // The whole list is compared, so an extra reload, a missing one or a different order fails
    // here.
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"ReloadGroupsView", "ReloadContactsView", "UnloadGroupView 0",
                                        "UnloadGroupView 1", "ReloadInboxView", "ContactsDeleted"}));
}

TEST_F(ContactsManagerTest, BulkReadsReadTheFileAsItStands) {
    const std::uint32_t a = Add("07700900001", "A");
    const std::uint32_t b = Add("07700900002", "B");
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    // Each call opens its own bulk read and ends it on return, so one call cannot use what another
    // has loaded. The name is taken while the bulk read is still alive.
    const auto bulkName = [&](std::uint32_t id) {
        CContactsManager::CBulkRead bulk(contacts());
        CContactEntry entry;
        return contacts().FindContactByID(id, entry, false) ? entry.DisplayName() : std::string("(none)");
    };
    EXPECT_EQ(bulkName(b), "B");

    // Between two bulk reads the file is rewritten in place, grows, is emptied and
    // grows back to the size it had: each bulk read sees what the file holds then.
    CContactEntry entry;
    ASSERT_TRUE(contacts().GetContacts().Lookup(b, entry));
    entry.SetDisplayName("B2");
    ASSERT_TRUE(contacts().UpdateContact(entry, true));
    EXPECT_EQ(bulkName(b), "B2");
    const std::uint32_t c = Add("07700900003", "C");
    EXPECT_EQ(bulkName(c), "C");
    EXPECT_EQ(bulkName(a), "A");
    // The file held three records, 2508 bytes, before it was emptied, and holds three again after
    // D, E and F. Comparing sizes alone would not reveal the change, though D now stands where A
    // stood.
    ASSERT_TRUE(contacts().DeleteAll());
    EXPECT_EQ(bulkName(a), "(none)");
    const std::uint32_t d = Add("07700900004", "D");
    Add("07700900005", "E");
    const std::uint32_t f = Add("07700900006", "F");
    EXPECT_EQ(bulkName(d), "D");
    EXPECT_EQ(bulkName(f), "F");
    // C's old place, 1672, now holds F, so an answer here would mean a stale index or image.
    EXPECT_EQ(bulkName(c), "(none)");
}

// The number-only look-up of a bulk pass gives the numbers the whole contacts give:
// their own dialling code, the settings' code when they have none, plain digits when
// international; a reused entry carries nothing of the contact before; a record that
// no longer holds the id is not found.
TEST_F(ContactsManagerTest, NumberLookupMatchesTheWholeContact) {
    CContactEntry own = Contact("087 1234567", "Own");
    own.SetCountryCode("353");
    CContactEntry world = Contact("+1 (555) 0100", "World");
    world.SetInternational(true);
    ASSERT_TRUE(contacts().AddContact(own, false));
    ASSERT_TRUE(contacts().AddContact(world, false));
    const std::uint32_t plain = Add("07700900001", "Plain");
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));

    const std::string settingsCode = GetSettingsFile().GetCountryCode();
    CContactsManager::CBulkRead bulk(contacts());
    CContactEntry reused;
    // The plain contact comes after the one with its own code and again after the international
    // one, so a code or flag left in the reused entry would change its number.
    for (const std::uint32_t id : {own.GetContactID(), plain, world.GetContactID(), plain}) {
        CContactEntry whole;
        ASSERT_TRUE(contacts().FindContactByID(id, whole, false));
        ASSERT_TRUE(contacts().FindContactNumber(id, reused)) << id;
        EXPECT_EQ(reused.GetContactID(), id);
        // The number look-up leaves the code empty when the contact has none, so the caller fills
        // it in before formatting. The next look-up has to clear this value again.
        if (reused.GetCountryCode().empty()) reused.SetCountryCode(settingsCode);
        EXPECT_EQ(reused.GetFormattedNumber(), whole.GetFormattedNumber()) << id;
    }
    EXPECT_EQ(reused.GetFormattedNumberText(), "447700900001");
    EXPECT_FALSE(contacts().FindContactNumber(999999999, reused));
}

// A view that reports failure makes Rebuild return false and show one box naming the step that
// failed.
TEST_F(ContactsManagerTest, RebuildReportsAFailingStep) {
    listener.groupsViewOk = false;
    EXPECT_FALSE(contacts().Rebuild());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Missivant was unable to load the groups.\n\nPlease report this message to support. It is strongly "
        "recommended that you close, then restart Missivant.");
}

// The old bytes go to the .bak file and the data file stays in place with no content. The store
// remains open, so contacts can be added at once without opening it again.
TEST_F(ContactsManagerTest, DeleteAllKeepsABackup) {
    Add("07700900001");
    Add("07700900002");
    const std::string before = ContactsBytes(dir);
    ASSERT_TRUE(contacts().DeleteAll());
    EXPECT_EQ(ReadFile(dir / "contacts_fs2.bak"), before);
    EXPECT_TRUE(HasFile("contacts_fs2.dat"));
    EXPECT_EQ(ContactsBytes(dir), "");
    EXPECT_EQ(contacts().GetIndex().GetCount(), 0);
    EXPECT_EQ(contacts().GetContacts().GetContactCount(), 0);
    EXPECT_TRUE(contacts().IsOpen());
}

// The same ids are planted in several sources under different names, so the name that comes back
// tells which source answered.
TEST_F(ContactsManagerTest, FindContactByIdSearchesSourcesInOrder) {
    FakeLinkedSources sources;
    contacts().SetLinkedSources(&sources);
    const std::uint32_t internal = Add("07700900001", "Internal");

    auto named = [](const std::string& number, const std::string& name) {
        CContactEntry e = ContactsFixture::Contact(number, name);
        e.UpdateContactID();
        return e;
    };
    sources.folders.resize(2);
    // Folder 0 also knows 1700900002 but is not loaded, so the search must pass it by and take
    // folder 1.
    sources.folders[0].loaded = false;
    sources.folders[0].contacts[1700900002] = named("07700900002", "Unloaded folder");
    sources.folders[1].contacts[1700900001] = named("07700900001", "Folder copy");
    sources.folders[1].contacts[1700900002] = named("07700900002", "Folder");
    FakeLinkedSources::Source plain;
    plain.name = "Plain";
    plain.contacts[1700900002] = named("07700900002", "External");
    plain.contacts[1700900003] = named("07700900003", "External");
    FakeLinkedSources::Source split;
    split.name = "Huge";
    split.split = true;
    split.subGroups.resize(2);
    split.subGroups[1][1700900004] = named("07700900004", "Sub-group");
    split.loaded = {true, false};
    // This copies both sources, so they have to be filled before this line.
    sources.sources = {plain, split};

    // The internal contact wins over its folder copy, a folder over a plain source, and 1700900003
    // is reached in the plain source. 1700900004 lies in a sub-group not yet loaded, so it is
    // found only when loading is allowed.
    struct Case {
        std::uint32_t id;
        bool loadSubGroups;
        bool found;
        const char* name;
    } cases[] = {
        {internal, false, true, "Internal"},   {1700900002, false, true, "Folder"},
        {1700900003, false, true, "External"}, {1700900004, false, false, ""},
        {1700900004, true, true, "Sub-group"}, {1700900099, true, false, ""},
    };
    for (const auto& c : cases) {
        CContactEntry out;
        EXPECT_EQ(contacts().FindContactByID(c.id, out, c.loadSubGroups), c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(out.DisplayName(), c.name) << c.id;
        }
    }
    // Finding 1700900004 loads one sub-group. The last case, a miss with loading allowed, adds no
    // second load.
    EXPECT_EQ(sources.subGroupLoads, 1);

    // The internal store answers alone: a damaged record is not looked up elsewhere.
    ASSERT_TRUE(contacts().Close());
    {
        std::fstream f(dir / "contacts_fs2.dat", std::ios::in | std::ios::out | std::ios::binary);
        // Offset 832 is the marker of the first record, which belongs to the internal contact.
        f.seekp(832);
        f.write("\0\0\0\0", 4);
    }
    ASSERT_TRUE(contacts().GetFile().Open(folder(), "contacts_fs2.dat"));
    CContactEntry out;
    // Folder 1 still holds a copy under this id and loading is allowed, yet the look-up must fail
    // and not return another source's entry.
    EXPECT_FALSE(contacts().FindContactByID(internal, out, true));
}

TEST_F(ContactsManagerTest, CustomFieldTitlesComeFromTheSettings) {
    // Only the second title is set; the others fall back to their numbered defaults.
    GetSettingsFile().SetValue("Custom2Name", "Birthday");
    EXPECT_TRUE(contacts().UpdateCustomFieldTitles());
    EXPECT_EQ(listener.calls.back(), "Titles Custom 1 Birthday Custom 3 Custom 4 Custom 5");
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

// For records that were loaded with the file, the map depends on the index and the loaded image,
// so the test changes map, store and index in turn and checks what the map then answers.
TEST_F(ContactsManagerTest, MapOverLoadedRecordsFollowsEveryChange) {
    const std::uint32_t a = Add("07700900001", "A");
    const std::uint32_t b = Add("07700900002", "B");
    const std::uint32_t c = Add("07700900003", "C");
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));  // all three are loaded records now
    CContacts& map = contacts().GetContacts();
    ASSERT_EQ(map.GetContactCount(), 3);

    CContactEntry entry;
    ASSERT_TRUE(map.Lookup(b, entry));
    EXPECT_EQ(entry.DisplayName(), "B");
    EXPECT_EQ(entry.GetFilePosition(), 836);
    entry.SetDisplayName("B2");
    ASSERT_TRUE(contacts().UpdateContact(entry, true));
    // The first removal hides C in the map; the second finds nothing and says so. The count is
    // still three further down because D has been added.
    EXPECT_TRUE(map.RemoveKey(c));
    EXPECT_FALSE(map.RemoveKey(c));
    const std::uint32_t d = Add("07700900004", "D");

    std::map<std::uint32_t, std::string> walked;
    for (bool ok = map.GetFirstContact(entry); ok; ok = map.GetNextContact(entry))
        walked[entry.GetContactID()] = entry.DisplayName();
    EXPECT_EQ(walked, (std::map<std::uint32_t, std::string>{{a, "A"}, {b, "B2"}, {d, "D"}}));
    EXPECT_EQ(map.GetContactCount(), 3);
    EXPECT_FALSE(map.Contains(c));
    EXPECT_TRUE(contacts().HasContact(c));  // the index is the store's to change

    // The map answers for a loaded record only while the index points at a record of
    // the same id inside the loaded image.
    std::int32_t atB = 0;
    ASSERT_TRUE(contacts().GetIndex().Lookup(b, atB));
    contacts().GetIndex().RemoveKey(a);
    EXPECT_FALSE(map.Contains(a));
    // None of these is a loaded record of A: 836 is B's record, 840 lies inside it, 2508 is where
    // the loaded image of three records ends, and -836 is before its start.
    for (const std::int32_t elsewhere : {atB, atB + 4, 3 * 836, -836}) {
        contacts().GetIndex().RemoveKey(a);
        contacts().GetIndex().Insert(a, elsewhere);
        EXPECT_FALSE(map.Contains(a)) << elsewhere;
        EXPECT_FALSE(map.Lookup(a, entry)) << elsewhere;
    }
    contacts().GetIndex().RemoveKey(a);
    // Position 0 is A's real record, so the map answers again without a reload.
    contacts().GetIndex().Insert(a, 0);
    EXPECT_TRUE(map.Contains(a));

    // A record rewritten without the map keeps the map's copy.
    ASSERT_TRUE(map.Lookup(a, entry));
    entry.SetDisplayName("A2");
    ASSERT_TRUE(contacts().UpdateContact(entry, false));
    ASSERT_TRUE(map.Lookup(a, entry));
    EXPECT_EQ(entry.DisplayName(), "A");
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

// Records the texts the progress display is shown with.
class RecordingProgress : public IProgressDisplay {
public:
    std::vector<std::string> shown;
    // Keeps each text and marks the display as up until Close, so a test can see both what was
    // shown and whether it was taken down.
    void Show(const std::string& text, int) override {
        shown.push_back(text);
        up_ = true;
    }
    void Update(int, const std::string&) override {}
    void Close() override { up_ = false; }
    bool IsShown() const override { return up_; }

private:
    bool up_ = false;
};

TEST_F(ContactsManagerTest, ManyDeletesShowTheirProgress) {
    std::vector<std::uint32_t> ids;
    // Four digits from 1000 to 1100 keep the numbers at eleven digits. The 101 contacts are
    // exactly enough for the two rounds of 50 and 51.
    for (int i = 0; i < 101; ++i) ids.push_back(Add("0770090" + std::to_string(1000 + i)));
    RecordingProgress progress;
    SetProgressDisplay(&progress);
    int first = 0;
    // These two sizes stand on either side of the limit: 50 contacts are deleted without the text,
    // 51 with it. Each round takes fresh contacts, since those of the first are gone.
    for (const int n : {50, 51}) {
        progress.shown.clear();
        CContacts selection;
        for (int i = first; i < first + n; ++i) {
            CContactEntry e;
            ASSERT_TRUE(contacts().GetContacts().Lookup(ids[i], e));
            selection.SetContact(e);
        }
        first += n;
        contacts().DeleteContacts(&selection);
        const bool deleting = std::find(progress.shown.begin(), progress.shown.end(),
                                        "Deleting Contacts...") != progress.shown.end();
        EXPECT_EQ(deleting, n == 51) << n;
        EXPECT_FALSE(progress.IsShown()) << n;
    }
    // The display is a local object, so its pointer must be withdrawn before the test returns.
    SetProgressDisplay(nullptr);
    EXPECT_EQ(contacts().GetIndex().GetCount(), 0);
}

}  // namespace
}  // namespace missivant::test
