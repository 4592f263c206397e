// The import engine on a temporary profile: text files with a column map, the
// confirmation, duplicates (skip or update), groups, blanks and failures.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../contacts/ContactsFixture.h"
#include "sources/ImportEngine.h"
#include "sources/TextRecords.h"
#include "sources/VCardReader.h"

namespace missivant::test {
namespace {

// Runs whole imports against real contact and group files in a temporary profile and compares the
// questions asked, the tallies and what ended up stored. A test first changes the settings, writes
// its input with UseFile and queues the answers to the expected questions, then calls RunImport
// and reads the counters and Stored(). The settings live in the engine and last from one run to
// the next, so a test that runs twice changes just what differs. Contact ids in the expectations
// are the last nine digits of the number with a 1 in front: both 07700900123 and 447700900123 give
// 1700900123.
class ImportEngineTest : public ContactsFixture {
protected:
    void SetUp() override {
        // The base has to be set up first, because the engine is built on its contacts and groups.
        ContactsFixture::SetUp();
        engine = std::make_unique<CImportEngine>(contacts(), groups());
        auto& s = engine->Settings();
        s.importType = IMPORT_TYPE_TEXT;
        // The keys are column positions from 0. Tests with another layout replace the whole map.
        s.columnMap = {
            {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    }
    void TearDown() override {
        // The engine works on the fixture's contacts and groups, so it goes before they are torn
        // down.
        engine.reset();
        ContactsFixture::TearDown();
    }
    void UseFile(const std::string& text) {
        // The name is the same on each call, so a later text replaces the earlier one.
        engine->Settings().filePath = dir.Write("in.csv", text).string();
    }
    std::map<std::uint32_t, CContactEntry> Stored() {
        std::map<std::uint32_t, CContactEntry> out;
        CContactEntry e;
        // GetFirstContact starts the walk and GetNextContact continues it. Deleted records are
        // still met on the way and are left out of the result. Because the map is keyed by id, its
        // size counts distinct contacts, not records in the file.
        for (bool ok = contacts().GetFile().GetFirstContact(e); ok;
             ok = contacts().GetFile().GetNextContact(e))
            if (!e.IsDeleted()) out[e.GetContactID()] = e;
        return out;
    }
    std::unique_ptr<CImportEngine> engine;
};

TEST_F(ImportEngineTest, CsvWithRuleWritesContactsGroupAndTallies) {
    const std::uint32_t group = AddGroup("Club");
    const std::uint32_t member = Add("07700900001", "Old Member");
    // The group starts with one member, so the test can tell adding to a group from replacing its
    // list.
    ASSERT_TRUE(groups().UpdateGroupMembership(group, member, true));
    auto& s = engine->Settings();
    s.firstRowHoldsNames = true;
    s.tagGroups = {{group, "Club"}};
    s.tagGroupCount = 1;
    s.autoFormat = true;
    s.diallingCode = "44";
    s.isoCountryCode = "GB";
    // After the heading, Ann, Bob and Dup have usable numbers, which makes 3 ready. The row of
    // bare commas and NoNumber have a blank number, which makes 2 skipped, and abc has no digits,
    // so 1 fails. Ann and Bob need the dialling code; Dup already starts with 44, so 2 are
    // formatted.
    UseFile(
        "first,surname,mobile\r\n\"Ann\",Lee,07700 900123\r\nBob,,07700900124\r\n,,\r\nNoNumber,X,\r\n"
        "Dup,Again,447700900123\r\n,,abc\r\n");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine->RunImport());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(
        boxes.asked[0],
        "Complete the Import?\n\n3 Contacts are ready to be imported.\n1 will fail because the mobile number is "
        "not valid.\n2 mobile numbers will be formatted with the country's dialling code, for example 07700 900123 "
        "\u2192 447700900123.\n2 will be skipped because the mobile number field is blank.\n\nClick \u2018Yes\u2019 if "
        "you want to complete the import.");
    EXPECT_TRUE(engine->GetImportResult());
    // Dup was counted as ready, but its number has the same id as Ann's, so it ends as the one
    // skipped row. The two rows with a blank number are not part of Skipped().
    EXPECT_EQ(engine->Inserted(), 2);
    EXPECT_EQ(engine->Updated(), 0);
    EXPECT_EQ(engine->Skipped(), 1);
    EXPECT_EQ(engine->Failed(), 1);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    const CContactEntry& ann = stored.at(1700900123);
    EXPECT_EQ(ann.GetFirstName(), "Ann");
    EXPECT_EQ(ann.GetSurname(), "Lee");
    EXPECT_EQ(ann.DisplayName(), "Ann Lee");
    // The number is kept as typed, blank included. The dialling code is held in its own field, and
    // the contact does not count as international.
    EXPECT_EQ(ann.GetMobileNumber(), "07700 900123");
    EXPECT_EQ(ann.GetCountryCode(), "44");
    EXPECT_EQ(ann.GetCountryShortCode(), "GB");
    EXPECT_FALSE(ann.IsInternational());
    EXPECT_EQ(stored.at(1700900124).DisplayName(), "Bob");
    // The earlier member stays first and the new ones follow in row order.
    EXPECT_EQ(Members(group), (std::vector<std::uint32_t>{member, 1700900123, 1700900124}));
    EXPECT_EQ(groups().GetGroupMemberCount(group), 3);
    EXPECT_TRUE(contacts().HasContact(1700900124));  // re-indexed
    // The last four characters of the group's file name, its extension, are exchanged for .tmp. No
    // such file may remain once the group has been written.
    EXPECT_FALSE(HasFile(GetGroupFileName(group).substr(0, GetGroupFileName(group).size() - 4) + ".tmp"));
}

TEST_F(ImportEngineTest, QuotedValuesImportWholeAndCutValuesAreCounted) {
    auto& s = engine->Settings();
    s.firstRowHoldsNames = true;
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME},
                   {1, CONTACT_PROPERTY_SURNAME},
                   {2, CONTACT_PROPERTY_MOBILE_NO},
                   {3, CONTACT_PROPERTY_CUSTOM_1}};
    // The company "Smith, Jones & Co" is quoted; Zoë's company is 25 bytes, of which
    // the field keeps 20, and byte 20 is the first of a two-byte "é".
    UseFile(
        "First Name,Last Name,Mobile,Company,\n"
        "Ann,\"Lee\",07700900123,\"Smith, Jones & Co\",\n"
        "Zo\xC3\xAB,\"O\"\"Neil\",07700900124,Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9ral\xC3\xA9s SA,\n");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine->RunImport());
    ASSERT_EQ(boxes.asked.size(), 1u);
    // The line breaks on both sides are part of the search, so the sentence has to stand as a line
    // of its own.
    EXPECT_NE(boxes.asked[0].find("\n1 have values longer than their contact fields; these values will be "
                                  "shortened.\n"),
              std::string::npos)
        << boxes.asked[0];
    EXPECT_EQ(engine->Inserted(), 2);
    EXPECT_EQ(engine->Cut(), 1);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at(1700900123).GetSurname(), "Lee");
    EXPECT_EQ(stored.at(1700900123).GetCustomField(0), "Smith, Jones & Co");
    EXPECT_EQ(stored.at(1700900124).GetFirstName(), "Zo\xC3\xAB");
    // A doubled quote inside a quoted value stands for one quote.
    EXPECT_EQ(stored.at(1700900124).GetSurname(), "O\"Neil");
    // Keeping 20 bytes would leave half of the "é", so the cut falls back to 19 and the value ends
    // with a whole character.
    EXPECT_EQ(stored.at(1700900124).GetCustomField(0), "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9ral");
}

