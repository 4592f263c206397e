// Linked contact folders over the vCard folder tree (written by python3-vobject):
// folders, contacts, categories and their filter, the .olp link file bytes, and
// link-file names that cannot leave the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "contacts/ContactRows.h"
#include "contacts/LinkedRows.h"
#include "platform/UiServices.h"
#include "sources/ContactFolders.h"
#include "sources/LinkedContactSources.h"
#include "sources/VCardTreeFixture.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// root/<store>/<folder>/*.vcf, one card per line of `cards`: given, family, mobile, categories.
const char* kMakeTree =
    "import vobject,sys,os\n"
    "root=sys.argv[1]\n"
    "cards={'Home/Contacts':[('Ann','Lee','+44 "
    "7700900123','Friends,Golf'),('Bob','Ray','0821234567','Work'),\n"
    "                        ('Cy','Oh','','Friends'),('Dee','O\\'Neil','0831112222',\"O'Brien\")],\n"
    "       'Home/Contacts/Family':[('Eve','Lee','0841112222','')],\n"
    "       'Office/Team':[('Fay','Wu','0851112222','Work,Friends')]}\n"
    "for folder,items in cards.items():\n"
    "  os.makedirs(os.path.join(root,folder),exist_ok=True)\n"
    "  for i,(g,f,n,cats) in enumerate(items):\n"
    "    c=vobject.vCard(); c.add('n').value=vobject.vcard.Name(family=f,given=g)\n"
    "    c.add('fn').value=g+' '+f\n"
    "    if n:\n"
    "      t=c.add('tel'); t.value=n; t.type_param='CELL'\n"
    "    if cats: c.add('categories').value=cats.split(',')\n"
    "    open(os.path.join(root,folder,'%d.vcf'%i),'w',encoding='utf-8',newline='').write(c.serialize())\n"
    "os.makedirs(os.path.join(root,'Empty store'),exist_ok=True)\n";

// Gives each test its own temporary folder, with the vCards under "tree" and the link files under
// "data", and a COutlookLink pointed at both. The link reads nothing until a test calls Load, so a
// test may first change the tree or the factory.
class ContactFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("make.py", kMakeTree);
        fs::create_directories(dir / "tree");
        fs::create_directories(dir / "data");
        const std::string cmd =
            "/usr/bin/python3 " + (dir / "make.py").string() + " '" + (dir / "tree").string() + "'";
        // A non-zero exit, such as a failed import of vobject, skips the test. GTEST_SKIP returns
        // from SetUp, so the lines below do not run, but TearDown still does.
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "python3-vobject is not installed";
        // Message boxes are recorded in the fixture instead of being shown. TearDown takes the
        // pointer back before the member it points to is destroyed.
        SetMessageBoxes(&boxes);
        // The user's own country decides how a number without a country code is read: Bob's
        // 0821234567 becomes 27821234567.
        GetSettingsFile().SetCountryCode("27");
        GetSettingsFile().SetValue(settings_keys::kCountryShortCode, "ZA");
        link.SetDataFolder((dir / "data").string());
        const std::string root = (dir / "tree").string();
        // The lambda holds its own copy of the path, because it is called after SetUp has returned
        // and its local string is gone.
        link.GetAddressBook().SetApplicationFactory([root] { return MakeVCardFolderApplication(root); });
    }
    void TearDown() override { SetMessageBoxes(nullptr); }

    // Gives a pointer into the link's own folder list, or null when no folder has the name. The
    // tests fetch it again after Relink rather than keep the old one.
    COutlookFolder* Folder(const std::string& name) {
        for (auto& f : link.GetFolders())
            if (f.name == name) return &f;
        return nullptr;
    }

    TempDir dir;
    ScriptedBoxes boxes;
    COutlookLink link;
};

