// The export writers and routines: expected bytes of CSV, text and XML files of
// fixture contacts, messages and groups, read back by Python's csv module and xmllint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../contacts/ContactsFixture.h"
#include "sources/ExportWriters.h"
#include "sources/TextRecords.h"

namespace missivant::test {
namespace {

// An in-memory collection with one cursor. GetFirstContact rewinds it, which lets a test export
// the same object several times, as CSV and then as text.
class VectorContacts : public IQVRXContactCollection {
public:
    std::vector<CContactEntry> items;
    std::size_t at = 0;
    bool GetFirstContact(CContactEntry& e) override {
        at = 0;
        return GetNextContact(e);
    }
    bool GetNextContact(CContactEntry& e) override {
        // At the end the caller's entry is left untouched, so the return value is the sole sign
        // that there was no further contact.
        if (at >= items.size()) return false;
        e = items[at++];
        return true;
    }
    int GetContactCount() override { return static_cast<int>(items.size()); }
    bool RemoveContact(const CContactEntry&) override { return false; }
};

// The message counterpart of VectorContacts, with the same rewind and end rules.
class VectorMessages : public IQVRXMessageCollection {
public:
    std::vector<CMessageSummary> items;
    std::size_t at = 0;
    bool GetFirstMessage(CMessageSummary& m) override {
        at = 0;
        return GetNextMessage(m);
    }
    bool GetNextMessage(CMessageSummary& m) override {
        if (at >= items.size()) return false;
        m = items[at++];
        return true;
    }
    int GetMessageCount() override { return static_cast<int>(items.size()); }
};

CContactEntry Person(const std::string& title, const std::string& first, const std::string& surname,
                     const std::string& display = {}) {
    CContactEntry c;
    c.SetTitle(title);
    c.SetFirstName(first);
    c.SetSurname(surname);
    c.SetDisplayName(display);
    return c;
}

// True requires exit status 0, so a checking tool that is not installed fails the test just as a
// bad file does.
bool RunCommand(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

class ExportTest : public ContactsFixture {
protected:
    CExportOutput out;
    std::string error;
    void SetUp() override {
        ContactsFixture::SetUp();
        // Columns come out in key order, not in the order listed here: keys 4, 5 and 6 give title,
        // first_name, surname.
        out.fieldMap = {{6, "surname"}, {4, "title"}, {5, "first_name"}};
    }
};

TEST_F(ExportTest, ContactsAsCsvTextAndXml) {
    VectorContacts contacts;
    // The values hold a quote and a comma, a tab, and a CR LF, so that the quoting rule of each
    // format is exercised by the same contacts.
    contacts.items = {Person("", "Ann", "Lee"), Person("Mr", "Bob \"B\"", "Smith, Jr"),
                      Person("", "Tab\there", "#$$#"), Person("", "Line\r\nbreak", "")};
    out.filePath = (dir / "c.csv").string();
    ASSERT_TRUE(out.ExportContacts(contacts, EXPORT_FILE_CSV, error)) << error;
    // A value is quoted when it holds a comma, a quote or a line break, and inner quotes are
    // doubled: Bob "B" is written as "Bob ""B""". The tab stays bare here because it does not
    // separate CSV fields.
    EXPECT_EQ(
        ReadFile(out.filePath),
        "title,first_name,surname\r\n,Ann,Lee\r\nMr,\"Bob \"\"B\"\"\",\"Smith, Jr\"\r\n,Tab\there,#$$#\r\n,\"Line\r\n"
        "break\",\r\n");
    // The count covers contacts and leaves out the header row.
    EXPECT_EQ(out.GetResultText(), "4 Contacts were successfully exported to the file\n\n" + out.filePath);
    // An independent reader must find five rows, the header and four contacts, of three fields
    // each. Opening with newline='' keeps the CR LF inside the quoted value, which the comparison
    // of the last row relies on.
    EXPECT_TRUE(RunCommand(
        "/usr/bin/python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],newline='')));"
        " sys.exit(0 if len(r)==5 and all(len(x)==3 for x in r) and r[1]==['','Ann','Lee']"
        " and r[2]==['Mr','Bob \\\"B\\\"','Smith, Jr'] and r[4]==['','Line\\r\\nbreak',''] else 1)\" " +
        out.filePath));

    out.filePath = (dir / "c.txt").string();
    ASSERT_TRUE(out.ExportContacts(contacts, EXPORT_FILE_TEXT, error)) << error;
    // With the tab as separator the quoting swaps over: the value with a tab is now quoted, and
    // Smith, Jr is left bare.
    EXPECT_EQ(ReadFile(out.filePath),
              "title\tfirst_name\tsurname\r\n\tAnn\tLee\r\nMr\t\"Bob \"\"B\"\"\"\tSmith, Jr\r\n\t\"Tab\there\"\t#$$#\r\n"
              "\t\"Line\r\nbreak\"\t\r\n");

    contacts.items = {Person("", "Andr\u00e9", "Lee", "A & <B>")};
    out.fieldMap = {{5, "first_name"}, {7, "display_name"}, {4, "title"}};
    out.filePath = (dir / "c.xml").string();
    ASSERT_TRUE(out.ExportContacts(contacts, EXPORT_FILE_XML, error)) << error;
    // The elements follow the key order 4, 5, 7. An empty title still gets its element, markup
    // characters become entities, and the accented letter is written directly as UTF-8.
    EXPECT_EQ(ReadFile(out.filePath),
              "<?xml version='1.0' encoding='UTF-8'?>\r\n<!-- Quorvex Contact Export -->\r\n<export>\r\n"
              "\t<contact>\r\n\t\t<title></title>\r\n\t\t<first_name>Andr\u00e9</first_name>\r\n"
              "\t\t<display_name>A &amp; &lt;B&gt;</display_name>\r\n\t</contact>\r\n</export>\r\n");
    EXPECT_TRUE(RunCommand("xmllint --noout " + out.filePath));
}

// What the CSV and text exports write, the import's reader reads back byte for byte:
// separators, quotes, line breaks (CR LF and LF) and accents inside values.
TEST_F(ExportTest, DelimitedExportsReadBackByteForByte) {
    VectorContacts contacts;
    contacts.items = {Person("Mr", "Bob \"B\"", "Smith, Jr"), Person("", "Tab\there", "\"q\""),
                      Person("Dr", "Line\r\nbreak", "one\ntwo"), Person("", "Zo\u00eb, \u00c5sa", "")};
    for (const int type : {EXPORT_FILE_CSV, EXPORT_FILE_TEXT}) {
        SCOPED_TRACE(type);
        out.filePath = (dir / (type == EXPORT_FILE_CSV ? "r.csv" : "r.txt")).string();
        ASSERT_TRUE(out.ExportContacts(contacts, type, error)) << error;
        // Binary mode keeps the line ends as they are in the file, which a byte for byte
        // comparison needs.
        std::ifstream in(out.filePath, std::ios::binary);
        // The reader gets the same arguments for the comma file and the tab file, so nothing here
        // tells it which separator to expect.
        CTextRecordReader reader(in, 0);
        std::vector<std::string> values;
        ASSERT_TRUE(reader.Next(values));
        EXPECT_EQ(values, (std::vector<std::string>{"title", "first_name", "surname"}));
        for (CContactEntry& c : contacts.items) {
            ASSERT_TRUE(reader.Next(values));
            EXPECT_EQ(values, (std::vector<std::string>{c.GetTitle(), c.GetFirstName(), c.GetSurname()}));
        }
        EXPECT_FALSE(reader.Next(values));
        // Next returns false at the end of the input and could do so on damage too; the empty
        // error text shows that this was a normal end.
        EXPECT_EQ(reader.Error(), "");
    }
}

TEST_F(ExportTest, EmptyCollectionsAndFailures) {
    VectorContacts none;
    out.filePath = (dir / "e.xml").string();
    // No contacts is a success, not an error: the file still gets its declaration and an empty
    // export element, so it remains well-formed XML.
    ASSERT_TRUE(out.ExportContacts(none, EXPORT_FILE_XML, error));
    EXPECT_EQ(ReadFile(out.filePath),
              "<?xml version='1.0' encoding='UTF-8'?>\r\n<!-- Quorvex Contact Export "
              "-->\r\n<export>\r\n</export>\r\n");
    EXPECT_EQ(out.GetResultText().substr(0, 2), "0 ");
    out.filePath = (dir / "no-such-folder" / "e.csv").string();
    EXPECT_FALSE(out.ExportContacts(none, EXPORT_FILE_CSV, error));
    EXPECT_FALSE(error.empty());
    // A missing folder is reported and not created.
    EXPECT_FALSE(fs::exists(out.filePath));
    VectorMessages messages;
    out.filePath.clear();
    EXPECT_FALSE(out.ExportMessages(messages, EXPORT_FILE_CSV, error));
    // The text of the previous failure is still in error, so this also shows that it is replaced.
    EXPECT_EQ(error, "No filename has been specified.");
}

TEST_F(ExportTest, MessagesInAllThreeFormats) {
    VectorMessages messages;
    CMessageSummary m;
    m.from = "Me";
    m.to = "Ann Lee (447700900123)";
    m.group = "Club, Friends";
    m.dateTime = "17/12/2026 06:00";
    m.message = "Hi & bye\ncaf\u00e9";
    m.status = "Delivered";
    messages.items = {m};
    const std::string kind = m.GetKindName();
    // Message text is encoded before it reaches either format: the ampersand becomes an entity,
    // the line break a backslash and an n, and the accented letter %e9.
    const std::string text = "Hi &amp; bye\\ncaf%e9";
    out.filePath = (dir / "m.csv").string();
    ASSERT_TRUE(out.ExportMessages(messages, EXPORT_FILE_CSV, error)) << error;
    // The group needs quotes for its comma, while the message does not, since its line break is no
    // longer a real one.
    EXPECT_EQ(ReadFile(out.filePath), "Type,From,To,Group,Date/Time,Message,Status\r\n" + kind +
                                          ",Me,Ann Lee (447700900123),\"Club, Friends\",17/12/2026 06:00," +
                                          text + ",Delivered\r\n");
    out.filePath = (dir / "m.xml").string();
    ASSERT_TRUE(out.ExportMessages(messages, EXPORT_FILE_XML, error)) << error;
    const std::string xml = ReadFile(out.filePath);
    EXPECT_NE(xml.find("\t\t<Message>" + text + "</Message>\r\n"), std::string::npos);
    // The CSV caption Date/Time becomes DateTime here, because an XML element name cannot contain
    // a slash.
    EXPECT_NE(xml.find("\t\t<DateTime>17/12/2026 06:00</DateTime>\r\n"), std::string::npos);
    EXPECT_TRUE(RunCommand("xmllint --noout " + out.filePath));
    EXPECT_EQ(out.GetResultText(), "1 Messages were successfully exported to the file\n\n" + out.filePath);
}

TEST_F(ExportTest, GroupsGetOneFileEachAndCollidingNamesStayApart) {
    // The two names differ only in case, so they lead to the same lower-case file name.
    const std::uint32_t a = AddGroup("Sales & Ops");
    const std::uint32_t b = AddGroup("sales & ops");
    CContactEntry ann = Person("", "Ann", "Lee");
    ann.SetMobileNumber("07700900123");
    ASSERT_TRUE(contacts().AddContact(ann, true));
    ASSERT_TRUE(groups().UpdateGroupMembership(a, ann.GetContactID(), true));
    ASSERT_TRUE(groups().UpdateGroupMembership(b, ann.GetContactID(), true));
    ASSERT_TRUE(groups().UpdateGroupMembership(b, 1999999999, true));  // no longer a contact
    out.folder = (dir / "out").string();
    fs::create_directory(out.folder);
    // The id 424242 belongs to no group made here, yet the export as a whole still succeeds.
    ASSERT_TRUE(out.ExportGroups({a, b, 424242}, contacts(), groups(), EXPORT_FILE_CSV, error)) << error;
    // The first group keeps the plain name, in lower case and with the ampersand written as 0x26.
    // The second has its group id put in before the suffix, so it cannot overwrite the first.
    EXPECT_EQ(ReadFile(dir / "out" / "sales 0x26 ops_export.csv"),
              "title,first_name,surname\r\n,Ann,Lee\r\n");
    EXPECT_EQ(ReadFile(dir / "out" / ("sales 0x26 ops_" + std::to_string(b) + "_export.csv")),
              "title,first_name,surname\r\n,Ann,Lee\r\n");
    // Ann is counted once for each group she is in, which makes 2. The member without a contact
    // adds nothing, while the unknown group id is still counted among the 3 groups.
    EXPECT_EQ(out.GetResultText(),
              "2 Contacts in 3 Groups were successfully exported to the folder\n\n" + out.folder);
}

}  // namespace
}  // namespace missivant::test
