/*
 * Pins how message templates are stored: fixed records of 1968 bytes in templates_fs2.dat, with
 * the Unicode text of template n kept apart in template_n.wc. The first tests pack and unpack a
 * lone CTemplateEntry and compare it with an image built at literal offsets. The fixture tests
 * then run a CTemplateManager over a temporary folder: they seed the files, call Open, act through
 * the manager and check both the returned values and what is left on disk. Seeding comes before
 * Open because the highest id and the live count are taken from the file there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/TextCodec.h"
#include "storage/TemplateManager.h"
#include "support/TestSupport.h"
#include "tests/storage/RecordImage.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::Image;
using test::ReadFile;
using test::TempDir;

// Sets the stored fields to values that are easy to tell from an untouched field. The scheduled
// time needs 33 bits, so a time cut to four bytes would lose its leading 1 and show up in the
// comparison.
CTemplateEntry FullTemplate() {
    CTemplateEntry t;
    t.SetTemplateID(42);
    t.SetName("Reminder");
    t.SetValueA(5);
    t.SetMessageClass(2);
    t.SetValueB(1);
    t.SetRecipients("Ann; Bob; ");
    t.SetGroups("Friends; ");
    t.SetSenderID("Shop");
    t.SetText("See you at 10 €");
    t.SetScheduledTime(0x0000000123456789LL);
    t.SetBatch(true);
    t.SetScheduled(true);
    t.SetDeleted(true);
    t.SetSignatureFlag(true);
    t.SetSignature("-- Ann");
    t.SetUnicode(true);
    t.SetRichPageID(77);
    t.SetRichPageName("Spring offer");
    return t;
}

// The same template written out by offset, without using the packing code, so an error there
// cannot hide in both sides. Gaps are part of the layout: the name starts at 4 and the next number
// at 56, and the eight-byte time sits at 1672, a multiple of 8. The marker takes the last four
// bytes, 1964 to 1967.
Image FullTemplateImage() {
    Image img(1968);
    img.Le32(0, 42)
        .Text(4, "Reminder")
        .Le32(56, 5)
        .Le32(60, 2)
        .Text(64, "Ann; Bob; ")
        .Text(325, "Friends; ")
        .Text(586, "Shop")
        .Text(607, "See you at 10 \xE2\x82\xAC")
        .Text(1632, "-- Ann")
        .Le64(1672, 0x0000000123456789ULL)
        .Text(1680, "Spring offer")
        .Le32(1936, 1)
        .Le32(1940, 1)
        .Le32(1944, 77)
        .Le32(1948, 1)
        .Le32(1952, 1)
        .Le32(1956, 1)
        .Le32(1960, 1)
        .Marker(1964);
    return img;
}

TEST(TemplateEntry, PacksTheGolden1968ByteImage) {
    CTemplateEntry t = FullTemplate();
    const auto& rec = t.ToRecord();
    ASSERT_EQ(rec.size(), 1968u);
    EXPECT_EQ(CTemplateEntry::GetRecordSize(), 1968);
    // FirstDifference gives -1 when no byte differs, and otherwise points at the place to look up
    // in the layout.
    EXPECT_EQ(test::FirstDifference(rec, FullTemplateImage().bytes()), -1);
}

// The class at offset 60 is the one field a new entry presets. The image sets nothing else but the
// marker, so another default reaching the record would be found.
TEST(TemplateEntry, NewEntryHasMessageClassOne) {
    CTemplateEntry t;
    EXPECT_EQ(t.GetMessageClass(), 1);
    EXPECT_EQ(t.GetTemplateID(), 0);
    EXPECT_EQ(test::FirstDifference(t.ToRecord(), Image(1968).Le32(60, 1).Marker(1964).bytes()), -1);
}

TEST(TemplateEntry, UnpacksEveryStoredField) {
    CTemplateEntry t;
    // Set beforehand so that the last check proves the unpacking clears an old text, which a fresh
    // entry could not show.
    t.SetUnicodeText(u"stale");
    t.FromRecord(FullTemplateImage().As<CTemplateEntry::Record>(), "/nonexistent");
    EXPECT_EQ(t.GetTemplateID(), 42);
    EXPECT_EQ(t.GetName(), "Reminder");
    EXPECT_EQ(t.GetValueA(), 5);
    EXPECT_EQ(t.GetMessageClass(), 2);
    EXPECT_EQ(t.GetValueB(), 1);
    EXPECT_EQ(t.GetRecipients(), "Ann; Bob; ");
    EXPECT_EQ(t.GetGroups(), "Friends; ");
    EXPECT_EQ(t.GetSenderID(), "Shop");
    EXPECT_EQ(t.GetText(), "See you at 10 €");
    EXPECT_EQ(t.GetScheduledTime(), 0x0000000123456789LL);
    EXPECT_TRUE(t.IsBatch());
    EXPECT_TRUE(t.IsScheduled());
    EXPECT_TRUE(t.IsDeleted());
    EXPECT_TRUE(t.HasSignature());
    EXPECT_EQ(t.GetSignature(), "-- Ann");
    EXPECT_TRUE(t.IsUnicode());
    EXPECT_EQ(t.GetRichPageID(), 77);
    EXPECT_EQ(t.GetRichPageName(), "Spring offer");
    EXPECT_TRUE(t.GetUnicodeText().empty());  // cleared; a deleted template's text is not read
}

// Each text is longer than its field, so the test shows where it is cut and that the next field is
// not overrun. Recipients, for example, start at 64 and groups at 325, which leaves 261 bytes: 259
// characters are kept, then the ending zero, and one byte stays unused.
TEST(TemplateEntry, CutsTextsToTheirCounts) {
    CTemplateEntry t;
    t.SetName(std::string(60, 'n'));
    t.SetRecipients(std::string(300, 'r'));
    t.SetGroups(std::string(300, 'g'));
    t.SetSenderID(std::string(25, 's'));
    t.SetText(std::string(1100, 't'));
    t.SetSignature(std::string(39, 'x'));
    t.SetRichPageName(std::string(300, 'p'));
    const Image expected = Image(1968)
                               .Text(4, std::string(49, 'n'))
                               .Le32(60, 1)
                               .Text(64, std::string(259, 'r'))
                               .Text(325, std::string(259, 'g'))
                               .Text(586, std::string(19, 's'))
                               .Text(607, std::string(1023, 't'))
                               .Text(1632, std::string(34, 'x'))
                               .Text(1680, std::string(254, 'p'))
                               .Marker(1964);
    EXPECT_EQ(test::FirstDifference(t.ToRecord(), expected.bytes()), -1);
}

// A template store over a fresh data folder.
struct TemplateStoreTest : ::testing::Test {
    // The order of these three members matters: each is built from the one before it, and the
    // manager is destroyed before the folder it works in.
    TempDir dir;
    std::string folder = dir.path().string();
    CTemplateManager manager{folder};

    std::string Records() { return ReadFile(dir / "templates_fs2.dat"); }
    // Writes a templates file with the given (id, deleted, unicode) records.
    void WriteFile(std::initializer_list<std::tuple<int, bool, bool>> records) {
        // Records are laid down in the given order, so the one at index n starts at n * 1968, the
        // position the tests below rely on. The ids are not checked, which lets a test write gaps
        // and extreme values. Template 2 is named "T2".
        std::string bytes;
        for (auto [id, deleted, unicode] : records) {
            CTemplateEntry t;
            t.SetTemplateID(id);
            t.SetName(std::string("T").append(std::to_string(id)));
            t.SetDeleted(deleted);
            t.SetUnicode(unicode);
            const auto& r = t.ToRecord();
            bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
        }
        dir.Write("templates_fs2.dat", bytes);
    }
};

TEST_F(TemplateStoreTest, NextIdFollowsTheHighestIdIncludingDeletedTemplates) {
    WriteFile({{3, false, false}, {9, true, false}, {5, false, false}});
    ASSERT_TRUE(manager.Open());
    EXPECT_EQ(manager.GetMaxTemplateId(), 9);
    EXPECT_EQ(manager.GetLiveCount(), 2);
    CTemplateEntry t;
    t.SetName("New");
    // AddTemplate fills in the caller's entry: the new id is 9 + 1, and the position is the old
    // end of the file, 5904.
    ASSERT_TRUE(manager.AddTemplate(t));
    EXPECT_EQ(t.GetTemplateID(), 10);
    EXPECT_EQ(t.GetFilePosition(), 3 * 1968);
    EXPECT_EQ(manager.GetLiveCount(), 2);  // recounted only at the next open

    // Compaction drops 9; reopening in the same run never lowers the highest id.
    std::int32_t total = 0, kept = 0;
    ASSERT_TRUE(manager.Compact(&total, &kept, true));
    // Templates 3, 5 and 10 remain.
    EXPECT_EQ(kept, 3);
    ASSERT_TRUE(manager.Open());
    CTemplateEntry u;
    ASSERT_TRUE(manager.AddTemplate(u));
    EXPECT_EQ(u.GetTemplateID(), 11);
}

TEST_F(TemplateStoreTest, AnIdHiddenBehindADamagedRecordIsStillNeverReused) {
    WriteFile({{3, false, false}, {4, false, false}, {12, false, false}});
    std::string bytes = Records();
    // Clears the first marker byte of the second record, at offset 3932. The record with id 12
    // lies behind the damage but must still count: a maximum taken only from the records before it
    // would be 3, and numbering would climb back up to 12.
    bytes[1968 + 1964] = 0;
    dir.Write("templates_fs2.dat", bytes);
    ASSERT_TRUE(manager.Open());
    EXPECT_EQ(manager.GetMaxTemplateId(), 12);
}

// Adding one to 2147483647 would overflow a signed 32-bit id, so the add has to fail before it
// numbers or writes anything. The entry keeps id 0 and the file its two records. That the last
// record is deleted makes no difference to the maximum.
TEST_F(TemplateStoreTest, NoIdIsHandedOutPastTheLargestNumber) {
    // A damaged file may hold the largest id there is: no id follows it.
    WriteFile({{3, false, false}, {2147483647, true, false}});
    ASSERT_TRUE(manager.Open());
    CTemplateEntry t;
    EXPECT_FALSE(manager.AddTemplate(t));
    EXPECT_EQ(t.GetTemplateID(), 0);
    EXPECT_EQ(manager.GetMaxTemplateId(), 2147483647);
    EXPECT_EQ(Records().size(), 2u * 1968);
}

// Id 0 means "not stored yet". The manager adds only such entries and numbers them itself, while
// the file below it wants the number already set, and an update needs one too.
TEST_F(TemplateStoreTest, AddingATemplateThatHasAnIdFailsAndWritesNothing) {
    ASSERT_TRUE(manager.Open());
    CTemplateEntry t;
    t.SetTemplateID(4);
    EXPECT_FALSE(manager.AddTemplate(t));
    EXPECT_EQ(Records().size(), 0u);
    CTemplateEntry none;
    EXPECT_FALSE(manager.GetFile().AddTemplate(none));  // the file refuses id 0
    EXPECT_FALSE(manager.UpdateTemplate(none));
    EXPECT_EQ(Records().size(), 0u);
}

TEST_F(TemplateStoreTest, UnicodeTextLivesInItsSideFile) {
    ASSERT_TRUE(manager.Open());
    CTemplateEntry t;
    t.SetUnicode(true);
    // The emoji lies outside the basic plane and takes two UTF-16 units, so this also checks that
    // surrogate pairs survive the round trip.
    t.SetUnicodeText(u"Καλημέρα 😀");
    ASSERT_TRUE(manager.AddTemplate(t));
    // UTF-16LE, no byte-order mark, no terminating zero.
    EXPECT_EQ(ReadFile(dir / "template_1.wc"), Utf16LeBytes(u"Καλημέρα 😀"));

    CTemplateEntry back;
    ASSERT_TRUE(manager.ReadFirstTemplate(back));
    EXPECT_EQ(back.GetUnicodeText(), u"Καλημέρα 😀");
    EXPECT_EQ(back.GetFilePosition(), 0);

    // The entry read back carries the id and position that the update needs. The new text is
    // shorter than the old one, so the comparison would also catch an old tail left in the file.
    back.SetUnicodeText(u"Changed");
    ASSERT_TRUE(manager.UpdateTemplate(back));
    EXPECT_EQ(ReadFile(dir / "template_1.wc"), Utf16LeBytes(u"Changed"));
}

TEST_F(TemplateStoreTest, SideFilesThatCannotBeReadGiveAnEmptyTextNeverAnother) {
    WriteFile({{1, false, true}, {2, false, true}, {3, false, true}, {4, false, true}, {5, true, true}});
    dir.Write("template_1.wc", Utf16LeBytes(u"first"));
    dir.Write("template_2.wc", std::string(10000, 'a'));  // too large to be read
    dir.Write("template_3.wc", "");                       // empty
    // template_4.wc is missing; template_5 is deleted and its file must not be read
    dir.Write("template_5.wc", Utf16LeBytes(u"deleted"));
    ASSERT_TRUE(manager.Open());

    // Reuse is the point here: after template 1 the entry holds "first", which would turn up under
    // 2, 3 and 4 if a failed read left the old text in place. Deleted templates are part of the
    // walk, so 5 must appear too, with an empty text.
    CTemplateEntry t;  // one entry reused through the walk
    std::map<int, std::u16string> texts;
    for (bool ok = manager.ReadFirstTemplate(t); ok; ok = manager.ReadNextTemplate(t))
        texts[t.GetTemplateID()] = t.GetUnicodeText();
    EXPECT_EQ(texts, (std::map<int, std::u16string>{{1, u"first"}, {2, u""}, {3, u""}, {4, u""}, {5, u""}}));
    EXPECT_FALSE(fs::exists(dir / "template_4.wc"));  // reading never creates a side file

    // Called directly, LoadUnicodeText leaves the entry's text alone when it fails. The clearing
    // seen in the walk therefore belongs to the unpacking of a record, and a caller of this method
    // must look at the result.
    CTemplateEntry direct;
    direct.SetTemplateID(2);
    direct.SetUnicodeText(u"kept");
    EXPECT_FALSE(direct.LoadUnicodeText(folder));
    EXPECT_EQ(direct.GetUnicodeText(), u"kept");
    direct.SetTemplateID(1);
    ASSERT_TRUE(direct.LoadUnicodeText(folder));
    EXPECT_EQ(direct.GetUnicodeText(), u"first");
}

TEST_F(TemplateStoreTest, TextStopsAtTheFirstZeroCharacterAnd9999BytesAreRead) {
    WriteFile({{1, false, true}, {2, false, true}});
    // The length is given because a plain string constructor would stop at the first zero and add
    // nothing.
    dir.Write("template_1.wc", Utf16LeBytes(u"ab") + std::string("\0\0", 2) + Utf16LeBytes(u"cd"));
    // One byte below the 10000 that are refused above. 9999 bytes make 4999 units with one byte
    // left over.
    dir.Write("template_2.wc", std::string(9999, 'a'));
    ASSERT_TRUE(manager.Open());
    CTemplateEntry t;
    ASSERT_TRUE(manager.ReadFirstTemplate(t));
    EXPECT_EQ(t.GetUnicodeText(), u"ab");
    ASSERT_TRUE(manager.ReadNextTemplate(t));
    EXPECT_EQ(t.GetUnicodeText().size(), 4999u);  // the odd last byte is ignored
}

TEST_F(TemplateStoreTest, CompactionLeavesEverySideFileByteIdentical) {
    WriteFile({{1, false, true}, {2, true, true}, {3, false, true}, {4, false, true}, {5, true, true}});
    // Too large to be loaded. If compaction carried texts through entries instead of leaving the
    // files alone, this one would come back empty.
    const std::string big(10000, 'b');
    dir.Write("template_1.wc", Utf16LeBytes(u"one"));
    dir.Write("template_2.wc", Utf16LeBytes(u"dropped"));
    dir.Write("template_3.wc", big);
    // template_4.wc is missing, template_5.wc too
    ASSERT_TRUE(manager.Open());
    std::int32_t total = 0, kept = 0;
    ASSERT_TRUE(manager.Compact(&total, &kept, true));
    EXPECT_EQ(total, 5);
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(ReadFile(dir / "template_1.wc"), Utf16LeBytes(u"one"));
    EXPECT_EQ(ReadFile(dir / "template_2.wc"), Utf16LeBytes(u"dropped"));
    EXPECT_EQ(ReadFile(dir / "template_3.wc"), big);
    EXPECT_FALSE(fs::exists(dir / "template_4.wc"));
    EXPECT_FALSE(fs::exists(dir / "template_5.wc"));
    // The working file of the compaction must be gone once it has succeeded.
    EXPECT_FALSE(fs::exists(dir / "tmpltcmp.dat"));

    ASSERT_TRUE(manager.Open());
    CTemplateEntry t;
    std::vector<int> ids;
    for (bool ok = manager.ReadFirstTemplate(t); ok; ok = manager.ReadNextTemplate(t))
        ids.push_back(t.GetTemplateID());
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4}));
}

TEST_F(TemplateStoreTest, UpdatingARecordOfAnotherTemplateFailsAndChangesNothing) {
    WriteFile({{1, false, false}, {2, false, false}});
    ASSERT_TRUE(manager.Open());
    const auto before = Records();
    CTemplateEntry t;
    t.SetTemplateID(2);
    // Position 0 holds template 1, while the entry says 2. The update compares the two ids and
    // refuses, and no side file may be left behind by the refused call. With the right position,
    // 1968, the same entry is accepted.
    t.SetFilePosition(0);
    t.SetName("Overwrite");
    t.SetUnicode(true);
    t.SetUnicodeText(u"x");
    EXPECT_FALSE(manager.UpdateTemplate(t));
    EXPECT_EQ(Records(), before);
    EXPECT_FALSE(fs::exists(dir / "template_2.wc"));
    t.SetFilePosition(1968);
    EXPECT_TRUE(manager.UpdateTemplate(t));
}

TEST_F(TemplateStoreTest, ReloadWithAStalePositionNeverYieldsAnotherTemplate) {
    WriteFile({{1, false, false}, {2, false, false}});
    ASSERT_TRUE(manager.Open());
    CTemplateEntry t;
    t.SetTemplateID(2);
    t.SetFilePosition(0);
    EXPECT_FALSE(manager.ReloadTemplate(t));
    t.SetFilePosition(1968);
    ASSERT_TRUE(manager.ReloadTemplate(t));
    EXPECT_EQ(t.GetName(), "T2");
    // An entry with id 0 makes no claim about whose record it expects, so the position alone
    // decides. With an id set, as above, the record found there must carry the same one.
    CTemplateEntry byPosition;
    byPosition.SetFilePosition(0);
    ASSERT_TRUE(manager.ReloadTemplate(byPosition));
    EXPECT_EQ(byPosition.GetTemplateID(), 1);
}

TEST_F(TemplateStoreTest, AFailedSideFileWriteStoresNoRecord) {
    ASSERT_TRUE(manager.Open());
    // A folder where the side file should go: the write cannot put its file there.
    fs::create_directory(dir / "template_1.wc");
    CTemplateEntry t;
    t.SetUnicode(true);
    t.SetUnicodeText(u"text");
    EXPECT_FALSE(manager.AddTemplate(t));
    // The id is taken back from the entry, so the caller can try again with it. The number itself
    // is used up: the next add gets 2, which is why the second obstacle is named template_2.wc.
    EXPECT_EQ(t.GetTemplateID(), 0);
    EXPECT_EQ(Records().size(), 0u);

    // The same on update: the stored record keeps its old content.
    fs::create_directory(dir / "template_2.wc");
    CTemplateEntry plain;
    // This add succeeds despite the folder in the way, because a template without the Unicode flag
    // needs no side file.
    ASSERT_TRUE(manager.AddTemplate(plain));
    EXPECT_EQ(plain.GetTemplateID(), 2);
    const auto before = Records();
    plain.SetUnicode(true);
    plain.SetName("Now Unicode");
    EXPECT_FALSE(manager.UpdateTemplate(plain));
    EXPECT_EQ(Records(), before);
}

// Needs no open store: the file name comes from the id alone, and the entry's Unicode flag is not
// set here. A file that is already absent counts as success, so deleting twice does no harm.
TEST_F(TemplateStoreTest, DeletingTheSideFile) {
    CTemplateEntry t;
    t.SetTemplateID(6);
    EXPECT_TRUE(t.DeleteUnicodeTextFile(folder));  // none there
    dir.Write("template_6.wc", "ab");
    EXPECT_TRUE(t.DeleteUnicodeTextFile(folder));
    EXPECT_FALSE(fs::exists(dir / "template_6.wc"));
    EXPECT_EQ(GetTemplateTextFileName(6), "template_6.wc");
}

}  // namespace
}  // namespace missivant
