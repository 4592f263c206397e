/*
 * Holds contact entries and the contacts file to a fixed form on disk: records of 836 bytes, each
 * with a marker at offset 832. The entry tests pack with ToRecord or unpack with FromRecord and
 * compare against an Image built field by field at literal offsets. The file tests append entries
 * through the Add helper, then walk, update, reload and compact them, relying on the file position
 * that AddContact puts into the entry and on the contact id. New entries take their country from
 * the shared settings, so tests whose result depends on it set it through SettingsCountry first.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/ContactsFile.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"
#include "tests/storage/RecordImage.h"

namespace missivant {
namespace {

using test::Image;
using test::ReadFile;
using test::TempDir;

// Mirrors FullContactImage value for value, so a change to one needs the same change in the other.
// The reserved number -2, for instance, appears there as 0xFFFFFFFE.
CContactEntry FullContact() {
    CContactEntry e;
    e.SetContactID(1700900123);
    e.SetReservedNumber(-2);
    e.SetTitle("Dr");
    e.SetFirstName("Zoë");
    e.SetSurname("Smith");
    e.SetDisplayName("Zoë Smith");
    e.SetMobileNumber("07700 900123");
    e.SetFormattedNumber("447700900123");
    e.SetCountryCode("44");
    e.SetCountryShortCode("GB");
    for (int i = 0; i < 5; ++i) e.SetCustomField(i, std::string("c").append(std::to_string(i + 1)));
    e.SetDeleted(true);
    e.SetAddressBookMarker(1);
    e.SetOutlookMarker(2);
    e.SetReservedFlag(3);
    e.SetInternational(true);
    return e;
}

Image FullContactImage() {
    // Text fields are one byte longer than the longest text they take: the title starts at 8 and
    // the first name at 19, which leaves 11 bytes for ten characters and a closing zero. The
    // stretch between the last custom field and offset 812 is left as Image created it.
    Image img(836);
    img.Le32(0, 1700900123)
        .Le32(4, 0xFFFFFFFE)
        .Text(8, "Dr")
        .Text(19, "Zo\xC3\xAB")
        .Text(40, "Smith")
        .Text(61, "Zo\xC3\xAB Smith")
        .Text(112, "07700 900123")
        .Text(133, "447700900123")
        .Text(154, "44")
        .Text(165, "GB")
        .Text(168, "c1")
        .Text(189, "c2")
        .Text(210, "c3")
        .Text(231, "c4")
        .Text(252, "c5")
        .Le32(812, 1)
        .Le32(816, 1)
        .Le32(820, 2)
        .Le32(824, 3)
        .Le32(828, 1)
        .Marker(832);
    return img;
}

TEST(ContactEntry, PacksTheGolden836ByteImage) {
    CContactEntry e = FullContact();
    const auto& rec = e.ToRecord();
    ASSERT_EQ(rec.size(), 836u);
    EXPECT_EQ(CContactEntry::GetRecordSize(), 836);
    // -1 means that no byte differs.
    EXPECT_EQ(test::FirstDifference(rec, FullContactImage().bytes()), -1);
}

TEST(ContactEntry, UnpacksEveryStoredFieldAndLeavesPositionAlone) {
    CContactEntry e;
    // Position and source index are not part of the record, so unpacking must not touch them. 4180
    // is 5 * 836, the start of a sixth record.
    e.SetFilePosition(4180);
    e.SetSourceIndex(3);
    e.FromRecord(FullContactImage().As<CContactEntry::Record>());
    EXPECT_EQ(e.GetContactID(), 1700900123u);
    EXPECT_EQ(e.GetReservedNumber(), -2);
    EXPECT_EQ(e.GetTitle(), "Dr");
    EXPECT_EQ(e.GetFirstName(), "Zoë");
    EXPECT_EQ(e.GetSurname(), "Smith");
    EXPECT_EQ(e.DisplayName(), "Zoë Smith");
    EXPECT_EQ(e.GetMobileNumber(), "07700 900123");
    EXPECT_EQ(e.GetFormattedNumberText(), "447700900123");
    EXPECT_EQ(e.GetCountryCode(), "44");
    EXPECT_EQ(e.GetCountryShortCode(), "GB");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(e.GetCustomField(i), std::string("c").append(std::to_string(i + 1)));
    EXPECT_TRUE(e.IsDeleted());
    EXPECT_EQ(e.GetAddressBookMarker(), 1);
    EXPECT_EQ(e.GetOutlookMarker(), 2);
    EXPECT_EQ(e.GetReservedFlag(), 3);
    EXPECT_TRUE(e.IsInternational());
    EXPECT_EQ(e.GetFilePosition(), 4180);
    EXPECT_EQ(e.GetSourceIndex(), 3);
}

// Sets the country of the shared settings for one test and puts it back.
class SettingsCountry {
public:
    // The old values are copied in the initializer list, before the body overwrites them; the
    // destructor needs them to restore the settings.
    SettingsCountry(const std::string& code, const std::string& shortCode)
        : code_(GetSettingsFile().GetCountryCode()), shortCode_(GetSettingsFile().GetCountryShortCode()) {
        GetSettingsFile().SetCountryCode(code);
        GetSettingsFile().SetCountryShortCode(shortCode);
    }
    // Runs even when a failed ASSERT leaves the test early, so the changed country does not leak
    // into later tests that share the settings.
    ~SettingsCountry() {
        GetSettingsFile().SetCountryCode(code_);
        GetSettingsFile().SetCountryShortCode(shortCode_);
    }

private:
    std::string code_, shortCode_;
};

TEST(ContactEntry, FreshEntryPacksZerosAndDefaults) {
    // Declared before the entry so that the blank country is in force when the entry is created;
    // otherwise the fields at 154 and 165 could hold text.
    SettingsCountry none("", "");
    CContactEntry e;
    // -1 marks an entry that has no place in a file yet.
    EXPECT_EQ(e.GetFilePosition(), -1);
    EXPECT_EQ(e.GetSourceIndex(), -1);
    const auto& rec = e.ToRecord();
    EXPECT_EQ(test::FirstDifference(rec, Image(836).Marker(832).bytes()), -1);
}

TEST(ContactEntry, NewEntryTakesTheCountryOfTheSettings) {
    SettingsCountry uk("44", "GB");
    CContactEntry e;
    EXPECT_EQ(e.GetCountryCode(), "44");
    EXPECT_EQ(e.GetCountryShortCode(), "GB");
    const auto& r = e.ToRecord();
    EXPECT_EQ(test::FirstDifference(r, Image(836).Text(154, "44").Text(165, "GB").Marker(832).bytes()), -1);
}

TEST(ContactEntry, CutsTextsToTheirFieldsOnCharacterBoundaries) {
    // With a blank country, the expected image needs only the texts set below.
    SettingsCountry none("", "");
    CContactEntry e;
    e.SetTitle("Professor Emeri");                // 15 -> 10
    e.SetFirstName("Abcdefghijklmnopqrstuvwxy");  // 25 -> 20
    // The text is 21 bytes for a limit of 20. Cutting at the limit would keep half of the é, so
    // the whole character goes and 19 bytes remain.
    e.SetSurname(std::string(19, 's') + "é");     // 19 + 2 bytes: é does not fit
    e.SetDisplayName(std::string(60, 'd'));       // 60 -> 50
    e.SetCountryShortCode("GBR");                 // 3 -> 2
    e.SetCustomField(4, std::string(30, 'x'));    // -> 20
    const auto& r = e.ToRecord();
    const Image expected = Image(836)
                               .Text(8, "Professor ")
                               .Text(19, "Abcdefghijklmnopqrst")
                               .Text(40, std::string(19, 's'))
                               .Text(61, std::string(50, 'd'))
                               .Text(165, "GB")
                               .Text(252, std::string(20, 'x'))
                               .Marker(832);
    EXPECT_EQ(test::FirstDifference(r, expected.bytes()), -1);
    CContactEntry back;
    back.FromRecord(r);
    EXPECT_EQ(back.GetTitle(), "Professor ");
    EXPECT_EQ(back.GetSurname(), std::string(19, 's'));
}

TEST(ContactEntry, PackingTrimsTheNamesInTheEntry) {
    CContactEntry e;
    e.SetFirstName("  Ann\t");
    e.SetSurname("\r\nLee ");
    e.SetDisplayName(" Ann Lee  ");
    e.SetTitle(" Ms ");  // only the three names are trimmed
    // Called for its side effect: packing writes the trimmed names back into the entry, so an
    // entry can differ after it is saved.
    e.ToRecord();
    EXPECT_EQ(e.GetFirstName(), "Ann");
    EXPECT_EQ(e.GetSurname(), "Lee");
    EXPECT_EQ(e.DisplayName(), "Ann Lee");
    EXPECT_EQ(e.GetTitle(), " Ms ");
}

TEST(ContactEntry, OldWindowsTextReadsAsWindows1252) {
    // 0xE9 at the end of the text is not valid UTF-8, which is what makes the reader fall back to
    // the code page.
    const auto rec = Image(836).Le32(0, 5).Text(19, "Ren\xE9").Marker(832).As<CContactEntry::Record>();
    CContactEntry e;
    e.FromRecord(rec);
    EXPECT_EQ(e.GetFirstName(), "René");
}

TEST(ContactEntry, ContactIdRule) {
    // The id is a 1 followed by the last nine digits before any '.', with other characters
    // skipped: "+44 (0)7700 900-123" has the digits 4407700900123, ends in 700900123 and gives
    // 1700900123. Leading zeros count, so "12" gives 112 and "012" gives 1012. No digits give 1,
    // so a calculated id is not zero, and the largest, 1999999999, fits in 32 bits.
    const struct {
        const char* number;
        std::uint32_t id;
    } cases[] = {
        {"07700900123", 1700900123u},
        {"+447700900123", 1700900123u},
        {"447700900123", 1700900123u},
        {"+44 (0)7700 900-123", 1700900123u},
        {"12.345", 112u},
        {"12", 112u},
        {"012", 1012u},
        {"", 1u},
        {"abc", 1u},
        {".123", 1u},
        {"1234567890123", 1567890123u},
        {"999999999", 1999999999u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CContactEntry::CalcContactID(c.number), c.id) << c.number;
        CContactEntry e;
        e.SetMobileNumber(c.number);
        EXPECT_EQ(e.UpdateContactID(), c.id);
        EXPECT_EQ(e.GetContactID(), c.id);
    }
    CContactEntry e;
    e.SetContactID(7);
    // The setter returns the id it replaces.
    EXPECT_EQ(e.SetContactID(9), 7u);
}

TEST(ContactEntry, MobileNumberValidityRule) {
    // The expected lengths include the dialling code, so it has to be fixed at 44.
    SettingsCountry uk("44", "GB");
    // A formatted number is valid with seven to fifteen digits. For a national number a leading
    // zero is dropped and 44 put in front: "012345" becomes 4412345, seven digits and valid, while
    // "01234" becomes 441234 and is one short.
    const struct {
        const char* number;
        bool international;  // else formatted with the dialling code 44
        bool valid;
    } cases[] = {
        {"12", false, false},                 // 4412
        {"12", true, false},                  // 12
        {"", false, false},                   // nothing to send to
        {"abc", true, false},                 //
        {"01234", false, false},              // 441234: six digits
        {"012345", false, true},              // 4412345: seven
        {"1234567", true, true},              // seven
        {"123456", true, false},              // six
        {"07700900123", false, true},         // 447700900123
        {"+44 (0)7700 900123", true, true},   // 4407700900123
        {"123456789012345", true, true},      // fifteen
        {"1234567890123456", true, false},    // sixteen
        {"0123456789012345", false, false},   // 44 and fifteen
        {"12.34567", true, false},            // the part after '.' is not dialled
    };
    for (const auto& c : cases) {
        CContactEntry e;
        e.SetMobileNumber(c.number);
        e.SetInternational(c.international);
        EXPECT_EQ(e.HasValidMobileNumber(), c.valid) << c.number << " -> " << e.GetFormattedNumberText();
        // The free function must agree with the entry's own check when given the same formatted
        // text.
        EXPECT_EQ(IsValidMobileNumber(e.GetFormattedNumberText()), c.valid) << c.number;
    }
    EXPECT_FALSE(IsValidMobileNumber("44 7700 900123"));  // formatted numbers are digits only
    EXPECT_FALSE(IsValidMobileNumber("+447700900123"));
}

TEST(ContactEntry, DisplayNameDefaultsToFirstNameAndSurname) {
    CContactEntry a;
    a.SetFirstName("Ann");
    // The first name is joined with a space even when no surname follows; without a first name no
    // space is added.
    EXPECT_EQ(a.GetDisplayName(), "Ann ");
    CContactEntry b;
    b.SetSurname("Lee");
    EXPECT_EQ(b.GetDisplayName(), "Lee");
    CContactEntry c;
    c.SetFirstName("Ann");
    c.SetDisplayName("Nan");
    EXPECT_EQ(c.GetDisplayName(), "Nan");
}

// A contacts file in a fresh folder.
struct ContactsFileTest : ::testing::Test {
    // Declared before the file, so it is destroyed after it and the folder outlasts the open file.
    TempDir dir;
    CContactsFile file;
    void SetUp() override { ASSERT_TRUE(file.Open(dir.path().string(), CContactsFile::kFileName)); }
    // Reads from disk, often while the file is still open, so a write has to be visible there as
    // soon as the call returns.
    std::string Bytes() { return ReadFile(dir / CContactsFile::kFileName); }
    // The id is calculated first because AddContact refuses an entry whose id is zero. The
    // returned copy carries the position that AddContact filled in. EXPECT is used since ASSERT
    // cannot stand in a function that returns a value.
    CContactEntry Add(const std::string& number, bool deleted = false) {
        CContactEntry e;
        e.SetMobileNumber(number);
        e.UpdateContactID();
        e.SetDeleted(deleted);
        EXPECT_TRUE(file.AddContact(e));
        return e;
    }
};

TEST_F(ContactsFileTest, AddingContactIdZeroFailsAndWritesNothing) {
    CContactEntry e;
    // Setting the number does not calculate the id; without UpdateContactID it stays zero and the
    // entry is refused.
    e.SetMobileNumber("07700900123");
    EXPECT_FALSE(file.AddContact(e));
    EXPECT_EQ(e.GetFilePosition(), -1);
    EXPECT_EQ(Bytes().size(), 0u);
}

TEST_F(ContactsFileTest, AppendsAndWalksEveryRecordIncludingDeletedOnes) {
    const auto a = Add("0111");
    const auto b = Add("0222", true);
    const auto c = Add("0333");
    // Positions are byte offsets, and the first record starts at 0 with no header before it, so
    // record n starts at n * 836.
    EXPECT_EQ(a.GetFilePosition(), 0);
    EXPECT_EQ(b.GetFilePosition(), 836);
    EXPECT_EQ(c.GetFilePosition(), 1672);
    // The deleted contact is counted too.
    EXPECT_EQ(file.GetContactCount(), 3);

    // The walk goes through the interface, so the calls are checked as a user of the collection
    // makes them.
    IQVRXContactCollection& collection = file;
    CContactEntry e;
    ASSERT_TRUE(collection.GetFirstContact(e));
    EXPECT_EQ(e.GetContactID(), 10111u);
    EXPECT_EQ(e.GetFilePosition(), 0);
    // Asking the count in the middle of a walk does not end the walk.
    EXPECT_EQ(collection.GetContactCount(), 3);
    ASSERT_TRUE(collection.GetNextContact(e));
    EXPECT_EQ(e.GetContactID(), 10222u);
    // A walk hands out deleted contacts as well; the caller has to test the flag.
    EXPECT_TRUE(e.IsDeleted());
    ASSERT_TRUE(collection.GetNextContact(e));
    EXPECT_EQ(e.GetFilePosition(), 1672);
    EXPECT_FALSE(collection.GetNextContact(e));
}

TEST_F(ContactsFileTest, WalkStopsAtADamagedMarkerAndIgnoresAShortTail) {
    Add("0111");
    Add("0222");
    file.Close();
    std::string bytes = Bytes();
    bytes[836 + 832] = 0;  // the second record loses its marker
    // 100 bytes are less than a record, so this tail adds nothing to the count.
    bytes += std::string(100, 'x');
    dir.Write(CContactsFile::kFileName, bytes);
    ASSERT_TRUE(file.Open(dir.path().string(), CContactsFile::kFileName));
    // The count ignores markers: (1672 + 100) / 836 rounds down to 2, although the walk below
    // yields one contact. A loop must therefore end on the result of GetNextContact, not on the
    // count.
    EXPECT_EQ(file.GetContactCount(), 2);
    CContactEntry e;
    ASSERT_TRUE(file.GetFirstContact(e));
    EXPECT_FALSE(file.GetNextContact(e));
}

TEST_F(ContactsFileTest, RemoveContactChangesNothingAndFails) {
    auto a = Add("0111");
    const auto before = Bytes();
    // Fails even for a contact that is stored. Deletion works through the deleted flag, and the
    // record stays until Compact drops it.
    EXPECT_FALSE(file.RemoveContact(a));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ContactsFileTest, UpdateRewritesOnlyTheRecordWithTheSameId) {
    auto a = Add("0111");
    auto b = Add("0222");
    a.SetFirstName("Ann");
    ASSERT_TRUE(file.UpdateContact(a));
    CContactEntry check;
    // Only the position is set; with no id in the entry, the reload takes whichever contact is
    // stored there.
    check.SetFilePosition(0);
    ASSERT_TRUE(file.ReloadContact(check));
    EXPECT_EQ(check.GetFirstName(), "Ann");

    const auto before = Bytes();
    // Carries id 10222 while position 0 holds 10111. Update compares the ids before writing, so
    // the wrong contact is not overwritten.
    CContactEntry stale = b;
    stale.SetFilePosition(0);  // a position that now holds another contact
    stale.SetFirstName("Bob");
    EXPECT_FALSE(file.UpdateContact(stale));
    stale.SetFilePosition(-1);
    EXPECT_FALSE(file.UpdateContact(stale));
    // Beyond the end of the file, which is 1672 bytes long.
    stale.SetFilePosition(5000);
    EXPECT_FALSE(file.UpdateContact(stale));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ContactsFileTest, ReloadWithAStalePositionNeverYieldsAnotherContact) {
    Add("0111");
    const auto b = Add("0222");
    // The entry knows its id: a position holding another contact is refused.
    CContactEntry stale = b;
    stale.SetFilePosition(0);
    EXPECT_FALSE(file.ReloadContact(stale));
    // A refused reload leaves the entry with its own id, not the one found at that position.
    EXPECT_EQ(stale.GetContactID(), 10222u);
    // Without an id (a lookup by position) the marker alone decides.
    CContactEntry byPosition;
    byPosition.SetFilePosition(836);
    ASSERT_TRUE(file.ReloadContact(byPosition));
    EXPECT_EQ(byPosition.GetContactID(), 10222u);
    EXPECT_EQ(byPosition.GetFilePosition(), 836);
    // A position inside a record has no marker where one is looked for.
    CContactEntry inside;
    // Offset 4 + 832 is 836, so the marker is looked for in the first bytes of the second record,
    // which hold its id. The file is long enough for a full read there, so the marker has to catch
    // it.
    inside.SetFilePosition(4);
    EXPECT_FALSE(file.ReloadContact(inside));
}

TEST_F(ContactsFileTest, CompactionDropsDeletedContacts) {
    Add("0111");
    Add("0222", true);
    Add("0333");
    // Starting at -1 shows whether Compact filled in both totals.
    std::int32_t total = -1, kept = -1;
    ASSERT_TRUE(file.Compact(&total, &kept, true));
    EXPECT_EQ(total, 3);
    EXPECT_EQ(kept, 2);
    // Compact leaves the file closed, so it must be opened again before further use.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir / "cntctcmp.dat"));
    // The backup keeps the file as it was, with all three records including the deleted one.
    EXPECT_EQ(ReadFile(dir / "contacts_fs2.bak").size(), 3u * 836);
    ASSERT_TRUE(file.Open(dir.path().string(), CContactsFile::kFileName));
    CContactEntry e;
    ASSERT_TRUE(file.GetFirstContact(e));
    EXPECT_EQ(e.GetContactID(), 10111u);
    ASSERT_TRUE(file.GetNextContact(e));
    EXPECT_EQ(e.GetContactID(), 10333u);
    // This contact moved from 1672 to 836. Positions remembered from before a compaction may be
    // out of date, which is why update and reload also compare ids.
    EXPECT_EQ(e.GetFilePosition(), 836);
    EXPECT_FALSE(file.GetNextContact(e));
}

// A file that was never opened answers with zero and false instead of throwing.
TEST(ContactsFileClosed, CountsZero) {
    CContactsFile file;
    EXPECT_EQ(file.GetContactCount(), 0);
    CContactEntry e;
    EXPECT_FALSE(file.GetFirstContact(e));
}

}  // namespace
}  // namespace missivant