TEST_F(ImportEngineTest, EmptyBinaryAndBrokenFilesImportNothingAndSayWhy) {
    struct Case {
        std::string content;
        std::string message;
    };
    // The second content holds zero bytes, so its length of 16 is given; without it the string
    // would end at the first zero. In the third, the quote opened before Bob is never closed, and
    // the complete row for Ann is not imported either.
    const Case cases[] = {
        {"", text_record_texts::kNoRows},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), text_record_texts::kNotText},
        {"Ann,Lee,07700900123\n\"Bob,Lee,07700900124\nCy,Lee,07700900125\n", text_record_texts::kOpenQuote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Messages pile up over the cases, and the check below expects exactly one.
        boxes.shown.clear();
        UseFile(c.content);
        EXPECT_FALSE(engine->RunImport());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, c.message);
        EXPECT_TRUE(boxes.asked.empty());
        EXPECT_TRUE(Stored().empty());
    }
}

// One value over the reader's limit among normal rows: the file is refused whole
// with the reason and its row, and nothing is asked or stored.
TEST_F(ImportEngineTest, AValueOverTheLimitRefusesTheFileNamingItsRow) {
    engine->Settings().firstRowHoldsNames = true;
    engine->Settings().columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    // The long value is in row 3, counting the heading as row 1. Ann's row before it is valid and
    // still must not be stored.
    UseFile("Name,Mobile\nAnn,07700900123\n" + std::string(10 * 1024 * 1024, 'x') +
            ",07700900124\nCy,07700900125\n");
    EXPECT_FALSE(engine->RunImport());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, LongValueText(3));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(ImportEngineTest, DecliningTheConfirmationChangesNoFile) {
    const std::uint32_t group = AddGroup("Club");
    Add("07700900001", "Old");
    engine->Settings().tagGroups = {{group, "Club"}};
    engine->Settings().tagGroupCount = 1;
    UseFile("Ann,Lee,07700900123\n");
    std::map<std::string, std::string> before;
    // The snapshot maps file names to contents and is taken after the input has been written.
    // Equal maps therefore mean that the run created, removed and altered no file in this folder.
    for (const auto& f : fs::directory_iterator(dir.path())) before[f.path().filename()] = ReadFile(f.path());
    boxes.answers = {BoxAnswer::No};
    // Declining gives false, the same result as a file that cannot be read.
    EXPECT_FALSE(engine->RunImport());
    std::map<std::string, std::string> after;
    for (const auto& f : fs::directory_iterator(dir.path())) after[f.path().filename()] = ReadFile(f.path());
    EXPECT_EQ(before, after);
}