TEST_F(ContactFoldersTest, TheTreeLinksAsFoldersWithContactsAndCategories) {
    ASSERT_TRUE(link.Load());
    EXPECT_TRUE(boxes.shown.empty());
    auto& folders = link.GetFolders();
    // Contacts, Family and Team. The stores Home and Office are not counted as folders, and "Empty
    // store" adds none.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].name, "Contacts");
    EXPECT_EQ(folders[0].parentIndex, -1);
    EXPECT_EQ(folders[0].entryID, HexEncode("Home/Contacts"));
    EXPECT_EQ(folders[0].storeID, HexEncode("Home"));
    EXPECT_EQ(folders[1].name, "Family");
    // An index into the same list: Family lies below folder 0, while -1 marks a folder with no
    // parent.
    EXPECT_EQ(folders[1].parentIndex, 0);
    EXPECT_EQ(folders[2].name, "Team");

    COutlookFolder& contacts = folders[0];
    EXPECT_TRUE(contacts.IsLoaded());
    // No link file yet: the user's own country, numbers formatted.
    EXPECT_TRUE(contacts.options.autoFormat);
    EXPECT_EQ(contacts.options.diallingCode, "27");
    EXPECT_EQ(contacts.contacts.GetContactCount(), 3);  // Cy has no number
    CContactEntry ann;
    ASSERT_TRUE(contacts.contacts.Lookup(CContactEntry::CalcContactID("7700900123"), ann));
    // Ann's card says +44, which wins over the user's own 27; the code is split off and the rest
    // is kept as the mobile number.
    EXPECT_EQ(ann.GetCountryCode(), "44");
    EXPECT_EQ(ann.GetMobileNumber(), "7700900123");
    EXPECT_EQ(ann.DisplayName(), "Ann Lee");
    CContactEntry bob;
    ASSERT_TRUE(link.FindContact(CContactEntry::CalcContactID("0821234567"), bob));
    EXPECT_EQ(bob.GetFormattedNumber(), "27821234567");
    // Every category met, also of a contact that was not listed, unticked.
    std::vector<std::string> names;
    for (const auto& [name, ticked] : contacts.categories.map) {
        names.push_back(name);
        EXPECT_EQ(ticked, 0);
    }
    // Each name appears once and in name order, though Ann and Cy both have Friends. Golf, O'Brien
    // and Work come from one card each in this folder.
    EXPECT_EQ(names, (std::vector<std::string>{"Friends", "Golf", "O'Brien", "Work"}));

    COutlookFolderReference ref;
    ASSERT_TRUE(link.GetFolderReference(folders[2].entryID, ref));
    EXPECT_EQ(ref.folderIndex, 2);
    EXPECT_EQ(ref.folderName, "Team");
    // An unknown ID is an ordinary answer and returns false, while an index past the end throws.
    EXPECT_FALSE(link.GetFolderReference("00", ref));
    EXPECT_THROW(link.GetFolder(3), std::out_of_range);
}

TEST_F(ContactFoldersTest, TickedCategoriesRestrictTheContactsAndApostrophesWork) {
    ASSERT_TRUE(link.Load());
    COutlookFolder& f = *Folder("Contacts");
    f.categories.map["Work"] = 1;
    f.categories.map["O'Brien"] = 1;
    // The filter puts names between single quotes, so the apostrophe in O'Brien is doubled to keep
    // it from ending the string. The text for the user, checked next, shows the name unchanged.
    EXPECT_EQ(f.categories.BuildFilter(), "[Categories] = 'O''Brien' OR [Categories] = 'Work'");
    std::string shown;
    EXPECT_EQ(f.categories.GetFilterText(shown), 2);
    EXPECT_EQ(shown, "O'Brien, Work");
    // A false return is accepted as long as the folder is loaded; the counts below prove that the
    // filter was applied, with three contacts going down to Bob and Dee.
    ASSERT_TRUE(link.ReloadFolder(0) || f.IsLoaded());
    EXPECT_EQ(f.contacts.GetContactCount(), 2);
    CContactEntry c;
    EXPECT_TRUE(f.contacts.Lookup(CContactEntry::CalcContactID("0831112222"), c));
    EXPECT_TRUE(f.contacts.Lookup(CContactEntry::CalcContactID("0821234567"), c));
    EXPECT_FALSE(f.contacts.Lookup(CContactEntry::CalcContactID("7700900123"), c));

    // With nothing ticked the folder is unrestricted and gives all three contacts again, not none.
    f.categories.map["Work"] = 0;
    f.categories.map["O'Brien"] = 0;
    ASSERT_TRUE(f.LoadContacts(link.GetAddressBook(), (dir / "data").string()));
    EXPECT_EQ(f.contacts.GetContactCount(), 3);
}

