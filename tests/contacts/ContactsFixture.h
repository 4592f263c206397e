// Shared fixture of the contacts tests: a temporary profile folder with open stores,
// a recording listener, a scripted message-box service and a double of the linked
// contact sources.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contacts/ContactRows.h"
#include "contacts/ContactStores.h"
#include "contacts/LinkedSources.h"
#include "contacts/StoreListener.h"
#include "platform/UiServices.h"
#include "storage/GroupEntryFile.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant::test {

// Records every call of the stores to their windows, one text per call.
class RecordingListener : public IContactStoreListener {
public:
    // Kept in call order, each text starting with the method's name or, for the custom field
    // titles, with "Titles".
    std::vector<std::string> calls;
    // This flag and the next are the answers given to the stores. Setting one to false plays a
    // window that fails to update; the call is recorded all the same.
    bool groupsViewOk = true;
    bool groupRowOk = true;
    // The number of open group views reported to the stores. UnloadGroupView only records its
    // index and does not lower it.
    int groupViews = 0;

    bool ContactAdded(const CContactEntry& c) override { return Log("ContactAdded", c.GetContactID()); }
    bool ContactChanged(const CContactEntry& c) override { return Log("ContactChanged", c.GetContactID()); }
    void ContactRemoved(std::uint32_t id) override { Log("ContactRemoved", id); }
    void ContactsDeleted() override { calls.push_back("ContactsDeleted"); }
    bool ReloadGroupsView() override {
        calls.push_back("ReloadGroupsView");
        return groupsViewOk;
    }
    void ReloadContactsView() override { calls.push_back("ReloadContactsView"); }
    void ReloadInboxView() override { calls.push_back("ReloadInboxView"); }
    int GetGroupViewCount() override { return groupViews; }
    void UnloadGroupView(int index) override { calls.push_back("UnloadGroupView " + std::to_string(index)); }
    // Joins the titles into one text, so {"A", "B"} is recorded as "Titles A B".
    bool UpdateCustomFieldTitles(const std::vector<std::string>& titles) override {
        std::string all = "Titles";
        for (const auto& t : titles) all += " " + t;
        calls.push_back(all);
        return true;
    }
    bool GroupAdded(const CGroupEntry& g) override {
        // Log's own result is dropped here, since the test decides the answer through groupRowOk.
        Log("GroupAdded", g.GetGroupID());
        return groupRowOk;
    }
    void GroupChanged(const CGroupEntry& g) override {
        // Records the member count after the id, so group 5 with two members gives "GroupChanged 5
        // 2" and a test can check both.
        calls.push_back("GroupChanged " + std::to_string(g.GetGroupID()) + " " +
                        std::to_string(g.GetMemberCount()));
    }
    void GroupRemoved(const CGroupEntry& g) override { Log("GroupRemoved", g.GetGroupID()); }
    bool GroupRenamed(const CGroupEntry& g) override {
        calls.push_back("GroupRenamed " + g.GetName());
        return true;
    }
    bool GroupsRebuilt() override {
        calls.push_back("GroupsRebuilt");
        return true;
    }

    // Counts the calls whose text begins with the prefix. A bare method name covers its calls for
    // every id, while adding the id narrows the count.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }

private:
    // Returns true so that the callbacks that cannot fail can record and answer in one statement.
    bool Log(const std::string& what, std::uint32_t id) {
        calls.push_back(what + " " + std::to_string(id));
        return true;
    }
};

// Linked folders and external sources held in memory.
class FakeLinkedSources : public ILinkedContactSources {
public:
    struct Folder {
        // Only reported through IsFolderLoaded. The folder lookups do not consult it, so they also
        // answer for a folder marked as not loaded.
        bool loaded = true;
        std::map<std::uint32_t, CContactEntry> contacts;
    };
    // What the folder views read of a folder, by folder index.
    struct FolderView {
        std::string entryId, filter;
        int filterCount = 0;
        std::string name{};
    };
    struct Source {
        std::string name;
        bool split = false;
        std::map<std::uint32_t, CContactEntry> contacts;                // not split
        std::vector<std::map<std::uint32_t, CContactEntry>> subGroups;  // split: what loading gives
        // Needs one element per entry of subGroups, because the sub-group methods index it
        // directly.
        std::vector<bool> loaded;
    };
    std::vector<Folder> folders;
    std::vector<Source> sources;
    // Kept apart from folders, so a test need not describe a view: reading a missing index creates
    // an empty one.
    std::map<int, FolderView> folderViews;
    std::map<int, CContactPropertyMap> fieldMaps;  // by source index
    std::vector<CXDBSubGroupReference> references;
    // Counts every LoadSubGroup call, repeats included, so a test can tell whether a sub-group was
    // loaded more than once.
    int subGroupLoads = 0;