TEST_F(ImportEngineTest, UpdateExistingOverwritesOnlyMappedFields) {
    CContactEntry old = Contact("07700900123", "Dr Ann");
    old.SetTitle("Dr");
    old.SetCustomField(0, "Keep me");
    old.SetAddressBookMarker(1);
    old.SetCountryCode("353");
    ASSERT_TRUE(contacts().AddContact(old, true));
    auto& s = engine->Settings();
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    // Both numbers have the id of the stored contact, so both rows meet it.
    UseFile("Annie,07700900123\nAnnie2,447700900123\n");
    // The first pass skips both rows and leaves the contact as it was. The second updates it
    // twice, so the later row wins with Annie2 and 447700900123.
    for (bool update : {false, true}) {
        s.updateExisting = update;
        boxes.answers = {BoxAnswer::Yes};
        ASSERT_TRUE(engine->RunImport());
        EXPECT_EQ(engine->Skipped(), update ? 0 : 2);
        EXPECT_EQ(engine->Updated(), update ? 2 : 0);
    }
    const CContactEntry c = Stored().at(1700900123);
    EXPECT_EQ(c.GetFirstName(), "Annie2");
    EXPECT_EQ(c.GetMobileNumber(), "447700900123");
    EXPECT_EQ(c.GetTitle(), "Dr");
    EXPECT_EQ(c.GetCustomField(0), "Keep me");
    // The display name is not rebuilt from the new first name, because its field is not mapped.
    EXPECT_EQ(c.DisplayName(), "Dr Ann");
    EXPECT_EQ(c.GetAddressBookMarker(), 1);
    // The country code is not mapped either, so 353 stays although the new number starts with 44.
    EXPECT_EQ(c.GetCountryCode(), "353");
}