TEST_F(ContactFoldersTest, OptionsComeBackFromTheLinkFileAndSplitInternationalDoesNot) {
    ASSERT_TRUE(link.Load());
    COutlookFolder& f = *Folder("Contacts");
    f.options.autoFormat = false;
    f.options.countryCode = "GB";
    f.options.diallingCode = "44";
    // Set to false so that the true found after Relink can only be the default: this option is not
    // kept in the link file, unlike the others set here.
    f.options.splitInternational = false;
    f.filterByCategory = true;
    ASSERT_TRUE(f.SaveOptions());
    EXPECT_EQ(f.linkFilePath, OutlookLinkFilePath((dir / "data").string(), HexEncode("Home/Contacts")));
    EXPECT_TRUE(fs::is_regular_file(f.linkFilePath));

    // Relink builds the folders anew, so what `again` holds has come back through the file and not
    // from memory.
    ASSERT_TRUE(link.Relink());
    COutlookFolder& again = *Folder("Contacts");
    EXPECT_TRUE(again.optionsRead);
    EXPECT_FALSE(again.options.autoFormat);
    EXPECT_EQ(again.options.diallingCode, "44");
    EXPECT_TRUE(again.filterByCategory);
    EXPECT_TRUE(again.options.splitInternational);
}

// A folder whose path is longer than half a file name keeps its options too.
TEST_F(ContactFoldersTest, AFolderDeepInTheTreeKeepsItsOptions) {
    const std::string deep = "Home/Contacts/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    fs::create_directories(dir / "tree" / deep);
    fs::copy_file(dir / "tree" / "Home" / "Contacts" / "Family" / "0.vcf", dir / "tree" / deep / "0.vcf");
    ASSERT_TRUE(link.Load());
    COutlookFolder* f = Folder(std::string(60, 'b'));
    ASSERT_NE(f, nullptr);
    // The path is 14 + 60 + 1 + 60 = 135 bytes, and hex doubles that to 270, over the 255 bytes
    // that common Linux file systems allow in one name. The ID itself could not name the link
    // file.
    ASSERT_GT(f->entryID.size(), 255u);
    f->options.diallingCode = "353";
    ASSERT_TRUE(f->SaveOptions());
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(link.Relink());
    f = Folder(std::string(60, 'b'));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->optionsRead);
    EXPECT_EQ(f->options.diallingCode, "353");
}

TEST_F(ContactFoldersTest, AFolderIdThatLeavesTheTreeIsRefused) {
    auto app = MakeVCardFolderApplication((dir / "tree").string());
    ASSERT_TRUE(app);
    auto ns = app->GetNamespace("MAPI");
    // Besides paths that climb out or are absolute, this refuses a store without a folder
    // ("Home"), a folder that does not exist, and an empty ID. "zz" below fails earlier, as it is
    // not hex.
    for (const std::string bad : {"../x", "Home/../../etc", "/etc/passwd", "Home", "Home/Missing", ""})
        EXPECT_THROW(ns->GetFolderFromID(HexEncode(bad), {}), COutlookAutomationError) << bad;
    EXPECT_THROW(ns->GetFolderFromID("zz", {}), COutlookAutomationError);
    // A valid ID must pass, or the refusals above would prove nothing.
    EXPECT_NO_THROW(ns->GetFolderFromID(HexEncode("Home/Contacts"), {}));
}

