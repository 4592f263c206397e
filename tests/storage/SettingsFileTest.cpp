/*
 * Pins down how settings are held in memory, written to settings.dat and read back, with
 * settings.bak as the fallback. Most tests use a fixture with one profile folder: they set values
 * on its object or write raw file bytes, then check the files or a second object that loads the
 * same folder. Saving depends on state set beforehand, since the user name must match the folder's
 * last component and an unforced save also asks whether a profile is open. Further tests cover
 * message ids drawn from the clock, passwords kept in a secret store and use from several threads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "support/MemorySecretStore.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;
namespace keys = settings_keys;
using test::MemorySecretStore;

std::string Scrambled(std::string_view s) {
    return CSettingsFile::ScrambleString(s);
}

// A 50-byte entry of the older form.
std::string OldEntry(std::string_view text) {
    std::string e = Scrambled(text);
    // The padding is added after scrambling, so the tail is real NUL bytes and not shifted ones.
    // Text longer than the entry would be cut here without notice.
    e.resize(CSettingsFile::kOldEntrySize, '\0');
    return e;
}

// A profile folder named after its user, with a settings object pointed at it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Message ids and LastVersionCheck are worked out from local time. With the zone fixed to
        // UTC, the expected numbers hold on a machine in any zone; tzset makes the C library take
        // up the change.
        setenv("TZ", "UTC", 1);
        tzset();
        folder = dir.path() / "Profiles" / "anna";
        // Creates the profile folder and its Messages subfolder in one call. The message id test
        // later puts leftover side files in there.
        fs::create_directories(folder / "Messages");
        settings.SetDataFolder(folder.string());
        // The callback reads profileOpen at the time of the call, so a test can open or close the
        // profile just by changing the member.
        settings.SetProfileOpenCheck([this] { return profileOpen; });
    }
    // Tests that fix the time install a clock that is a local variable of the test body. It is
    // gone by the time this runs, so the global pointer must be dropped.
    void TearDown() override { SetClock(nullptr); }

    fs::path File() const { return folder / "settings.dat"; }
    fs::path Backup() const { return folder / "settings.bak"; }
    void WriteFile(const fs::path& p, const std::string& bytes) const {
        // Callers pass full paths, while the temporary folder's Write takes names relative to
        // itself, hence the conversion.
        dir.Write(fs::relative(p, dir.path()).string(), bytes);
    }
    // A fresh object that loads the folder.
    std::unique_ptr<CSettingsFile> Reload() const {
        auto s = std::make_unique<CSettingsFile>();
        s->SetDataFolder(folder.string());
        // The check has to be a non-fatal EXPECT, because a fatal ASSERT returns without a value
        // and cannot be used in a function that returns one.
        EXPECT_TRUE(s->Load());
        return s;
    }

    TempDir dir;
    fs::path folder;
    bool profileOpen = true;
    // Declared last and so destroyed first, while the members its callback reads are still alive.
    CSettingsFile settings;
};

// --- Record format -----------------------------------------------------------------

TEST(SettingsFormat, RecordGoldenBytes) {
    const std::string rec = CSettingsFile::PackRecords("Username", "anna");
    // A record is 88 bytes: the marker at 0, the key at 4 with its NUL no later than 33, the
    // continuation number at 34, the value at 35 with its NUL no later than 84, and three zero
    // bytes at the end.
    ASSERT_EQ(rec.size(), 88u);
    std::string expected(88, '\0');
    expected[0] = '\x99';  // marker 15769 = 0x3D99, little-endian
    expected[1] = '\x3D';
    const std::string key = "Zxjwsfrj";  // "Username", each byte + 5
    expected.replace(4, key.size(), key);
    const std::string value = "fssf";  // "anna", each byte + 5
    expected.replace(35, value.size(), value);
    EXPECT_EQ(rec, expected);
}

TEST(SettingsFormat, FieldLimitsAndContinuationRecords) {
    // A 29-byte key fills its field up to the NUL at 33; byte 34 stays 0.
    const std::string key29(29, 'k');
    const std::string value60(60, 'v');
    // A value field holds 49 bytes, so 60 bytes need two records: 49 in the first and 11 in the
    // second, 2 * 88 = 176 bytes.
    const std::string recs = CSettingsFile::PackRecords(key29, value60);
    ASSERT_EQ(recs.size(), 176u);
    EXPECT_EQ(recs.substr(4, 29), Scrambled(key29));
    EXPECT_EQ(recs[33], '\0');
    EXPECT_EQ(recs[34], '\0');
    EXPECT_EQ(recs.substr(35, 49), Scrambled(std::string(49, 'v')));
    EXPECT_EQ(recs[84], '\0');
    EXPECT_EQ(recs.substr(85, 3), std::string(3, '\0'));
    // The second record: same key, continuation number 1, the last 11 bytes.
    EXPECT_EQ(recs.substr(88, 4), std::string("\x99\x3D\0\0", 4));
    EXPECT_EQ(recs.substr(92, 29), Scrambled(key29));
    EXPECT_EQ(recs[88 + 34], '\x01');
    // Twelve bytes are compared to take in the NUL that ends the 11-byte piece.
    EXPECT_EQ(recs.substr(88 + 35, 12), Scrambled(std::string(11, 'v')) + '\0');

    // A piece never ends inside a character: 24 two-byte letters (48 bytes) and one more.
    std::string wide;
    // Each letter takes two bytes, 50 in all. A plain cut at 49 would leave half a letter in each
    // record, so the first piece stops at 48 and the second carries the last 2.
    for (int i = 0; i < 25; ++i) wide += "\xC3\xA9";
    const std::string split = CSettingsFile::PackRecords("k", wide);
    ASSERT_EQ(split.size(), 176u);
    EXPECT_EQ(split[35 + 48], '\0');  // 48 bytes fit, the 49th would split a character
    CSettingsFile::Map m;
    ASSERT_TRUE(CSettingsFile::ParseFile(split, m));
    // Parsing joins the pieces in order, so the caller sees one value and no trace of the split.
    EXPECT_EQ(m["k"], wide);
}

TEST(SettingsFormat, ScrambleIsAByteOffsetThatNeverMakesNul) {
    // Each byte goes up by 5: 0x41 becomes 0x46, 0x7A becomes 0x7F and 0x7C becomes 0x81. The last
    // one leaves the ASCII range, so bytes must be handled as unsigned.
    EXPECT_EQ(CSettingsFile::ScrambleString("Az|"), "F\x7F\x81");
    EXPECT_EQ(CSettingsFile::UnscrambleString("F\x7F\x81"), "Az|");
    // No byte of UTF-8 text becomes NUL.
    for (int b = 1; b < 256; ++b) {
        // A byte of 0xFB would wrap to 0 when 5 is added and end the field early. The highest byte
        // UTF-8 can contain is 0xF4, which becomes 0xF9, so the wrap is out of reach for valid
        // text.
        if (b >= 0xF5) continue;  // never in UTF-8
        const std::string one(1, static_cast<char>(b));
        EXPECT_NE(CSettingsFile::ScrambleString(one)[0], '\0') << b;
        EXPECT_EQ(CSettingsFile::UnscrambleString(CSettingsFile::ScrambleString(one)), one);
    }
}

TEST(SettingsFormat, DamagedContinuationIsRefused) {
    std::string recs = CSettingsFile::PackRecords("k", std::string(60, 'v'));
    recs[88 + 34] = 2;  // a piece missing
    CSettingsFile::Map m;
    EXPECT_FALSE(CSettingsFile::ParseFile(recs, m));
    // Dropping the first 88 bytes leaves only the record of k numbered 1. It then follows a record
    // with another key, so there is no first piece to attach it to.
    std::string orphan = CSettingsFile::PackRecords("a", "1") +
                         CSettingsFile::PackRecords("k", std::string(60, 'v')).substr(88);
    m.clear();
    EXPECT_FALSE(CSettingsFile::ParseFile(orphan, m));
}

// --- Load ----------------------------------------------------------------------

TEST_F(SettingsTest, LoadsTheOlderForm) {
    // An older entry is split at its first bar only: the time zone keeps its second bar as part of
    // the value, and an entry with nothing after the bar is a value that exists and is empty.
    WriteFile(File(), OldEntry("Username|anna") + OldEntry("UseSSL|0") + OldEntry("CellPhoneNo|") +
                          OldEntry("TimeZone|GMT|+2"));
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetUsername(), "anna");
    EXPECT_EQ(settings.GetUseSSL(), 0);
    EXPECT_TRUE(settings.HasValue("CellPhoneNo"));
    EXPECT_EQ(settings.GetCellPhoneNo(), "");
    EXPECT_EQ(settings.GetValue("TimeZone"), "GMT|+2");
    // The next save writes the current form.
    ASSERT_TRUE(settings.Save(true));
    // Four older entries make 200 bytes, which is not a multiple of 88, so this check tells the
    // two forms apart.
    EXPECT_EQ(fs::file_size(File()) % 88, 0u);
    EXPECT_EQ(Reload()->GetValue("TimeZone"), "GMT|+2");
}

TEST_F(SettingsTest, BadOlderEntryFallsBackToBackup) {
    // The bad entries are a key that starts with a digit, a text with no bar, an empty key and an
    // entry of nothing but NULs. Each follows a good entry, so one bad entry is enough to reject
    // the file.
    const std::string bad[] = {OldEntry("1abc|x"), OldEntry("Username"), OldEntry("|x"), OldEntry("")};
    for (const auto& entry : bad) {
        WriteFile(File(), OldEntry("Username|anna") + entry);
        WriteFile(Backup(), CSettingsFile::PackRecords("Username", "fromBackup"));
        // A new object per case, so that a name loaded in an earlier round cannot pass for the
        // result of this one.
        CSettingsFile s;
        s.SetDataFolder(folder.string());
        ASSERT_TRUE(s.Load());
        EXPECT_EQ(s.GetUsername(), "fromBackup");
    }
}

TEST_F(SettingsTest, BadMarkerInThirdRecordClearsAndReadsBackup) {
    std::string file = CSettingsFile::PackRecords("Username", "anna") + CSettingsFile::PackRecords("A", "1") +
                       CSettingsFile::PackRecords("B", "2");
    // Records are 88 bytes, so the third begins at 2 * 88 = 176.
    file[176] = 0;  // third record's marker
    WriteFile(File(), file);
    WriteFile(Backup(),
              CSettingsFile::PackRecords("Username", "anna") + CSettingsFile::PackRecords("C", "3"));
    settings.SetValue("Earlier", "x");
    ASSERT_TRUE(settings.Load());
    EXPECT_FALSE(settings.HasValue("Earlier"));  // the map was cleared first
    // A was read correctly before the bad marker turned up, but it must not be mixed with the
    // backup's values: the result comes from one file or the other.
    EXPECT_FALSE(settings.HasValue("A"));
    EXPECT_EQ(settings.GetValue("C"), "3");
}

TEST_F(SettingsTest, EmptyFileUsesBackupOnlyWhenNothingIsHeld) {
    WriteFile(File(), "");
    WriteFile(Backup(), CSettingsFile::PackRecords("Username", "anna"));
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetUsername(), "anna");

    CSettingsFile holding;
    holding.SetDataFolder(folder.string());
    holding.SetValue("Kept", "1");
    // An empty settings.dat is a successful read of nothing. Because this object already holds a
    // value, the backup is left alone and the held value stays.
    ASSERT_TRUE(holding.Load());
    EXPECT_EQ(holding.GetValue("Kept"), "1");
    EXPECT_FALSE(holding.HasValue("Username"));

    // A missing file is no read: the backup is read even while values are held.
    fs::remove(File());
    CSettingsFile missing;
    missing.SetDataFolder(folder.string());
    missing.SetLastResponseID(7);  // kept across Clear
    ASSERT_TRUE(missing.Load());
    EXPECT_EQ(missing.GetUsername(), "anna");
}

TEST_F(SettingsTest, LoadFailsWhenBothFilesAreUnreadable) {
    struct Case {
        const char* name;
        std::string dat;
        std::string bak;
        bool bakExists;
    };
    std::string badMarker = CSettingsFile::PackRecords("Username", "anna");
    badMarker[0] = 1;
    // Doubling the record after spoiling it gives a file of full record size in which both markers
    // are wrong.
    badMarker += badMarker;
    const Case cases[] = {
        {"garbage both", "garbage", "garbage", true},
        {"bad dat, no bak", OldEntry("9bad"), "", false},
        {"empty dat, empty bak", "", "", true},
        {"nothing at all", "", "", false},
        {"bad dat, bad bak", badMarker, OldEntry("9bad"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(File());
        fs::remove(Backup());
        // An empty dat string leaves settings.dat absent. For the backup, bakExists separates a
        // file that is absent from one that is there with no bytes.
        if (!c.dat.empty()) WriteFile(File(), c.dat);
        if (c.bakExists) WriteFile(Backup(), c.bak);
        CSettingsFile s;
        s.SetDataFolder(folder.string());
        EXPECT_FALSE(s.Load());
    }
}

TEST_F(SettingsTest, LoadNeedsAnExistingFolderAndCreatesNothing) {
    CSettingsFile none;
    EXPECT_FALSE(none.Load());
    none.SetDataFolder((dir.path() / "missing").string());
    EXPECT_FALSE(none.Load());
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    // Here the folder exists but holds neither file. That is still a failed load, and it must not
    // leave a new settings.dat behind.
    EXPECT_FALSE(settings.Load());
    EXPECT_FALSE(fs::exists(File()));
}

// --- One store: typed and named access --------------------------------------------

TEST_F(SettingsTest, TypedKeysSetByNameSurviveSaveAndReload) {
    settings.SetUsername("anna");
    settings.SetValue("UseSSL", "0");
    settings.SetInt("LowCreditWarnLevel", 5);
    settings.SetValue("senderid_enabled", "1");
    settings.SetValue("SelectedServer", "api.example.test");
    settings.SetInt("IdealPortNo", -1);
    settings.SetInt("Registered", 1);
    // Typed and named access share one set of values, so a key set by name needs no save or reload
    // before its typed getter returns it.
    EXPECT_EQ(settings.GetUseSSL(), 0);  // seen at once by the typed getters
    EXPECT_EQ(settings.GetLowCreditWarnLevel(), 5);
    EXPECT_EQ(settings.IsRegistered(), 1);
    settings.SetLastInboxMessageID(77);
    EXPECT_EQ(settings.GetInt("LastInboxMessageID"), 77);
    ASSERT_TRUE(settings.Save(true));

    const auto r = Reload();
    EXPECT_EQ(r->GetUseSSL(), 0);
    EXPECT_EQ(r->GetLowCreditWarnLevel(), 5);
    EXPECT_EQ(r->GetSenderIdEnabled(), 1);
    EXPECT_EQ(r->GetSelectedServer(), "api.example.test");
    EXPECT_EQ(r->GetIdealPortNo(), -1);
    EXPECT_EQ(r->IsRegistered(), 1);
    EXPECT_EQ(r->GetLastInboxMessageID(), 77);
}

TEST_F(SettingsTest, DefaultsOfTypedValues) {
    EXPECT_EQ(settings.GetUseSSL(), 1);
    EXPECT_EQ(settings.GetIdealPortNo(), 443);
    EXPECT_EQ(settings.IsRegistered(), 0);
    EXPECT_EQ(settings.GetCustomFieldName(1), "Custom 1");
    EXPECT_EQ(settings.GetCustomFieldName(5), "Custom 5");
    // An empty stored value counts as not set for a typed number, so the port goes back to 443. A
    // stored "0" is a real value and overrides the default of 1 for UseSSL.
    settings.SetValue("IdealPortNo", "");
    settings.SetValue("UseSSL", "0");
    settings.SetCustomFieldName(3, "Birthday");
    EXPECT_EQ(settings.GetIdealPortNo(), 443);
    EXPECT_EQ(settings.GetUseSSL(), 0);
    EXPECT_EQ(settings.GetCustomFieldName(3), "Birthday");
    // The index is built into the key: field 3 is stored under Custom3Name, and an unset field
    // answers with "Custom" and its number.
    EXPECT_EQ(settings.GetValue("Custom3Name"), "Birthday");
    EXPECT_EQ(settings.GetLastVersionCheck(), CSettingsFile::LocalTime2000());
}

TEST_F(SettingsTest, NumbersAndTrimming) {
    struct Case {
        const char* text;
        std::int32_t number;
    };
    // Leading blanks and a sign are accepted, reading stops at the first character that is not a
    // digit, and text without a number gives 0. Numbers too large for 32 bits are held at the
    // nearest limit instead of wrapping.
    const Case cases[] = {{"12abc", 12},
                          {"abc", 0},
                          {"", 0},
                          {" -7", -7},
                          {"+3", 3},
                          {"99999999999", INT32_MAX},
                          {"-99999999999", INT32_MIN}};
    for (const auto& c : cases) {
        settings.SetValue("N", c.text);
        EXPECT_EQ(settings.GetInt("N"), c.number) << c.text;
    }
    settings.SetAvailableCredits(12.5f);
    // Floats are stored as text with six decimals. 12.5 has an exact binary form, so the round
    // trip loses nothing here.
    EXPECT_EQ(settings.GetValue("AvailableCredits"), "12.500000");
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 12.5f);
    settings.SetValue("F", " 3.25abc");
    EXPECT_FLOAT_EQ(settings.GetFloat("F"), 3.25f);
    settings.SetUsername("  anna \t");
    // Blanks at both ends are removed whether a value comes in by its typed setter or by name.
    // This applies to passwords too, so one with outer blanks is not kept as typed.
    settings.SetValue("Password", " pw ");
    EXPECT_EQ(settings.GetValue("Username"), "anna");
    EXPECT_EQ(settings.GetPassword(), "pw");
}

TEST_F(SettingsTest, LastVersionCheckIsStoredAsSecondsSince2000) {
    std::tm tm{};
    // tm_year counts from 1900, so 101 is 2001, and the month left at 0 is January.
    tm.tm_year = 101;
    tm.tm_mday = 1;
    const std::int64_t t2001 = FromLocalTime(tm);
    settings.SetLastVersionCheck(t2001);
    // 2000 was a leap year, so the first of January 2001 lies 366 days of 86400 seconds after the
    // start point, 31622400 seconds.
    EXPECT_EQ(settings.GetValue("LastVersionCheck"), std::to_string(366 * 86400));
    EXPECT_EQ(settings.GetLastVersionCheck(), t2001);
    settings.SetValue("LastVersionCheck", "99999999999999999999999999");
    EXPECT_GT(settings.GetLastVersionCheck(), t2001);  // held, not wrapped round
}

TEST_F(SettingsTest, LongKeysAndValuesRoundTrip) {
    settings.SetUsername("anna");
    // These three keys are 30 bytes long, one more than the 29 that fit a record's key field. They
    // must still come back under their full names, not under a shortened one.
    settings.SetInt("dontPlayInboxConversationSound", 1);
    settings.SetInt("DontPrompt_RemoveGroupContacts", 2);
    settings.SetInt("DontInform_RemoveGroupContacts", 3);
    // Longer than the 49 bytes of one value field, so it has to be written in two pieces and
    // joined on load. The next value does the same with characters of several bytes in it.
    const std::string path60 = "/home/anna/.local/share/sounds/missivant/new-message-01.oga";
    const std::string utf8 = "Zürich, Genève — «ça va» ☺ " + std::string(40, 'x');
    ASSERT_TRUE(settings.SetValue("soundFileNotify", path60));
    ASSERT_TRUE(settings.SetValue("TimeZone", utf8));
    ASSERT_TRUE(settings.Save(true));

    const auto r = Reload();
    EXPECT_EQ(r->GetInt("dontPlayInboxConversationSound"), 1);
    EXPECT_EQ(r->GetInt("DontPrompt_RemoveGroupContacts"), 2);
    EXPECT_EQ(r->GetInt("DontInform_RemoveGroupContacts"), 3);
    EXPECT_EQ(r->GetValue("soundFileNotify"), path60);
    EXPECT_EQ(r->GetValue("TimeZone"), utf8);
    EXPECT_EQ(r->GetValue(std::string(29, 'k')), "");
}

TEST_F(SettingsTest, ValuesThatCannotBeStoredAreRefused) {
    settings.SetValue("K", "old");
    EXPECT_FALSE(settings.SetValue("K", std::string(CSettingsFile::kMaxValueBytes + 1, 'x')));
    EXPECT_FALSE(settings.SetValue("K", "caf\xE9"));  // not UTF-8
    // The explicit length keeps the NUL inside the string; built from the literal alone, it would
    // stop after the first letter and be accepted. In the file a NUL ends the field, so the rest
    // would be lost.
    EXPECT_FALSE(settings.SetValue("K", std::string("a\0b", 3)));
    EXPECT_FALSE(settings.SetValue("", "x"));
    // A refused value changes nothing: the earlier one is still there after all the failed
    // attempts.
    EXPECT_EQ(settings.GetValue("K"), "old");
    // The limit is inclusive: exactly kMaxValueBytes is accepted, one more is not.
    EXPECT_TRUE(settings.SetValue("K", std::string(CSettingsFile::kMaxValueBytes, 'x')));
}

// --- Save ----------------------------------------------------------------------

TEST_F(SettingsTest, SaveComparesTheLastFolderComponent) {
    struct Case {
        const char* user;
        const char* lastComponent;
        bool saved;
    };
    // The comparison ignores letter case and outer blanks but needs the whole component. JOANNA
    // ends in the user name and "nna" is the end of the folder name, and both are refused, so a
    // match on the end of the path is not enough. An empty user name matches nothing.
    const Case cases[] = {
        {"anna", "ANNA", true},   {"Anna", "anna", true}, {" anna ", "anna", true}, {"anna", "JOANNA", false},
        {"anna", "anna2", false}, {"", "anna", false},    {"nna", "anna", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " in " + c.lastComponent);
        const fs::path f = dir.path() / "P" / c.lastComponent;
        fs::create_directories(f);
        CSettingsFile s;
        // The trailing slash must not make the last component look empty.
        s.SetDataFolder(f.string() + "/");
        s.SetUsername(c.user);
        EXPECT_EQ(s.Save(true), c.saved);
        EXPECT_EQ(fs::exists(f / "settings.dat"), c.saved);
        fs::remove_all(f);
    }
}

TEST_F(SettingsTest, UnforcedSaveWritesOnlyWithAProfileOpen) {
    settings.SetUsername("anna");
    profileOpen = false;
    // With no profile open there is nothing to do, and that is reported as success. A caller
    // cannot take true from an unforced save as proof that a file was written.
    EXPECT_TRUE(settings.Save(false));
    EXPECT_FALSE(fs::exists(File()));
    profileOpen = true;
    EXPECT_TRUE(settings.Save(false));
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(SettingsTest, SaveWritesAWholeFileAndKeepsTheGoodOneAsBackup) {
    settings.SetUsername("anna");
    settings.SetInt("A", 1);
    ASSERT_TRUE(settings.Save(true));  // no settings.dat yet: works, nothing to back up
    EXPECT_FALSE(fs::exists(Backup()));
    const std::string first = ReadFile(File());
    // Two values were set and both are short, so the file is two records long.
    EXPECT_EQ(first.size(), 2u * 88u);
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // Read and write for the owner only, since the file can hold passwords that are merely
    // scrambled.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    profileOpen = false;  // a forced save without a profile writes a whole file too
    settings.SetInt("A", 2);
    ASSERT_TRUE(settings.Save(true));
    EXPECT_EQ(fs::file_size(File()), 2u * 88u);
    // The backup is one save behind: it holds the file as it was before this save, with A still 1.
    EXPECT_EQ(ReadFile(Backup()), first);

    // A damaged settings.dat is not copied over the good backup.
    WriteFile(File(), "damaged");
    settings.SetInt("A", 3);
    ASSERT_TRUE(settings.Save(true));
    EXPECT_EQ(ReadFile(Backup()), first);
    EXPECT_EQ(Reload()->GetInt("A"), 3);
    // No file with a temporary name may be left in the profile folder once the saves have
    // finished.
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SettingsTest, ClearKeepsLinkIdResponseIdAndOptionallyTheFolder) {
    settings.SetUsername("anna");
    settings.SetVantiroLinkID(4);
    settings.SetLastResponseID(9);
    settings.SetLastUsedMessageID(123);
    settings.SetProfilesRoot("/root");
    EXPECT_TRUE(settings.Clear(false));
    EXPECT_EQ(settings.GetUsername(), "");
    EXPECT_EQ(settings.GetLastUsedMessageID(), 0);
    // A cleared typed value goes back to its default, here 1, and not to 0.
    EXPECT_EQ(settings.GetUseSSL(), 1);
    EXPECT_EQ(settings.GetVantiroLinkID(), 4);
    EXPECT_EQ(settings.GetLastResponseID(), 9);
    EXPECT_EQ(settings.GetDataFolder(), folder.string());
    // The argument decides whether the data folder is dropped as well. The profiles root survives
    // both kinds of Clear.
    EXPECT_TRUE(settings.Clear(true));
    EXPECT_EQ(settings.GetDataFolder(), "");
    EXPECT_EQ(settings.GetProfilesRoot(), "/root");
}

// --- IsSettingsFileEmpty ------------------------------------------------------------

TEST_F(SettingsTest, IsSettingsFileEmptyChecksFilesOnly) {
    const std::string data = CSettingsFile::PackRecords("Username", "anna");
    std::string zeros100(100, '\0');
    // Two files of 100 bytes that are zero but for one byte. With that byte at 60 the file still
    // counts as empty, at 10 it does not, so only the leading part of a file is looked at.
    std::string late = zeros100;
    late[60] = 1;
    std::string early = zeros100;
    early[10] = 1;
    struct Files {
        // No value means the file is absent, while an empty string means it exists with no bytes.
        // The cases need both, and in both the backup decides the answer.
        std::optional<std::string> dat, bak;
        bool empty;
    };
    const Files cases[] = {
        {std::nullopt, std::nullopt, true}, {std::string(), std::nullopt, true},
        {std::string(), data, false},       {std::string(50, 'x'), std::nullopt, true},
        {late, std::nullopt, true},         {early, std::nullopt, false},
        {data, std::nullopt, false},        {std::nullopt, zeros100, true},
        {std::string(), zeros100, true},    {std::nullopt, data, false},
    };
    settings.SetValue("Kept", "1");
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        fs::remove(File());
        fs::remove(Backup());
        if (c.dat) WriteFile(File(), *c.dat);
        if (c.bak) WriteFile(Backup(), *c.bak);
        // The member and the static form must agree. The 50-byte case counts as empty although its
        // bytes are not zero, so the size matters as well as the content.
        EXPECT_EQ(settings.IsSettingsFileEmpty(), c.empty);
        EXPECT_EQ(CSettingsFile::IsSettingsFileEmpty(folder), c.empty);
    }
    EXPECT_EQ(settings.GetValue("Kept"), "1");  // the shared object is untouched
    EXPECT_EQ(settings.GetDataFolder(), folder.string());
}

// --- Message ids ----------------------------------------------------------------

TEST_F(SettingsTest, MessageIdsFromTheTimeOfDayAndNeverRepeat) {
    // 46800 + 2700 + 10 gives 49510 seconds since midnight. An id is a counter times 100000 plus
    // those seconds, so the first one is 149510.
    FixedClock clock(13 * 3600 + 45 * 60 + 10);  // 1970-01-01 13:45:10 UTC
    SetClock(&clock);
    settings.SetUsername("anna");
    std::int32_t id = 0;
    ASSERT_TRUE(settings.GetNextMessageID(id));
    EXPECT_EQ(id, 149510);
    ASSERT_TRUE(settings.GetNextMessageID(id));
    // The clock has not moved. The second id differs because the counter goes up while the seconds
    // part of the last id is kept.
    EXPECT_EQ(id, 249510);
    // Side files of 349510 and 449510 are left over from an older message.
    WriteFile(folder / "Messages" / "msg_349510_fs2.mlst", "x");
    WriteFile(folder / "Messages" / "msg_449510.rlst", "x");
    ASSERT_TRUE(settings.GetNextMessageID(id));
    EXPECT_EQ(id, 549510);
    // Saved at once.
    EXPECT_EQ(Reload()->GetLastUsedMessageID(), 549510);
}

TEST_F(SettingsTest, MessageIdCounterWrapsAndBadSeedsReseed) {
    FixedClock clock(86400 * 3 + 3600);  // 01:00:00
    SetClock(&clock);
    settings.SetUsername("anna");
    struct Case {
        std::int32_t last;
        std::int32_t next;
    };
    const Case cases[] = {
        {0, 103600},               // nothing yet: reseed
        {1999912345, 112345},      // counter 19999 starts again at 1, same seconds
        {100000 + 86401, 103600},  // seconds part out of range
        {500000, 103600},          // seconds part 0
        {-5, 103600},              // negative
        {100000 + 86400, 286400},  // 86400 is a valid seconds part
    };
    for (const auto& c : cases) {
        settings.SetLastUsedMessageID(c.last);
        std::int32_t id = 0;
        ASSERT_TRUE(settings.GetNextMessageID(id));
        EXPECT_EQ(id, c.next) << c.last;
    }
    // At midnight the seconds part is 86400, never 0.
    clock.Set(86400 * 5);
    settings.SetLastUsedMessageID(0);
    std::int32_t a = 0, b = 0;
    ASSERT_TRUE(settings.GetNextMessageID(a));
    ASSERT_TRUE(settings.GetNextMessageID(b));
    EXPECT_EQ(a, 186400);
    EXPECT_EQ(b, 286400);
}

TEST_F(SettingsTest, MessageIdFailsWhenTheSaveIsRefused) {
    // The user name does not match the folder: the counter cannot be saved.
    settings.SetUsername("bob");
    std::int32_t id = 0;
    // An id that was not saved could be given out again after a restart, so a refused save makes
    // the whole call fail.
    EXPECT_FALSE(settings.GetNextMessageID(id));
}

// --- Passwords ------------------------------------------------------------------

// A store that answers but keeps nothing (a locked collection).
class RefusingSecretStore : public ISecretStore {
public:
    // A false result here has to leave the password in the settings file, otherwise it would be
    // lost in both places.
    bool Store(const std::string&, const std::string&, const std::string&) override { return false; }
    bool Lookup(const std::string&, const std::string&, std::string&) override { return false; }
    bool Remove(const std::string&, const std::string&) override { return false; }
};

TEST_F(SettingsTest, PasswordReachesTheFileOnlyWhenRemembered) {
    settings.SetUsername("anna");
    settings.SetPassword("s3cret-pass");
    settings.SetValue("ProxyPassword", "proxy-pass");
    ASSERT_TRUE(settings.Save(true));
    // The plain text would be missing from a scrambled file in any case. The reload below is what
    // shows that the password was not written at all.
    EXPECT_EQ(ReadFile(File()).find("s3cret"), std::string::npos);
    EXPECT_EQ(Reload()->GetPassword(), "");
    EXPECT_EQ(Reload()->GetValue("ProxyPassword"), "");
    EXPECT_EQ(settings.GetPassword(), "s3cret-pass");  // still known for this run

    // This one setting governs both passwords, the account's and the proxy's.
    settings.SetInt("RememberPassword", 1);
    ASSERT_TRUE(settings.Save(true));
    const std::string file = ReadFile(File());
    EXPECT_EQ(file.find("s3cret"), std::string::npos);  // scrambled, not in the clear
    // The search works because the password fits one value field. A value over 49 bytes would be
    // split across records and not be found in one piece.
    EXPECT_NE(file.find(Scrambled("s3cret-pass")), std::string::npos);
    EXPECT_EQ(Reload()->GetPassword(), "s3cret-pass");
    EXPECT_EQ(Reload()->GetValue("ProxyPassword"), "proxy-pass");
}

TEST_F(SettingsTest, SecretStoreKeepsPasswordsOutOfTheFile) {
    MemorySecretStore store;
    settings.SetSecretStore(&store);
    settings.SetUsername("anna");
    settings.SetInt("RememberPassword", 1);
    settings.SetPassword("s3cret-pass");
    settings.SetValue("ProxyPassword", "proxy-pass");
    ASSERT_TRUE(settings.Save(true));
    const std::string file = ReadFile(File());
    EXPECT_EQ(file.find(Scrambled("s3cret-pass")), std::string::npos);
    EXPECT_EQ(file.find(Scrambled("proxy-pass")), std::string::npos);
    // Secrets are filed under the data folder and the key name with a bar between them, so
    // profiles in different folders do not share an entry.
    EXPECT_EQ(store.kept[folder.string() + "|Password"], "s3cret-pass");
    // The store counts its calls. Comparing the count before and after the second save shows that
    // the save did not reach the store.
    const int calls = store.calls;
    ASSERT_TRUE(settings.Save(true));
    EXPECT_EQ(store.calls, calls);  // unchanged secrets are not handed over again

    CSettingsFile other;
    other.SetSecretStore(&store);
    other.SetDataFolder(folder.string());
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.GetPassword(), "s3cret-pass");
    EXPECT_EQ(other.GetValue("ProxyPassword"), "proxy-pass");

    // Forgetting the password removes it from the store.
    other.SetInt("RememberPassword", 0);
    ASSERT_TRUE(other.Save(true));
    EXPECT_EQ(store.kept.count(folder.string() + "|Password"), 0u);
}

// Passwords remembered before a store was there move into it, out of settings.dat and
// settings.bak alike; one the store refuses stays in the file.
TEST_F(SettingsTest, RememberedPasswordsMoveIntoTheStore) {
    settings.SetUsername("anna");
    settings.SetInt("RememberPassword", 1);
    settings.SetPassword("s3cret-pass");
    settings.SetValue("ProxyPassword", "proxy-pass");
    ASSERT_TRUE(settings.Save(true));
    // The first save creates settings.dat and the second copies it to settings.bak, so both files
    // start out with the passwords in them.
    ASSERT_TRUE(settings.Save(true));  // the backup holds them too
    // The refusing store has to come first: it leaves both files as they were, so the second round
    // still finds passwords to move. In the other order the refusing round would find none in the
    // files.
    for (const bool refuses : {true, false}) {
        MemorySecretStore store;
        RefusingSecretStore refusing;
        CSettingsFile opened;
        // The two branches have unrelated pointer types, so one is cast to the shared base to give
        // the expression a single type.
        opened.SetSecretStore(refuses ? static_cast<ISecretStore*>(&refusing) : &store);
        opened.SetDataFolder(folder.string());
        ASSERT_TRUE(opened.Load());
        // A refusal by the store is not an error of the move: the passwords stay in the file and
        // the call still succeeds.
        EXPECT_TRUE(opened.MoveSecretsToStore());
        for (const fs::path& file : {File(), Backup()}) {
            const std::string bytes = ReadFile(file);
            // One comparison covers both rounds: the scrambled password must be in the file when
            // the store refuses and gone when it accepts.
            EXPECT_EQ(bytes.find(Scrambled("s3cret-pass")) != std::string::npos, refuses) << file;
            EXPECT_EQ(bytes.find(Scrambled("proxy-pass")) != std::string::npos, refuses) << file;
        }
        if (refuses) continue;
        EXPECT_EQ(store.kept[folder.string() + "|Password"], "s3cret-pass");
        EXPECT_EQ(store.kept[folder.string() + "|ProxyPassword"], "proxy-pass");
        const int calls = store.calls;
        EXPECT_TRUE(opened.MoveSecretsToStore());  // nothing left to move: no save
        EXPECT_EQ(store.calls, calls);
        CSettingsFile again;
        again.SetSecretStore(&store);
        again.SetDataFolder(folder.string());
        ASSERT_TRUE(again.Load());
        // By now the files no longer hold the password, so a fresh object can only have it from
        // the store.
        EXPECT_EQ(again.GetPassword(), "s3cret-pass");
    }
}

// --- Threads ----------------------------------------------------------------------

TEST_F(SettingsTest, ConcurrentGetsSetsAndSavesLoseNothing) {
    settings.SetUsername("anna");
    constexpr int kThreads = 8;
    constexpr int kOps = 10000 / kThreads;
    std::vector<std::thread> threads;
    // Worker threads only count what went wrong; the main thread checks the number once they have
    // been joined.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // No other thread writes this key, so the separate get and set further down lose no
            // step even without holding the lock between them.
            const std::string own = "Counter" + std::to_string(t);
            for (int i = 0; i < kOps; ++i) {
                switch (i % 8) {
                    case 0:
                        // Runs on every eighth pass through this case, switching between forced
                        // and unforced saves. The profile stays open, so both kinds write the file
                        // while other threads change values.
                        if (i % 64 == 0 && !settings.Save(i % 128 == 0)) ++failures;
                        break;
                    case 1: {
                        std::int32_t id;
                        if (i % 32 == 1 && !settings.GetNextMessageID(id)) ++failures;
                        break;
                    }
                    case 2: {
                        // A read-change-write step under the object's lock.
                        auto lock = settings.Lock();
                        settings.SetInt("Shared", settings.GetInt("Shared") + 1);
                        break;
                    }
                    case 3:
                        // The passes that get here give lengths from 3 to 115, so the value moves
                        // between one, two and three records while saves are running.
                        settings.SetValue("Text" + std::to_string(t), std::string(i % 120, 'a' + t));
                        break;
                    default:
                        settings.SetInt(own, settings.GetInt(own) + 1);
                        (void)settings.GetUseSSL();
                        (void)settings.GetValue("Shared");
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    int perThread = 0;
    // Recounts the passes that reach the default branch. With 1250 passes there are 156 full
    // rounds of 8, each with four such passes, so a thread's own counter must end at 624.
    for (int i = 0; i < kOps; ++i) perThread += i % 8 >= 4 ? 1 : 0;
    int shared = 0;
    for (int i = 0; i < kOps; ++i) shared += i % 8 == 2 ? 1 : 0;
    // Each thread adds 156 steps, so eight threads must reach 1248. A smaller number would mean
    // that an update was lost.
    EXPECT_EQ(settings.GetInt("Shared"), shared * kThreads);
    ASSERT_TRUE(settings.Save(true));
    const auto r = Reload();
    // Compares the complete set of values, so a key dropped or cut short by the saves among the
    // threads would show up here as well.
    EXPECT_EQ(r->GetAllValues(), settings.GetAllValues());
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(r->GetInt("Counter" + std::to_string(t)), perThread);
}

TEST(SettingsSingleton, OneObjectForTheProcess) {
    // Two calls must give the same address, since callers in different places rely on sharing one
    // set of values and one lock.
    EXPECT_EQ(&GetSettingsFile(), &GetSettingsFile());
}

}  // namespace
}  // namespace missivant