// New contacts are written a block at a time. Whatever the blocks, the outcome is
// that of adding each row in turn: a number met again within a block updates the
// contact its first row made, stored contacts are updated in place, the file holds
// the new contacts in row order and the group takes them in row order.
TEST_F(ImportEngineTest, ManyRowsWithRepeatsAcrossBlocksKeepRowOrder) {
    const std::uint32_t group = AddGroup("Club");
    const std::uint32_t stored = Add("07700800700", "Stored");
    auto& s = engine->Settings();
    s.updateExisting = true;
    s.tagGroups = {{group, "Club"}};
    s.tagGroupCount = 1;
    std::string text;
    std::vector<std::uint32_t> order;  // ids in the order of their first row
    constexpr int kNew = 1300;
    for (int i = 0; i < kNew; ++i) {
        // 7700100000 does not fit a 32-bit int, so the literal has a wider type and the sum cannot
        // overflow. Its last nine digits with a 1 in front give the id pushed below.
        text += "First" + std::to_string(i) + ",Row," + std::to_string(7700100000 + i) + "\n";
        order.push_back(static_cast<std::uint32_t>(1700100000 + i));
        // Repeats follow rows 5, 102, 199 and so on up to 1266.
        if (i % 97 == 5)
            text += "Again" + std::to_string(i) + ",Row," + std::to_string(7700100000 + i) + "\n";
        if (i == 700) text += "Changed,Stored,07700800700\n";
    }
    UseFile(text);
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine->RunImport());
    // 1294 / 97 is 13 in whole numbers, plus 1 for row 5 itself, gives 14 repeats. The stored
    // contact adds one more update, 15 in all.
    const int repeats = (kNew - 1 - 5) / 97 + 1;
    EXPECT_EQ(engine->Inserted(), kNew);
    EXPECT_EQ(engine->Updated(), repeats + 1);
    EXPECT_EQ(engine->Failed(), 0);

    std::vector<std::uint32_t> inFile;
    CContactEntry e;
    // Unlike Stored(), this walk keeps deleted records, so an update that left an old record
    // behind would show up in the list. The index must also point to the place where each record
    // really is.
    for (bool ok = contacts().GetFile().GetFirstContact(e); ok; ok = contacts().GetFile().GetNextContact(e)) {
        inFile.push_back(e.GetContactID());
        std::int32_t position = -1;
        ASSERT_TRUE(contacts().GetIndex().Lookup(e.GetContactID(), position));
        EXPECT_EQ(position, e.GetFilePosition());
    }
    // The stored contact was in the file before the import and keeps its place, since it is
    // updated where it stands.
    std::vector<std::uint32_t> expected = {stored};
    expected.insert(expected.end(), order.begin(), order.end());
    EXPECT_EQ(inFile, expected);
    const auto all = Stored();
    EXPECT_EQ(all.at(1700100005).GetFirstName(), "Again5");
    EXPECT_EQ(all.at(1700100006).GetFirstName(), "First6");
    EXPECT_EQ(all.at(stored).GetFirstName(), "Changed");

    std::vector<std::uint32_t> members = Members(group);
    std::vector<std::uint32_t> rowOrder = order;
    // The row for the stored contact comes after new rows 0 to 700, which are 701 contacts, so it
    // joins the group at position 701. Its place in the group differs from its place in the file.
    rowOrder.insert(rowOrder.begin() + 701, stored);
    EXPECT_EQ(members, rowOrder);
}

TEST_F(ImportEngineTest, SeparatorMappedCountryCodeAndNames) {
    auto& s = engine->Settings();
    s.separator = ';';
    s.autoFormat = true;
    s.diallingCode = "44";
    s.isoCountryCode = "GB";
    s.columnMap = {{0, CONTACT_PROPERTY_MOBILE_NO},
                   {1, CONTACT_PROPERTY_COUNTRY_CODE},
                   {2, CONTACT_PROPERTY_DISPLAY_NAME}};
    // With ';' as separator the comma in "Smith, Jr" is part of the value. The second row leaves
    // country code and name blank to show what fills them.
    UseFile("0871234567;353;Smith, Jr\n07700900555;;\n" + std::string(6000, 'x') + ";;\n");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine->RunImport());
    EXPECT_EQ(engine->Inserted(), 2);
    EXPECT_EQ(engine->Failed(), 1);  // a long line is one line: no digits, so invalid
    const auto stored = Stored();
    // A country code in the row wins over the dialling code of the settings. The row with a blank
    // one gets 44.
    EXPECT_EQ(stored.at(1871234567).GetCountryCode(), "353");
    EXPECT_EQ(stored.at(1871234567).DisplayName(), "Smith, Jr");
    EXPECT_EQ(stored.at(1700900555).GetCountryCode(), "44");
    // Without any name in the row, the number itself becomes first name and display name.
    EXPECT_EQ(stored.at(1700900555).GetFirstName(), "07700900555");
    EXPECT_EQ(stored.at(1700900555).DisplayName(), "07700900555");
}