TEST_F(ContactFoldersTest, WithoutAnApplicationTheLinkSaysSo) {
    // A factory that returns null stands for a system without the application. Load then returns
    // false, shows one box and leaves the link unlinked.
    link.GetAddressBook().SetApplicationFactory([] { return std::unique_ptr<IOutlookApplication>(); });
    EXPECT_FALSE(link.Load());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first.rfind("Unable to open the Contact Folders.", 0), 0u);
    EXPECT_FALSE(link.IsLinked());
}

// A chosen folder that holds the folders of vCard files themselves (no store level) links
// them; one that holds none says what it should hold; and a folder chosen anew is read
// by the next Load, not only by Relink.
TEST_F(ContactFoldersTest, AFolderOfCardFoldersLinksAndAnEmptyOneSaysWhatWasExpected) {
    WriteVCardTree(dir / "other");  // other/Home/Contacts/*.vcf
    fs::create_directories(dir / "nothing" / "Sub");
    // Replaces the fixed root from SetUp by a factory that follows the setting, so that changing
    // kContactFolderRootKey below chooses another tree.
    link.GetAddressBook().SetApplicationFactory(ContactFoldersOfSettings());
    GetSettingsFile().SetValue(kContactFolderRootKey, (dir / "tree").string());
    ASSERT_TRUE(link.Load());
    ASSERT_EQ(link.GetFolders().size(), 3u);
    EXPECT_EQ(link.GetFolders()[0].entryID, HexEncode("Home/Contacts"));

    // The root one level down: "Contacts" holds cards itself, "Family" below it.
    GetSettingsFile().SetValue(kContactFolderRootKey, (dir / "tree" / "Home").string());
    ASSERT_TRUE(link.Load());
    auto& folders = link.GetFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].name, "Contacts");
    // IDs are relative to the chosen root: the folder that was "Home/Contacts" is plain "Contacts"
    // once the root is Home. An ID is therefore valid for one root only.
    EXPECT_EQ(folders[0].entryID, HexEncode("Contacts"));
    EXPECT_EQ(folders[0].parentIndex, -1);
    EXPECT_EQ(folders[1].name, "Family");
    EXPECT_EQ(folders[1].parentIndex, 0);
    EXPECT_EQ(folders[0].contacts.GetContactCount(), 3);
    EXPECT_EQ(folders[1].contacts.GetContactCount(), 1);
    EXPECT_TRUE(boxes.shown.empty());

    GetSettingsFile().SetValue(kContactFolderRootKey, (dir / "other" / "Home").string());
    ASSERT_TRUE(link.Load());
    ASSERT_EQ(link.GetFolders().size(), 1u);
    // Four contacts, where the Contacts folder of the first tree gave three, show that the new
    // root was really read.
    EXPECT_EQ(link.GetFolders()[0].contacts.GetContactCount(), 4);

    GetSettingsFile().SetValue(kContactFolderRootKey, (dir / "nothing").string());
    link.Load();
    EXPECT_TRUE(link.GetFolders().empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kNoContactFoldersText);

    // Loaded again with the same root, a tree that held nothing is read again: it says so
    // again, and folders of cards put there since are linked.
    link.Load();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].first, kNoContactFoldersText);
    WriteVCardTree(dir / "nothing");  // nothing/Home/Contacts/*.vcf
    ASSERT_TRUE(link.Load());
    ASSERT_EQ(link.GetFolders().size(), 1u);
    EXPECT_EQ(link.GetFolders()[0].name, "Contacts");
    // Still the two boxes from before: a tree that now holds cards loads without a message.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// Records what the link asks of the windows.
class RecordingLinkHost : public IOutlookLinkHost {
public:
    // One entry for each call, in the order made. Tests compare the whole list, so an extra,
    // missing or misplaced call fails too. The bool methods return true, which tells the link that
    // the windows agreed.
    std::vector<std::string> calls;
    bool AddOutlookFolders(const COutlookFolders& folders) override {
        calls.push_back("add " + std::to_string(folders.size()));
        return true;
    }
    void RemoveOutlookFolders() override { calls.push_back("remove folders"); }
    bool RemoveOutlookViews() override {
        calls.push_back("remove views");
        return true;
    }
    bool RefillFolderView(const COutlookFolder& folder) override {
        calls.push_back("refill " + folder.name);
        return true;
    }
};

