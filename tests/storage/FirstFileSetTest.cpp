/*
 * Converts old fixed-size record files in a temporary profile folder and checks the outcome. The
 * Old... functions build byte images of single records; these are either unpacked directly by the
 * CLegacy... classes or joined into files for CFileSetConverter. A successful run fills the "_fs2"
 * files and then moves the old files and their backups to Archive_FS1. If a record cannot be
 * carried over, the old files stay, no new file is kept and nothing is archived; if only archiving
 * fails, the new files remain. The fixture installs recorders for progress and message boxes, so
 * the tests can also compare what the user would see.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "storage/ContactsFile.h"
#include "storage/FirstFileSet.h"
#include "storage/InboxRecord.h"
#include "storage/OutboxRecord.h"
#include "storage/SentboxRecord.h"
#include "storage/TemplateFile.h"
#include "support/TestSupport.h"
#include "tests/storage/RecordImage.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::Image;
using test::ReadFile;
using test::TempDir;

// Records what the engine shows.
struct RecordingProgress : IProgressDisplay {
    // One line of text for each call, so a test can compare the order, step numbers and texts of a
    // whole run in one go.
    std::vector<std::string> events;
    bool shown = false;
    void Show(const std::string& text, int steps) override {
        shown = true;
        events.push_back("show " + text + " " + std::to_string(steps));
    }
    void Update(int step, const std::string& text) override {
        // An empty text is dropped along with its space, which is why expected lists hold both
        // "step 2" and "step 1 Converting Templates...".
        events.push_back("step " + std::to_string(step) + (text.empty() ? "" : " " + text));
    }
    void Close() override {
        // Closing a display that is not shown leaves no event, so a repeated Close does not
        // disturb the expected lists.
        if (shown) events.push_back("close");
        shown = false;
    }
    bool IsShown() const override { return shown; }
};

// Plain boxes are kept with text and icon. Questions are answered at once with No or Cancel and
// are not recorded, so an empty list says nothing about questions asked.
struct RecordingBoxes : IMessageBoxes {
    struct Box {
        std::string text;
        BoxIcon icon;
    };
    std::vector<Box> boxes;
    void Show(const std::string& text, BoxIcon icon, const std::string&) override {
        boxes.push_back({text, icon});
    }
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
};

// --- old records, built from their layouts -------------------------------------------

std::string OldTemplate(int id, const std::string& name, bool deleted = false, bool damaged = false) {
    // Values sit at fixed byte offsets, and the distance to the next offset is the room a field
    // has: recipients run from 64 up to 325, which is 261 bytes.
    Image img(840);
    img.Le32(0, static_cast<std::uint32_t>(id))
        .Text(4, name)
        .Le32(56, 6)
        .Le32(60, 2)
        .Text(64, "Ann; ")
        .Text(325, "Friends; ")
        .Text(586, "Shop")
        .Text(607, "Template text " + name)
        .Text(768, "-- sig")
        .Le64(808, 1700000000)
        .Le32(816, 1)
        .Le32(820, 1)
        .Le32(824, 1)
        .Le32(828, deleted ? 1 : 0);
    // A damaged record lacks its marker but keeps its full 840 bytes, so the records after it
    // still start where a reader expects them.
    if (!damaged) img.Marker(832);
    img.Le32(836, 0xAAAAAAAA);  // padding after the marker is never read
    return img.str();
}

// The record takes 292 bytes, with the marker in the last four. The two number fields hold the
// same number in national and international form, so mixing them up shows.
std::string OldContact(int id, const std::string& first, bool deleted = false) {
    Image img(292);
    img.Le32(0, static_cast<std::uint32_t>(id))
        .Le32(4, 0xFFFFFF07)  // only the byte at 4 is the value; 5-7 are the title's
        .Text(5, "Mr")
        .Text(16, first)
        .Text(32, "Surname")
        .Text(53, "Display " + first)
        .Text(104, "07700900123")
        .Text(125, "447700900123")
        .Text(146, "44")
        .Text(157, "GB")
        .Text(160, "c1")
        .Text(181, "c2")
        .Text(202, "c3")
        .Text(223, "c4")
        .Text(244, "c5")
        .Le32(268, deleted ? 1 : 0)
        .Le32(272, 1)
        .Le32(276, 2)
        .Le32(280, 3)
        .Le32(284, 1)
        .Marker(288);
    // The title field starts at 5: the bytes 5-7 written above by Le32 are replaced.
    std::string s = img.str();
    // 0xFFFFFF07 is stored low byte first, as 07 FF FF FF. Byte 4 therefore reads as 7, and these
    // three bytes settle the title as "Mr" with its closing zero.
    s[5] = 'M', s[6] = 'r', s[7] = 0;
    return s;
}

// The deleted argument sets the two flags at 812 and 816 together; a converted record is expected
// to show them as deletedFlag and purgedFlag. The three times differ by one second each, so a swap
// between them is noticed.
std::string OldSent(int id, const std::string& text, bool deleted = false) {
    Image img(824);
    img.Le32(0, static_cast<std::uint32_t>(id))
        .Le32(4, 0x80000001)
        .Le32(8, 2)
        .Text(12, "Ann; 447700900123; ")
        .Text(273, "Friends; ")
        .Text(534, "msg_" + std::to_string(id))
        .Text(585, "rsv")
        .Text(606, text)
        .Le64(768, 1700000001)
        .Le64(776, 1700000002)
        .Le64(784, 1700000003)
        .Le32(792, 200)
        .Le32(796, 1)
        .Le32(800, 4)
        .Le32(804, 3)
        .Le32(808, 1)
        .Le32(812, deleted ? 1 : 0)
        .Le32(816, deleted ? 1 : 0)
        .Marker(820);
    return img.str();
}

std::string OldOutbox(int id, const std::string& text) {
    // The numbers 99, 0x1234, 500, 7, 2 and 3 are all different, so a value read from a
    // neighbouring offset cannot pass. The two times lie ten seconds apart for the same reason.
    Image img(840);
    img.Le32(0, static_cast<std::uint32_t>(id))
        .Le32(4, 99)
        .Le32(8, 1)
        .Le32(12, 0x1234)
        .Text(16, "Bob; ")
        .Text(277, "Team; ")
        .Text(538, "msg_" + std::to_string(id))
        .Text(589, "Shop")
        .Text(610, text)
        .Le64(776, 1700000010)
        .Le64(784, 1700000020)
        .Le32(792, 500)
        .Le32(796, 7)
        .Le32(800, 2)
        .Le32(804, 3)
        .Le32(808, 1)
        .Le32(812, 1)
        .Le32(816, 1)
        .Le32(820, 1)
        .Le32(824, 1)
        .Le32(828, 0)
        .Marker(832)
        .Le32(836, 0xBBBBBBBB);
    return img.str();
}

std::string OldInbox(int id, const std::string& text, bool deleted = false) {
    // The text has 161 bytes, from 16 up to 177: room for 160 characters and a closing zero. The
    // marker ends at 236 and four more bytes fill the record to 240, a multiple of eight like the
    // other record sizes that hold 64-bit times.
    Image img(240);
    img.Le32(0, static_cast<std::uint32_t>(id))
        .Le32(4, 4321)
        .Le64(8, 1700000100)
        .Text(16, text)
        .Text(177, "447700900000")
        .Text(198, "447700900123")
        .Le32(220, 1)
        .Le32(224, deleted ? 1 : 0)
        .Le32(228, 0)
        .Marker(232)
        .Le32(236, 0xCCCCCCCC);
    return img.str();
}

// Each test gets a fresh folder, fresh recorders and its own converter, so no files or events pass
// from one test to the next.
struct FirstFileSetTest : ::testing::Test {
    TempDir dir;
    RecordingProgress progress;
    RecordingBoxes boxes;
    // Must stay below dir: members are built in the order of declaration, and this one takes the
    // folder's path.
    CFileSetConverter converter{dir.path().string()};

    void SetUp() override {
        SetProgressDisplay(&progress);
        SetMessageBoxes(&boxes);
    }
    void TearDown() override {
        // The recorders are members of the fixture and die with it, so the installed pointers have
        // to be withdrawn first.
        SetProgressDisplay(nullptr);
        SetMessageBoxes(nullptr);
    }
    // Names the folder without creating it, so tests can also use it to prove that no archive was
    // made.
    fs::path Archive() const { return dir / "Archive_FS1"; }

    std::vector<CContactEntry> Contacts() {
        CContactsFile file;
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(file.OpenExisting(dir.path().string(), "contacts_fs2.dat"));
        std::vector<CContactEntry> out;
        CContactEntry e;
        // The first read decides whether the loop starts and each later one whether it goes on; an
        // empty file gives an empty list.
        for (bool ok = file.GetFirstContact(e); ok; ok = file.GetNextContact(e)) out.push_back(e);
        return out;
    }
    // The records of a current message file, unpacked by their own codec.
    template <class Record>
    std::vector<Record> Messages(const char* name) {
        const std::string bytes = ReadFile(dir / name);
        // A remainder would mean that a record was written short or that something else was
        // appended.
        EXPECT_EQ(bytes.size() % Record::kSize, 0u);
        std::vector<Record> out;
        // The check above does not stop the function, so the loop bound itself keeps an incomplete
        // last record from being unpacked beyond the end of the buffer.
        for (std::size_t at = 0; at + Record::kSize <= bytes.size(); at += Record::kSize) {
            // Unpack is handed the fields to decode, so the marker is compared separately, byte
            // for byte; -1 stands for no difference.
            EXPECT_EQ(
                test::FirstDifference(bytes.substr(at + Record::kMarkerOffset, 4), Image(4).Marker(0).str()),
                -1);
            Record r;
            r.Unpack(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
            out.push_back(r);
        }
        return out;
    }
    std::vector<CTemplateEntry> Templates() {
        CTemplateFile file;
        EXPECT_TRUE(file.OpenExisting(dir.path().string(), "templates_fs2.dat"));
        std::vector<CTemplateEntry> out;
        CTemplateEntry t;
        // Deleted templates are returned as well, so a count taken from this list includes them.
        for (bool ok = file.ReadFirstTemplate(t); ok; ok = file.ReadNextTemplate(t)) out.push_back(t);
        return out;
    }
};

TEST(LegacyRecords, TemplateAndContactLayouts) {
    CLegacyTemplateRecord t;
    // FromRecord receives a bare pointer and no length, so the image must be a complete record and
    // must stay alive during the call; hence the named string.
    const std::string tb = OldTemplate(12, "Weekly");
    t.FromRecord(reinterpret_cast<const std::uint8_t*>(tb.data()));
    EXPECT_EQ(t.templateId, 12);
    EXPECT_EQ(t.name, "Weekly");
    EXPECT_EQ(t.valueA, 6);
    EXPECT_EQ(t.messageClass, 2);
    EXPECT_EQ(t.recipients, "Ann; ");
    EXPECT_EQ(t.groups, "Friends; ");
    EXPECT_EQ(t.senderId, "Shop");
    EXPECT_EQ(t.text, "Template text Weekly");
    EXPECT_EQ(t.signature, "-- sig");
    EXPECT_EQ(t.scheduledTime, 1700000000);
    EXPECT_EQ(t.signatureFlag, 1);
    EXPECT_EQ(t.batch, 1);
    EXPECT_EQ(t.scheduled, 1);
    EXPECT_EQ(t.deleted, 0);

    CLegacyContactRecord c;
    const std::string cb = OldContact(1700900123, "Ann");
    c.FromRecord(reinterpret_cast<const std::uint8_t*>(cb.data()));
    EXPECT_EQ(c.contactId, 1700900123);
    // Reading four bytes here instead of one would give -249.
    EXPECT_EQ(c.valueA, 7);
    EXPECT_EQ(c.title, "Mr");
    EXPECT_EQ(c.firstName, "Ann");
    EXPECT_EQ(c.surname, "Surname");
    EXPECT_EQ(c.displayName, "Display Ann");
    EXPECT_EQ(c.mobileNumber, "07700900123");
    EXPECT_EQ(c.formattedNumber, "447700900123");
    EXPECT_EQ(c.countryCode, "44");
    EXPECT_EQ(c.countryShortCode, "GB");
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(c.custom, (std::array<std::string, 5>{"c1", "c2", "c3", "c4", "c5"}));
    EXPECT_EQ(c.valueB, 1);
    EXPECT_EQ(c.valueC, 2);
    EXPECT_EQ(c.valueD, 3);
    EXPECT_EQ(c.international, 1);
}

TEST(LegacyRecords, MessageLayouts) {
    CLegacySentRecord s;
    const std::string sb = OldSent(7, "Sent");
    s.FromRecord(reinterpret_cast<const std::uint8_t*>(sb.data()));
    EXPECT_EQ(s.messageId, 7);
    // The top bit is set, so a field held as a signed number would turn negative.
    EXPECT_EQ(s.serverMessageId, 0x80000001u);
    EXPECT_EQ(s.fileBaseName, "msg_7");
    EXPECT_EQ(s.reservedText, "rsv");
    EXPECT_EQ(s.text, "Sent");
    EXPECT_EQ(s.nextCheckTime, 1700000003);
    EXPECT_EQ(s.summaryCode, 4);

    CLegacyOutboxRecord o;
    const std::string ob = OldOutbox(8, "Out");
    o.FromRecord(reinterpret_cast<const std::uint8_t*>(ob.data()));
    EXPECT_EQ(o.messageId, 8);
    EXPECT_EQ(o.reservedValue, 0x1234);
    EXPECT_EQ(o.senderId, "Shop");
    EXPECT_EQ(o.text, "Out");
    // The second of the two times in the image; the first one, ten seconds earlier, is the
    // message's own time stamp.
    EXPECT_EQ(o.scheduledTime, 1700000020);
    EXPECT_EQ(o.attemptCount, 3);
    EXPECT_EQ(o.sent, 1);
    EXPECT_EQ(o.deleted, 1);

    CLegacyInboxRecord i;
    // The longest text the field holds: it covers bytes 16 to 175, and the receiving number starts
    // at 177. A reader with a wrong length would cut the text or run on into the number.
    const std::string ib = OldInbox(9, std::string(160, 'x'));
    i.FromRecord(reinterpret_cast<const std::uint8_t*>(ib.data()));
    EXPECT_EQ(i.messageId, 9);
    EXPECT_EQ(i.batchId, 4321u);
    EXPECT_EQ(i.timeStamp, 1700000100);
    EXPECT_EQ(i.text, std::string(160, 'x'));
    EXPECT_EQ(i.receivingNumber, "447700900000");
    EXPECT_EQ(i.senderNumber, "447700900123");
    EXPECT_EQ(i.read, 1);
}

TEST(LegacyRecords, FieldsAreReadToTheirEndWithoutANul) {
    // A 16-byte first name with no NUL stops at the field's end, not in the surname.
    std::string cb = OldContact(5, "");
    for (int i = 16; i < 32; ++i) cb[i] = 'f';
    CLegacyContactRecord c;
    c.FromRecord(reinterpret_cast<const std::uint8_t*>(cb.data()));
    EXPECT_EQ(c.firstName, std::string(16, 'f'));
    EXPECT_EQ(c.surname, "Surname");
}

// Counts are plain divisions of the file size by a record size. They say nothing about whether the
// records are intact or even of that kind.
TEST(LegacyRecordFile, CountsFromTheSizeAndNeverCreatesAFile) {
    TempDir dir;
    CLegacyRecordFile missing;
    EXPECT_FALSE(missing.Open(dir.path().string(), "contacts.dat"));
    EXPECT_FALSE(fs::exists(dir / "contacts.dat"));

    // Two records and a 100-byte tail make 684 bytes. Divided by 292 that is 2 contacts, and the
    // tail is not counted.
    dir.Write("contacts.dat", OldContact(1, "A") + OldContact(2, "B") + std::string(100, 'x'));
    CLegacyRecordFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), "contacts.dat"));
    EXPECT_EQ(file.GetFileSize(), 2 * 292 + 100);
    EXPECT_EQ(file.GetContactRecordCount(), 2);
    // The same 684 bytes taken as 240-byte inbox records also give 2, although the file holds
    // contacts.
    EXPECT_EQ(file.GetInboxRecordCount(), (2 * 292 + 100) / 240);
    CLegacyContactRecord c;
    ASSERT_TRUE(file.ReadFirstContactRecord(c));
    ASSERT_TRUE(file.ReadNextContactRecord(c));
    EXPECT_EQ(c.contactId, 2);
    // The tail is too short for a record, so the read fails instead of returning a partly filled
    // one.
    EXPECT_FALSE(file.ReadNextContactRecord(c));
}

TEST_F(FirstFileSetTest, ConvertsTemplatesAndContactsAndArchivesTheOldFiles) {
    dir.Write("templates.dat", OldTemplate(3, "One") + OldTemplate(8, "Two", true));
    dir.Write("contacts.dat", OldContact(1700900123, "Ann") + OldContact(1700900124, "Gone", true) +
                                  OldContact(1700900125, "Bob"));
    // Backups are moved but not converted, so their content need not be made of records.
    dir.Write("templates.bak", "old backup");
    dir.Write("contacts.bak", "old backup");

    ASSERT_TRUE(converter.Run());

    const auto templates = Templates();
    // Both templates arrive, the deleted one included; contacts follow a different rule below.
    ASSERT_EQ(templates.size(), 2u);
    const CTemplateEntry& t = templates[0];
    EXPECT_EQ(t.GetTemplateID(), 3);
    EXPECT_EQ(t.GetName(), "One");
    EXPECT_EQ(t.GetValueA(), 6);
    EXPECT_EQ(t.GetMessageClass(), 2);
    EXPECT_EQ(t.GetRecipients(), "Ann; ");
    EXPECT_EQ(t.GetGroups(), "Friends; ");
    EXPECT_EQ(t.GetSenderID(), "Shop");
    EXPECT_EQ(t.GetText(), "Template text One");
    EXPECT_EQ(t.GetSignature(), "-- sig");
    EXPECT_TRUE(t.HasSignature());
    EXPECT_EQ(t.GetScheduledTime(), 1700000000);
    EXPECT_TRUE(t.IsBatch());
    EXPECT_TRUE(t.IsScheduled());
    EXPECT_FALSE(t.IsDeleted());
    // The old record has no place for this value or the next three, so they must start as false, 0
    // or empty.
    EXPECT_FALSE(t.IsUnicode());
    EXPECT_EQ(t.GetValueB(), 0);
    EXPECT_EQ(t.GetRichPageID(), 0);
    EXPECT_EQ(t.GetRichPageName(), "");
    EXPECT_EQ(templates[1].GetTemplateID(), 8);
    EXPECT_TRUE(templates[1].IsDeleted());  // deleted templates are carried with their flag

    // The deleted contact is not carried over.
    const auto contacts = Contacts();
    ASSERT_EQ(contacts.size(), 2u);
    const CContactEntry& c = contacts[0];
    EXPECT_EQ(c.GetContactID(), 1700900123u);
    EXPECT_EQ(c.GetReservedNumber(), 7);
    EXPECT_EQ(c.GetTitle(), "Mr");
    EXPECT_EQ(c.GetFirstName(), "Ann");
    EXPECT_EQ(c.GetSurname(), "Surname");
    EXPECT_EQ(c.DisplayName(), "Display Ann");
    EXPECT_EQ(c.GetMobileNumber(), "07700900123");
    EXPECT_EQ(c.GetFormattedNumberText(), "447700900123");
    EXPECT_EQ(c.GetCountryCode(), "44");
    EXPECT_EQ(c.GetCountryShortCode(), "GB");
    // The index counts from 0, so 4 is the last of the five custom fields.
    EXPECT_EQ(c.GetCustomField(4), "c5");
    EXPECT_FALSE(c.IsDeleted());
    // The old values B, C and D, set to 1, 2 and 3 in the image, land here and in the next two
    // fields in that order.
    EXPECT_EQ(c.GetAddressBookMarker(), 1);
    EXPECT_EQ(c.GetOutlookMarker(), 2);
    EXPECT_EQ(c.GetReservedFlag(), 3);
    EXPECT_TRUE(c.IsInternational());
    // Bob directly follows Ann: leaving out the deleted contact leaves no empty record between
    // them.
    EXPECT_EQ(contacts[1].GetContactID(), 1700900125u);

    // Old files and their backups are archived.
    for (const char* name : {"templates.dat", "contacts.dat", "templates.bak", "contacts.bak"}) {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_TRUE(fs::exists(Archive() / name)) << name;
    }
    EXPECT_TRUE(boxes.boxes.empty());
    // Templates count as a single step however many there are, two in this case. Contacts take one
    // step per old record, and the deleted one counts too, which makes three.
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"show Converting Templates... 1", "step 1 Converting Templates...",
                                        "show Converting Contacts... 3", "step 1", "step 2", "step 3"}));
}

TEST_F(FirstFileSetTest, ConvertsTheMessageFoldersFieldByField) {
    const std::string text160(160, 't');
    // The second record is deleted and purged, yet it must be carried over with both flags, unlike
    // a deleted contact.
    dir.Write("sentbox.dat", OldSent(11, "Sent text") + OldSent(12, "Purged", true));
    dir.Write("outbox.dat", OldOutbox(21, "Queued text"));
    dir.Write("inbox.dat", OldInbox(31, text160) + OldInbox(32, "Deleted", true));
    dir.Write("inbox.bak", "backup");

    ASSERT_TRUE(converter.Run());

    const auto sent = Messages<SentboxRecord>("sentbox_fs2.dat");
    ASSERT_EQ(sent.size(), 2u);
    const SentboxRecord& s = sent[0];
    EXPECT_EQ(s.messageId, 11);
    EXPECT_EQ(s.serverMessageId, 0x80000001u);
    EXPECT_EQ(s.messageClass, 2);
    EXPECT_EQ(s.recipientsText, "Ann; 447700900123; ");
    EXPECT_EQ(s.groupsText, "Friends; ");
    EXPECT_EQ(s.fileBaseName, "msg_11");
    EXPECT_EQ(s.reservedText, "rsv");
    EXPECT_EQ(s.messageText, "Sent text");
    EXPECT_EQ(s.timeStamp, 1700000001);
    EXPECT_EQ(s.scheduledTime, 1700000002);
    EXPECT_EQ(s.nextStatusCheckTime, 1700000003);
    EXPECT_EQ(s.httpStatus, 200);
    EXPECT_EQ(s.serviceReplyCode, 1);
    EXPECT_EQ(s.statusSummaryCode, 4);
    EXPECT_EQ(s.recipientCount, 3);
    EXPECT_EQ(s.scheduledFlag, 1);
    // The old layout has no source for this field or the next two, so zero is the expected start
    // value.
    EXPECT_EQ(s.allowConcatenation, 0);
    EXPECT_EQ(s.maximumPartCount, 0);
    EXPECT_EQ(s.sideFileFlag, 0);
    EXPECT_EQ(s.deletedFlag, 0);
    EXPECT_EQ(sent[1].deletedFlag, 1);
    EXPECT_EQ(sent[1].purgedFlag, 1);

    const auto out = Messages<OutboxRecord>("outbox_fs2.dat");
    ASSERT_EQ(out.size(), 1u);
    const OutboxRecord& o = out[0];
    EXPECT_EQ(o.messageId, 21);
    EXPECT_EQ(o.serverMessageId, 99u);
    EXPECT_EQ(o.messageClass, 1);
    EXPECT_EQ(o.reservedValue, 0x1234);
    EXPECT_EQ(o.recipientsText, "Bob; ");
    EXPECT_EQ(o.groupsText, "Team; ");
    EXPECT_EQ(o.fileBaseName, "msg_21");
    EXPECT_EQ(o.senderId, "Shop");
    EXPECT_EQ(o.messageText, "Queued text");
    // The old outbox record holds no separate signature and no option bits, so these arrive empty
    // and 0.
    EXPECT_EQ(o.signatureText, "");
    EXPECT_EQ(o.optionBits, 0u);
    EXPECT_EQ(o.timeStamp, 1700000010);
    EXPECT_EQ(o.scheduledTime, 1700000020);
    EXPECT_EQ(o.lastHttpStatus, 500);
    EXPECT_EQ(o.serviceReplyCode, 7);
    EXPECT_EQ(o.recipientCount, 2);
    EXPECT_EQ(o.attemptCount, 3);
    EXPECT_EQ(o.batchFlag, 1);
    EXPECT_EQ(o.scheduledFlag, 1);
    EXPECT_EQ(o.draftFlag, 1);
    EXPECT_EQ(o.sentFlag, 1);
    EXPECT_EQ(o.deletedFlag, 1);
    EXPECT_EQ(o.purgedFlag, 0);
    EXPECT_EQ(o.attachedRichPageId, 0);
    EXPECT_EQ(o.sideFileFlag, 0);

    // A 160-character text arrives whole with encoding 0; a deleted message keeps its flag.
    const auto in = Messages<InboxRecord>("inbox_fs2.dat");
    ASSERT_EQ(in.size(), 2u);
    const InboxRecord& i = in[0];
    EXPECT_EQ(i.messageId, 31);
    EXPECT_EQ(i.serverMessageId, 4321u);
    EXPECT_EQ(i.timeStamp, 1700000100);
    EXPECT_EQ(i.messageText, text160);
    EXPECT_EQ(i.receivingNumber, "447700900000");
    EXPECT_EQ(i.senderNumber, "447700900123");
    EXPECT_EQ(i.readFlag, 1);
    EXPECT_EQ(i.deletedFlag, 0);
    EXPECT_EQ(i.encoding, 0);
    EXPECT_EQ(in[1].deletedFlag, 1);

    // The backup is moved along with its data file, although only the inbox has one here.
    for (const char* name : {"sentbox.dat", "outbox.dat", "inbox.dat", "inbox.bak"}) {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_TRUE(fs::exists(Archive() / name)) << name;
    }
    // Fixes the order of the passes: sentbox, outbox, inbox, then templates. The template step is
    // announced even though this profile has no old template file, while contacts, also absent,
    // announce nothing.
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"show Converting Sentbox... 2", "step 1", "step 2", "close",
                                        "show Converting Sentbox... 1", "step 1", "close",
                                        "show Converting Inbox... 2", "step 1", "step 2", "close",
                                        "show Converting Templates... 1", "step 1 Converting Templates..."}));
    EXPECT_TRUE(boxes.boxes.empty());
}

// A name already taken in the archive makes the move fail instead of overwriting. The run then
// reports false, and both files keep their content.
TEST_F(FirstFileSetTest, AnArchivedInboxIsNeverReplaced) {
    dir.Write("inbox.dat", OldInbox(1, "Hello"));
    fs::create_directory(Archive());
    dir.Write("Archive_FS1/inbox.dat", "archived earlier");
    EXPECT_FALSE(converter.Run());
    EXPECT_EQ(ReadFile(Archive() / "inbox.dat"), "archived earlier");
    EXPECT_EQ(ReadFile(dir / "inbox.dat"), OldInbox(1, "Hello"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The icon tells the failures apart: Information for a file that could not be archived,
    // Warning for a failed conversion, and none for a folder that could not be created.
    EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Information);
}

TEST_F(FirstFileSetTest, ADamagedSentRecordLeavesEveryOldFileAndNoCurrentOne) {
    std::string sent = OldSent(1, "a") + OldSent(2, "b") + OldSent(3, "c");
    // 824 skips the first record and 820 is the marker's offset in the second, so the damage hits
    // record 2 of 3 while its length stays the same.
    sent[824 + 820] = 0;
    dir.Write("sentbox.dat", sent);
    dir.Write("inbox.dat", OldInbox(1, "Hello"));
    EXPECT_FALSE(converter.Run());
    EXPECT_EQ(ReadFile(dir / "sentbox.dat"), sent);
    EXPECT_TRUE(fs::exists(dir / "inbox.dat"));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat"));
    // The inbox itself is intact, but one failed file is enough to leave the profile without any
    // current file.
    EXPECT_FALSE(fs::exists(dir / "inbox_fs2.dat"));
    EXPECT_FALSE(fs::exists(Archive()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A search with rfind that may start only at position 0 returns 0 exactly when the text begins
    // with the phrase, so the rest of the message is left open. The count is 1 although record 3
    // is intact: the pass ends at the damaged record.
    EXPECT_EQ(boxes.boxes[0].text.rfind(
                  "Missivant was unable to convert the file sentbox.dat of the previous fileset "
                  "(FS1): 1 of 3 records were carried over.",
                  0),
              0u);
    // The failure path must take the progress display down as well.
    EXPECT_FALSE(progress.IsShown());
}

TEST_F(FirstFileSetTest, AnOldFileThatCannotBeOpenedIsNeitherSkippedNorArchived) {
    dir.Write("sentbox.dat", OldSent(1, "a"));
    dir.Write("inbox.dat", OldInbox(1, "Hello") + OldInbox(2, "World"));
    CISAMFile holder;  // another program holds the file
    // Opened without the shared argument, so the converter cannot get at the file while this
    // object holds it.
    ASSERT_TRUE(holder.Open(dir.path().string(), "inbox.dat"));
    EXPECT_FALSE(converter.Run());
    holder.Close();
    EXPECT_TRUE(fs::exists(dir / "inbox.dat"));
    EXPECT_TRUE(fs::exists(dir / "sentbox.dat"));
    // The sentbox could be converted on its own, but its result must not remain once the inbox has
    // failed.
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat"));
    EXPECT_FALSE(fs::exists(Archive()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Two records of 240 bytes give the total of 2, which is reported even though the file could
    // not be opened. Not being able to open a file must not look like having nothing to convert.
    EXPECT_EQ(boxes.boxes[0].text.rfind(
                  "Missivant was unable to convert the file inbox.dat of the previous fileset "
                  "(FS1): 0 of 2 records were carried over.",
                  0),
              0u);
}

// Data in a single current file marks the profile as converted. Run then succeeds without touching
// the other old files, even those whose current counterpart is missing.
TEST_F(FirstFileSetTest, NothingHappensWhenACurrentFileHoldsData) {
    // The filler is no valid record: what counts is that the file holds data, not what the data
    // says.
    dir.Write("contacts_fs2.dat", std::string(836, 'x'));
    dir.Write("inbox.dat", std::string(240, 'x'));
    dir.Write("templates.dat", OldTemplate(1, "A"));
    ASSERT_TRUE(converter.Run());
    EXPECT_FALSE(fs::exists(dir / "templates_fs2.dat"));
    EXPECT_TRUE(fs::exists(dir / "inbox.dat"));
    EXPECT_TRUE(fs::exists(dir / "templates.dat"));
    EXPECT_FALSE(fs::exists(Archive()));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(progress.events.empty());
}

TEST_F(FirstFileSetTest, NoOldFilesOrOnlyEmptyOnesNeedNothing) {
    ASSERT_TRUE(converter.Run());
    EXPECT_FALSE(fs::exists(Archive()));
    // An old file of length zero is treated like a missing one: it is neither converted nor
    // archived, and no current file is made for it.
    dir.Write("inbox.dat", "");
    dir.Write("contacts.dat", "");
    ASSERT_TRUE(converter.Run());
    EXPECT_FALSE(fs::exists(Archive()));
    EXPECT_FALSE(fs::exists(dir / "contacts_fs2.dat"));
    EXPECT_TRUE(progress.events.empty());
}

TEST_F(FirstFileSetTest, AnArchivedFileIsNeverReplaced) {
    dir.Write("templates.dat", OldTemplate(1, "A"));
    fs::create_directory(Archive());
    dir.Write("Archive_FS1/templates.dat", "archived earlier");
    EXPECT_FALSE(converter.Run());
    EXPECT_EQ(ReadFile(Archive() / "templates.dat"), "archived earlier");
    EXPECT_TRUE(fs::exists(dir / "templates.dat"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Information);
    // The wording is compared literally, so a change to the message in the converter has to be
    // repeated here.
    EXPECT_EQ(boxes.boxes[0].text.rfind(
                  "Missivant was unable to archive a previous fileset (FS1). This may be because "
                  "you do not have sufficient security privelages",
                  0),
              0u);
    // The conversion itself is kept: the next opening finds the current files filled.
    EXPECT_EQ(Templates().size(), 1u);
    boxes.boxes.clear();
    // The old templates.dat is still in place, but the filled current file makes this run return
    // early. The failed archiving is therefore not tried again and no second box appears.
    EXPECT_TRUE(converter.Run());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FirstFileSetTest, AnArchiveFolderThatCannotBeMadeIsReported) {
    dir.Write("templates.dat", OldTemplate(1, "A"));
    // A plain file under the archive's name makes it impossible to create the folder.
    dir.Write("Archive_FS1", "a file in the way");
    EXPECT_FALSE(converter.Run());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::None);
    EXPECT_EQ(boxes.boxes[0].text,
              "Missivant was unable to create the following path. Please report this message to "
              "support.\n\n" +
                  Archive().string());
    EXPECT_TRUE(fs::exists(dir / "templates.dat"));
}

// A record that cannot be carried over (a refused append, a damaged record) leaves
// everything as it was: old files in place, no current file kept, nothing archived.
struct Shortfall {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The complete content of the old file, records joined end to end, not the name of a file.
    std::string templates;
    std::string contacts;
};

// Joins the fixture with gtest's parameter support, so that one test body can use the folder,
// converter and recorders and run once for each row of the table below.
class FirstFileSetShortfall : public FirstFileSetTest, public ::testing::WithParamInterface<Shortfall> {};

TEST_P(FirstFileSetShortfall, ReportsArchivesNothingAndIsTriedAgain) {
    const Shortfall& c = GetParam();
    dir.Write("templates.dat", c.templates);
    dir.Write("contacts.dat", c.contacts);
    dir.Write("contacts.bak", "backup");

    EXPECT_FALSE(converter.Run());

    // The full bytes are compared, since a file that still exists could have been cut short or
    // rewritten.
    EXPECT_EQ(ReadFile(dir / "templates.dat"), c.templates);
    EXPECT_EQ(ReadFile(dir / "contacts.dat"), c.contacts);
    EXPECT_TRUE(fs::exists(dir / "contacts.bak"));
    EXPECT_FALSE(fs::exists(Archive()));
    // Also holds when the templates themselves went through without loss and only the contacts
    // failed.
    EXPECT_FALSE(fs::exists(dir / "templates_fs2.dat"));
    EXPECT_FALSE(fs::exists(dir / "contacts_fs2.dat"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Warning);
    EXPECT_NE(boxes.boxes[0].text.find("Missivant was unable to convert the file"), std::string::npos);
    EXPECT_FALSE(progress.IsShown());

    // Since no current file holds data, the next opening converts again.
    dir.Write("templates.dat", OldTemplate(1, "A"));
    dir.Write("contacts.dat", OldContact(1700900123, "Ann"));
    EXPECT_TRUE(converter.Run());
    EXPECT_EQ(Templates().size(), 1u);
    EXPECT_EQ(Contacts().size(), 1u);
    EXPECT_TRUE(fs::exists(Archive() / "contacts.dat"));
}

// An id of 0 is refused when the record is appended, while a missing or broken marker stops the
// reading. Faults in the contacts are paired with good templates and the other way round, so
// either file alone must be able to hold back the whole set.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFileSetShortfall,
    ::testing::Values(Shortfall{"ContactAppendRefused", OldTemplate(1, "A"),
                                OldContact(1700900123, "Ann") + OldContact(0, "NoId") +
                                    OldContact(1700900125, "Bob")},
                      Shortfall{"TemplateAppendRefused", OldTemplate(1, "A") + OldTemplate(0, "NoId"),
                                OldContact(1700900123, "Ann")},
                      Shortfall{"DamagedTemplateRecord",
                                OldTemplate(1, "A") + OldTemplate(2, "B", false, true) + OldTemplate(3, "C"),
                                OldContact(1700900123, "Ann")},
                      Shortfall{"DamagedFirstContact", OldTemplate(1, "A"),
                                [] {
                                    std::string s = OldContact(1700900123, "Ann");
                                    // Breaks the marker of the first and only record, so not a
                                    // single contact can be read. That must count as a failure and
                                    // not as an empty file.
                                    s[288] = 0;
                                    return s;
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

// Run would return early because a current file holds data, as shown above, so the test calls
// ConvertFiles directly to reach the pass's own check of its target.
TEST_F(FirstFileSetTest, ARefusedPassKeepsTheCurrentFileAndArchivesNothing) {
    dir.Write("templates.dat", OldTemplate(1, "A"));
    dir.Write("contacts.dat", OldContact(1700900123, "Ann"));
    dir.Write("templates_fs2.dat", "data");
    EXPECT_FALSE(converter.ConvertFiles());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The reason after the blank line tells the user what stopped the pass: here, a target that
    // already has content.
    EXPECT_EQ(boxes.boxes[0].text,
              "Unable to convert Template file. See reason below and contact support if necessary.\n\nFile "
              "is not empty");
    EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Warning);
    // Failed runs remove the current files they have made, but a file that was there before must
    // keep its content.
    EXPECT_EQ(ReadFile(dir / "templates_fs2.dat"), "data");
    EXPECT_TRUE(fs::exists(dir / "templates.dat"));
}

}  // namespace
}  // namespace missivant