// "12" is not a number a message can go to: such rows are counted with the rows
// without a number ("Failed (Invalid Mobile No)"), new or met before, and nothing
// of theirs is stored.
TEST_F(ImportEngineTest, NumbersTooShortOrTooLongAreCountedAsInvalid) {
    // Ann and Bob are valid. The other four rows fail: 12 twice, a number of 16 digits and a text
    // without digits. The second 12 is quoted and has a comma in its name, and repeats a number
    // already refused.
    UseFile(
        "Ann,Lee,+44 7700 900123\n"
        "Short,One,12\n"
        "\"Short, Again\",\"Two\",\"12\"\n"
        "Long,Three,1234567890123456\n"
        "Bob,Lee,447700900124\n"
        "No,Digits,none\n");
    auto& s = engine->Settings();
    // The second pass reads the same file over the contacts the first one stored.
    for (bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "insert");
        s.updateExisting = update;
        boxes.answers = {BoxAnswer::Yes};
        ASSERT_TRUE(engine->RunImport());
        // The question counts the rows that will fail apart from the ready ones.
        ASSERT_FALSE(boxes.asked.empty());
        // back() is the question of the current pass, since earlier questions stay in the list.
        EXPECT_NE(boxes.asked.back().find("\n\n2 Contacts are ready to be imported.\n4 will fail because the "
                                          "mobile number is not valid.\n"),
                  std::string::npos)
            << boxes.asked.back();
        // The same rows again change no stored contact: none is counted as updated.
        EXPECT_EQ(engine->Inserted(), update ? 0 : 2);
        EXPECT_EQ(engine->Updated(), 0);
        // A row that would change nothing counts as skipped even with updateExisting set.
        EXPECT_EQ(engine->Skipped(), update ? 2 : 0);
        EXPECT_EQ(engine->Failed(), 4);
        const auto stored = Stored();
        EXPECT_EQ(stored.size(), 2u);
        EXPECT_TRUE(stored.count(1700900123) && stored.count(1700900124));
    }
    // With the dialling code in front, "12" is still too short.
    s.autoFormat = true;
    s.diallingCode = "44";
    s.isoCountryCode = "GB";
    // With 44 in front, and the leading zero dropped, both numbers come to 4412.
    UseFile("Short,One,12\nShort,Two,012\n");
    boxes.answers = {BoxAnswer::Yes};
    // The question is asked even with 0 contacts ready, and after Yes the run counts as completed.
    ASSERT_TRUE(engine->RunImport());
    EXPECT_NE(boxes.asked.back().find("\n\n0 Contacts are ready to be imported.\n2 will fail"), std::string::npos)
        << boxes.asked.back();
    EXPECT_EQ(engine->Failed(), 2);
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(ImportEngineTest, AutoFormatOffStoresPlainDigits) {
    // The plus sign marks the number as international. It is left out of the formatted text, and
    // no country short code is worked out from the 44.
    UseFile("Ann,Lee,+44 7700 900123\n");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine->RunImport());
    const CContactEntry c = Stored().at(1700900123);
    EXPECT_TRUE(c.IsInternational());
    EXPECT_EQ(c.GetFormattedNumberText(), "447700900123");
    EXPECT_EQ(c.GetCountryShortCode(), "");
}

TEST_F(ImportEngineTest, ReaderFailuresAskNothing) {
    engine->Settings().firstRowHoldsNames = true;
    // The single row is taken as names, which leaves nothing to import.
    UseFile("only,a,header\n");
    EXPECT_FALSE(engine->RunImport());
    engine->Settings().filePath = (dir / "missing.csv").string();
    EXPECT_FALSE(engine->RunImport());
    EXPECT_TRUE(boxes.asked.empty());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(boxes.shown.back().first.find("unable to open the file"), std::string::npos);
    engine->Settings().importType = IMPORT_TYPE_RULE_FILE;
    EXPECT_FALSE(engine->RunImport());
}