TEST_F(ContactFoldersTest, TheLinkedSourcesListAFoldersContactsWithItsFilterForItsView) {
    GetSettingsFile().SetValue(kContactFolderRootKey, (dir / "tree").string());
    CLinkedContactSources linked;
    RecordingLinkHost host;
    linked.Open((dir / "data").string());
    // The host is set before Load, because Load is what reports the new folders to it: one call
    // for the three of them.
    linked.Link().SetHost(&host);
    ASSERT_TRUE(linked.Link().Load());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"add 3"}));
    const int folder = FindLinkedFolder(linked, HexEncode("Home/Contacts"));
    ASSERT_EQ(folder, 0);
    COutlookFolderReference ref;
    ASSERT_TRUE(linked.GetFolderInfo(2, ref));
    EXPECT_EQ(ref.folderName, "Team");
    EXPECT_EQ(ref.entryId, HexEncode("Office/Team"));
    // One past the last index gives false here, where COutlookLink::GetFolder throws for the same
    // index.
    EXPECT_FALSE(linked.GetFolderInfo(3, ref));

    CFolderListModel model(ShortContactListTable());
    EXPECT_EQ(LoadFolderRows(model, linked.GetFolderContacts(folder)), 3);
    EXPECT_EQ(model.GetCell(0, contactcol::kDisplayName), "Ann Lee");
    std::string filter;
    EXPECT_EQ(linked.GetFolderFilter(folder, filter), 0);

    // Two ticked categories: the reload restricts the folder, the view is refilled
    // and its status names both.
    linked.Link().GetFolder(folder).categories.map["Work"] = 1;
    linked.Link().GetFolder(folder).categories.map["O'Brien"] = 1;
    ASSERT_TRUE(linked.Link().ReloadFolder(folder));
    EXPECT_EQ(host.calls.back(), "refill Contacts");
    EXPECT_EQ(linked.GetFolderFilter(folder, filter), 2);
    // The model already held three rows. Loading replaces them, so the status text below counts 2
    // items and not 5.
    EXPECT_EQ(LoadFolderRows(model, linked.GetFolderContacts(folder)), 2);
    EXPECT_EQ(FolderStatusText(model.GetCount(), 2, filter), "2 items. Filtered by O'Brien, Work");
    CContactEntry c;
    EXPECT_TRUE(FindFolderContact(linked, folder, CContactEntry::CalcContactID("0821234567"), c));

    // Closing the profile takes the folders' views and pane items away.
    linked.Close();
    // Views go before the folders they show, and both come after the refill.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"add 3", "refill Contacts", "remove views", "remove folders"}));
    // The index that was valid before Close now gives null, so a caller has to check the pointer.
    EXPECT_EQ(linked.GetFolderContacts(folder), nullptr);
    GetSettingsFile().SetValue(kContactFolderRootKey, "");
}