    int GetFolderCount() override { return static_cast<int>(folders.size()); }
    bool IsFolderLoaded(int f) override { return folders[f].loaded; }
    bool FindInFolder(int f, std::uint32_t id, CContactEntry& out) override {
        return Find(folders[f].contacts, id, out);
    }
    IQVRXContactCollection* GetFolderContacts(int f) override { return Walk(folders[f].contacts); }
    bool GetFolderInfo(int f, COutlookFolderReference& out) override {
        // Here a bad index is answered with false; the other folder methods index directly and
        // need a valid one.
        if (f < 0 || f >= GetFolderCount()) return false;
        out.entryId = folderViews[f].entryId;
        out.folderName = folderViews[f].name;
        out.folderIndex = f;
        return true;
    }
    std::vector<CXDBSubGroupReference> GetSubGroupReferences() override { return references; }
    bool FindSubGroupReference(const std::string& name, CXDBSubGroupReference& out) override {
        for (const auto& r : references)
            if (r.groupName == name) {
                out = r;
                return true;
            }
        return false;
    }
    int GetFolderFilter(int f, std::string& text) override {
        // The filter is appended, so text the caller already holds is kept.
        text += folderViews[f].filter;
        return folderViews[f].filterCount;
    }
    IQVRXContactCollection* GetSourceContacts(int s) override {
        // A split source has no collection of its own, so callers must be ready for a null
        // pointer.
        return sources[s].split ? nullptr : Walk(sources[s].contacts);
    }
    CContactPropertyMap GetSourceFieldMap(int s) override { return fieldMaps[s]; }
    int GetSourceCount() override { return static_cast<int>(sources.size()); }
    std::string GetSourceName(int s) override { return sources[s].name; }
    int FindIndexByName(const std::string& name) override {
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i].name == name) return static_cast<int>(i);
        return -1;
    }
    bool IsSplit(int s) override { return sources[s].split; }
    int GetSubGroupCount(int s) override { return static_cast<int>(sources[s].subGroups.size()); }
    bool IsSubGroupLoaded(int s, int g) override { return sources[s].loaded[g]; }
    bool LoadSubGroup(int s, int g) override {
        ++subGroupLoads;
        // The contacts already sit in subGroups; loading only makes them visible to
        // FindInSubGroup.
        sources[s].loaded[g] = true;
        return true;
    }
    bool FindInSource(int s, std::uint32_t id, CContactEntry& out) override {
        return Find(sources[s].contacts, id, out);
    }
    bool FindInSubGroup(int s, int g, std::uint32_t id, CContactEntry& out) override {
        // Until the sub-group is loaded the lookup fails, even for a contact the test has put
        // there.
        return sources[s].loaded[g] && Find(sources[s].subGroups[g], id, out);
    }

private:
    // A collection over a map, alive until the next call.
    IQVRXContactCollection* Walk(const std::map<std::uint32_t, CContactEntry>& m) {
        // The contacts are copied in map order, by ascending id, so later changes to the map do
        // not reach a walk in progress.
        std::vector<CContactEntry> all;
        for (const auto& [id, c] : m) all.push_back(c);
        walk_ = std::make_unique<CContactListCollection>(std::move(all));
        return walk_.get();
    }
    // One slot serves folders and sources alike, so asking for any collection destroys the one
    // handed out before. The double keeps ownership.
    std::unique_ptr<CContactListCollection> walk_;

    // Leaves out untouched when the id is missing.
    static bool Find(const std::map<std::uint32_t, CContactEntry>& m, std::uint32_t id, CContactEntry& out) {
        auto it = m.find(id);
        if (it == m.end()) return false;
        out = it->second;
        return true;
    }
};

class ContactsFixture : public ::testing::Test {
protected:
    // Settings and message boxes are shared beyond a single test, so they are put into a known
    // state before the stores open. With country code 44, a number such as 07700900001 gets the
    // same id as +447700900001. The listener is attached before Open, so anything reported while
    // opening is recorded too.
    void SetUp() override {
        auto& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetCountryCode("44");
        settings.SetValue(settings_keys::kCountryShortCode, "GB");
        SetMessageBoxes(&boxes);
        stores.SetListener(&listener);
        ASSERT_TRUE(stores.Open(folder()));
    }
    // Closing first lets go of the files before the temporary folder goes. The message-box pointer
    // is then cleared, because boxes dies with the fixture, and the settings are emptied for the
    // next test.
    void TearDown() override {
        stores.Close();
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }

    std::string folder() const { return dir.path().string(); }
    CContactsManager& contacts() { return stores.Contacts(); }
    CGroupsManager& groups() { return stores.Groups(); }

    // Builds an entry without storing it; Add is the variant that puts it into the stores.
    static CContactEntry Contact(const std::string& number, const std::string& name = {}) {
        CContactEntry entry;
        entry.SetMobileNumber(number);
        entry.SetDisplayName(name);
        return entry;
    }
    // Adds a contact (map and views too) and gives its id.
    std::uint32_t Add(const std::string& number, const std::string& name = {}) {
        CContactEntry entry = Contact(number, name);
        // A non-fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(contacts().AddContact(entry, true)) << number;
        return entry.GetContactID();
    }
    std::uint32_t AddGroup(const std::string& name) {
        CGroupEntry group;
        // The group needs its id before it is added, and the same id is returned to the test.
        group.SetGroupID(groups().NextGroupID());
        group.SetName(name);
        EXPECT_TRUE(groups().AddGroup(group));
        return group.GetGroupID();
    }
    // Reads the member file itself rather than asking the manager, so tests see what has really
    // been written, even in the middle of a run.
    std::vector<std::uint32_t> Members(std::uint32_t groupId) const {
        std::vector<std::uint32_t> ids;
        const std::string bytes = ReadFile(dir / GetGroupFileName(groupId));
        // Records are eight bytes long and a shorter tail is ignored: 20 bytes give two ids.
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
            std::uint32_t id = 0;
            // The id is the first four bytes, lowest first, so 02 01 00 00 gives 258; the other
            // four are skipped. The cast stops a byte above 127 from being sign-extended over the
            // higher bits.
            for (int i = 3; i >= 0; --i) id = (id << 8) | static_cast<std::uint8_t>(bytes[at + i]);
            ids.push_back(id);
        }
        return ids;
    }
    bool HasFile(const std::string& name) const { return fs::exists(dir / name); }

    // Members are destroyed in reverse order, so the stores go first, while the listener, the
    // boxes and the folder they use still exist.
    TempDir dir;
    ScriptedBoxes boxes;
    RecordingListener listener;
    CContactStores stores;
};

}  // namespace missivant::test