TEST_F(ImportEngineTest, GroupThatCannotBeWrittenFailsTheImport) {
    const std::uint32_t good = AddGroup("Good");
    auto& s = engine->Settings();
    // Group 999 was never created, so writing it fails. It comes second, after a group that can be
    // written.
    s.tagGroups = {{good, "Good"}, {999, "Gone"}};
    s.tagGroupCount = 2;
    UseFile("Ann,Lee,07700900123\n");
    boxes.answers = {BoxAnswer::Yes};
    // True here means that the import ran to its end, not that all of it worked. GetImportResult
    // and GetFailureText tell the rest, so callers have to check both. The contact and the good
    // group are kept despite the failure.
    ASSERT_TRUE(engine->RunImport());
    EXPECT_FALSE(engine->GetImportResult());
    EXPECT_NE(engine->GetFailureText().find("Gone"), std::string::npos);
    EXPECT_EQ(engine->Inserted(), 1);
    EXPECT_EQ(Members(good), (std::vector<std::uint32_t>{1700900123}));
}

TEST_F(ImportEngineTest, GroupOverTheLimitAsksToSplit) {
    const std::uint32_t group = AddGroup("Big");
    auto& s = engine->Settings();
    s.columnMap = {{0, CONTACT_PROPERTY_MOBILE_NO}};
    s.tagGroups = {{group, "Big"}};
    s.tagGroupCount = 1;
    std::string text;
    // One row more than the limit, 20,001 in all. The numbers are distinct in their last nine
    // digits, so no row is merged with another.
    for (int i = 0; i < CImportEngine::kGroupLimit + 1; ++i) text += std::to_string(700000000 + i) + "\n";
    UseFile(text);
    // Yes starts the import, No declines the split. Declining the split does not turn the result
    // of RunImport to false.
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::No};
    ASSERT_TRUE(engine->RunImport());
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_NE(boxes.asked[1].find("There is a limit of 20,000 Contacts per Group."), std::string::npos);
    EXPECT_NE(boxes.asked[1].find("Group: Big, number contacts 20,001\n"), std::string::npos);
}

// An address book handed in as a fake, and the vCard reader on files.
class FakeBook : public IAddressBookReader {
public:
    std::vector<AddressBookContact> cards;
    std::size_t at = 0;
    bool Open(const std::string&, std::string&) override { return true; }
    int GetCount() const override { return static_cast<int>(cards.size()); }
    bool GetFirst(AddressBookContact& out) override {
        // Going back to the first card lets the book be read more than once, for example to count
        // and then to import.
        at = 0;
        return GetNext(out);
    }
    bool GetNext(AddressBookContact& out) override {
        // At the end, out is left as it was, so callers must go by the result.
        if (at >= cards.size()) return false;
        out = cards[at++];
        return true;
    }
    void Close() override {}
};

TEST_F(ImportEngineTest, AddressBookContactsCarryTheMarkerAndBlanksAreCounted) {
    auto book = std::make_unique<FakeBook>();
    book->cards = {
        {"Ann", "Lee", "Ann Lee", "07700900123", ""}, {"", "", " ", "07700900124", ""}, {"Bob", "", "Bob ", "", ""}};
    // The cards are filled in before this line, because the engine takes over the reader and book
    // is empty afterwards.
    engine->SetAddressBookReader(std::move(book));
    engine->Settings().importType = IMPORT_TYPE_ADDRESS_BOOK;
    // The fake opens any path, so no such file has to exist.
    engine->Settings().filePath = "x.vcf";
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine->RunImport());
    EXPECT_NE(boxes.asked[0].find("1 Contacts are ready to be imported.\n2 will be skipped"),
              std::string::npos);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The marker shows that the contact came from an address book.
    EXPECT_EQ(stored.at(1700900123).GetAddressBookMarker(), 1);
}

TEST_F(ImportEngineTest, BinaryAddressBookIsRefusedClearly) {
    engine->Settings().importType = IMPORT_TYPE_ADDRESS_BOOK;
    // No fake reader is set here, so the engine's own one meets these 64 bytes. The lengths are
    // given because the content is binary and holds zero bytes.
    engine->Settings().filePath =
        dir.Write("book.wab", std::string("\x9C\xCB\xCB\x8D", 4) + std::string(60, '\0')).string();
    EXPECT_FALSE(engine->RunImport());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(boxes.shown.back().first.find("Windows Address Book file"), std::string::npos);
}

}  // namespace
}  // namespace missivant::test