TEST(OutlookLinkFile, GoldenBytes) {
    TempDir dir;
    COutlookFolder f;
    f.filterByCategory = true;
    f.options.autoFormat = true;
    f.options.countryCode = "ZA";
    f.options.diallingCode = "27";
    f.categories.map = {{"Friends", 1}, {"Work", 0}};
    const std::string path = OutlookLinkFilePath(dir.path().string(), "00ab");
    ASSERT_TRUE(f.SaveOptions(path));
    // Two 32-bit flags with the low byte first, then each code behind a length byte, then a 16-bit
    // category count: 4 + 4 + 3 + 3 + 2 = 16 bytes. The lengths 16 and 21 are passed because the
    // data contains NULs. "\x02" and "27" are separate literals because a hex escape takes in all
    // hex digits that follow; the F of "Friends" would be swallowed in the same way.
    const std::string expected = std::string(
                                     "\x01\x00\x00\x00"
                                     "\x01\x00\x00\x00"
                                     "\x02ZA"
                                     "\x02"
                                     "27"
                                     "\x02\x00",
                                     16) +
                                 std::string(
                                     "\x07"
                                     "Friends"
                                     "\x01\x00\x00\x00"
                                     "\x04Work"
                                     "\x00\x00\x00\x00",
                                     21);
    EXPECT_EQ(ReadFile(path), expected);

    COutlookFolder r;
    ASSERT_TRUE(r.LoadOptions(path));
    EXPECT_TRUE(r.filterByCategory);
    EXPECT_EQ(r.categories.map, f.categories.map);

    // 300 categories: count 300 as 16 bits; a 300-character name: 0xFF and 16 bits.
    COutlookFolder many;
    // 299 short names and the long one make 300 categories, too many for a count of one byte.
    for (int i = 0; i < 299; ++i) many.categories.map["c" + std::to_string(1000 + i)] = 0;
    many.categories.map[std::string(300, 'x')] = 1;
    ASSERT_TRUE(many.SaveOptions(path));
    const std::string bytes = ReadFile(path);
    // Both codes are empty here and take one length byte each, so the count starts at 4 + 4 + 1 +
    // 1 = 10. 300 is 0x012C, stored low byte first as 2C 01.
    EXPECT_EQ(bytes.substr(10, 2), std::string("\x2c\x01", 2));
    EXPECT_NE(bytes.find(std::string("\xFF\x2c\x01", 3) + std::string(300, 'x')), std::string::npos);
    COutlookFolder back;
    ASSERT_TRUE(back.LoadOptions(path));
    EXPECT_EQ(back.categories.map.size(), 300u);

    // A damaged file leaves the folder as it was.
    dir.Write("bad.olp", std::string("\x01\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF", 11));
    COutlookFolder kept;
    kept.options.countryCode = "US";
    EXPECT_FALSE(kept.LoadOptions((dir / "bad.olp").string()));
    EXPECT_EQ(kept.options.countryCode, "US");
}

TEST(OutlookLinkFile, NamesAreDigestsInsideTheDataFolder) {
    // SHA-256 of the hex ID "00AbFf"; a non-hex ID is hex-encoded first.
    EXPECT_EQ(OutlookLinkFilePath("/d", "00AbFf"),
              "/d/b38c7bd4c2e2a9ae6bb23b7016972976146884ad36b3d7d57a439c0e2fa96e8c.olp");
    // Three digits cannot be whole bytes in hex, so "abc" is not taken as a hex ID and gives the
    // same name as its encoded form.
    EXPECT_EQ(OutlookLinkFilePath("/d", "abc"), OutlookLinkFilePath("/d", HexEncode("abc")));
    for (const std::string& id : {std::string("../../etc/x"), std::string(300, 'a'), HexEncode(std::string(200, 'p'))}) {
        const fs::path path = OutlookLinkFilePath("/d", id);
        EXPECT_EQ(path.parent_path(), "/d");
        // 64 hex digits of the SHA-256 digest and the four characters of ".olp", however long the
        // ID is and whatever separators it has.
        EXPECT_EQ(path.filename().string().size(), 64u + 4u) << id;
    }
    // A link file already named by its ID keeps being used.
    TempDir dir;
    // The digest name is not used when a file named by the ID exists, so options saved under that
    // name are still found. Dropping this check would lose them.
    dir.Write(HexEncode("Home/Contacts") + ".olp", "x");
    EXPECT_EQ(OutlookLinkFilePath(dir.path().string(), HexEncode("Home/Contacts")),
              (dir / (HexEncode("Home/Contacts") + ".olp")).string());
    std::string back;
    ASSERT_TRUE(HexDecode(HexEncode("Home/Contacts"), back));
    EXPECT_EQ(back, "Home/Contacts");
}

}  // namespace
}  // namespace missivant::test
