// Messages to linked contact folders and external sources, end to end: a real SQLite
// database linked through the SQLite ODBC driver (and a PostgreSQL server through its
// driver, under the CTest fixture) and a vCard folder tree, resolved on
// the compose lines, expanded when the message is built, and posted to the service
// simulator by the send thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ComposeLinkedSources.h"
#include "ComposeProfile.h"
#include "compose/ComposeExtMsgLogic.h"
#include "compose/RecipientResolving.h"
#include "sources/PostgresFixture.h"
#include "sources/VCardTreeFixture.h"
#include "storage/FileUtils.h"
#include "storage/MessageRecipientFile.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// NumbersPosted reads the requests to this path. The personalised test uses the batch path below,
// where the numbers stand beside their texts in another form, so it looks at that body itself.
constexpr char kSendSms[] = "/eapi/submission/send_sms/2/2.0";
constexpr char kSendBatch[] = "/eapi/submission/send_batch/1/1.0";

// Picks the sub-group at `pick` among those offered for a Group line entry.
class SubGroupChooser final : public IRecipientChooser {
public:
    // The default of -1 answers no question: ChooseGroup then returns an empty choice. A test that
    // expects the question sets this before it sends.
    int pick = -1;
    std::vector<std::vector<std::string>> offered;  // the sub-group names of each question
    // An ambiguous contact name gets no answer here, so a test has to type To names that resolve
    // without a choice.
    std::optional<RecipientCandidate> Choose(const std::string&, const std::vector<RecipientCandidate>&,
                                             bool) override {
        return std::nullopt;
    }
    GroupChoice ChooseGroup(const std::string&, const std::vector<RecipientCandidate>&,
                            const std::vector<CXDBSubGroupReference>& subGroups) override {
        // The names are noted before the pick is looked at, so a question left unanswered still
        // counts in `offered`.
        std::vector<std::string> names;
        for (const auto& s : subGroups) names.push_back(s.groupName);
        offered.push_back(names);
        // The negative test comes first because the cast below would turn -1 into a huge index.
        // With three sub-groups offered, picks 0 to 2 are taken and 3 gives the empty choice.
        if (pick < 0 || pick >= static_cast<int>(subGroups.size())) return {};
        return {std::nullopt, subGroups[static_cast<std::size_t>(pick)]};
    }
};

// A test makes the table, links it, sends through a compose window and then looks at three places:
// the recipient file written by the build, the record of what was typed, and the requests the
// simulator got after RunSend.
class ExternalRecipientsTest : public ComposeWindowTest {
protected:
    // A fatal assertion leaves just the function it stands in, so the base call is wrapped to stop
    // this SetUp as well. Without that the lines below would go on with a half-made profile.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComposeWindowTest::SetUp());
        // Skipping here keeps the test body from running. It comes before any source is opened, as
        // the links made by LinkCustomers need the driver.
        if (!ComposeLinkedSources::DriverInstalled())
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        // This sets the path alone. The file appears when MakeCustomers runs its statements, and a
        // test that links nothing but folders does without it.
        db = profile.path() / "customers.db";
        WriteVCardTree(profile.path() / "tree");
        linked.Open(data, (profile.path() / "tree").string(), stores.Stores());
    }

    // The table `customers` with the rows (first name, surname, mobile) in order.
    void MakeCustomers(const std::vector<std::vector<std::string>>& rows) {
        // There must be at least one row, or the statement would end after VALUES. The texts go
        // between the quotes as they are, so they may hold no apostrophe.
        std::string insert = "INSERT INTO customers(first, last, mobile) VALUES ";
        // The first row opens with a bracket and later ones with a comma before it: {A, One, 11}
        // and {B, Two, 22} become ('A','One','11'),('B','Two','22').
        for (std::size_t i = 0; i < rows.size(); ++i)
            insert += (i ? ",('" : "('") + rows[i][0] + "','" + rows[i][1] + "','" + rows[i][2] + "')";
        // The insert leaves out `id`, so SQLite numbers the rows 1, 2, 3 in the order listed. The
        // linked query sorts by it, and the row ranges in the sub-group names rest on that order.
        RunSqliteStatements(
            db,
            {"CREATE TABLE customers(id INTEGER PRIMARY KEY, first TEXT, last TEXT, mobile TEXT)", insert});
    }
    // `maxGroup` is the most rows one sub-group may hold: 100 keeps these small tables whole,
    // while 2 splits five rows into 1 to 2, 3 to 4 and 5 to 5. The table must exist by now, since
    // the query names it.
    void LinkCustomers(int maxGroup) {
        ASSERT_TRUE(linked.LinkSqlite("Customers", db,
                                      "SELECT first, last, mobile FROM customers ORDER BY id", maxGroup));
        // Loading takes in whatever has been linked so far, so a test may link another source
        // first and let this one call load both.
        ASSERT_TRUE(linked.LoadSources());
    }

    // Sends `body` from a new window with the lines typed; the message's id (0: refused).
    std::uint32_t Send(const std::string& to, const std::string& group, const std::u16string& body,
                       IRecipientChooser& with) {
        CComposeBase base;
        base.ready = true;
        // An empty line is not edited at all, so a message to a group alone leaves the To line as
        // a new window has it, and the other way round.
        if (!to.empty()) base.OnToEdited(to);
        if (!group.empty()) base.OnGroupEdited(group);
        CComposeExtMsgLogic logic(base, Services());
        ComposeExtForm form;
        form.body = body;
        // The logic reports just success or refusal, so the new message is found by difference:
        // the ids queued before the send are kept and the first id not among them is the answer.
        std::set<std::int32_t> before;
        for (const COutboxRow& row : Queued()) before.insert(row.messageId);
        if (!logic.Send(form, with)) return 0;
        for (const COutboxRow& row : Queued())
            if (!before.count(row.messageId)) return static_cast<std::uint32_t>(row.messageId);
        // A send that reports success but adds no row also gives 0, so the callers' check for a
        // non-zero id catches that case too.
        return 0;
    }
    // The form most tests use, with the fixture's chooser. A Yes is scripted for each call,
    // whether or not the question about the number of contacts comes up.
    std::uint32_t Send(const std::string& to, const std::string& group) {
        boxes.answers.push_back(BoxAnswer::Yes);  // "about to be sent to %s Contacts"
        // Each text its own, so no message looks like an earlier one.
        const std::string text = "Our shop opens at nine " + std::to_string(++sends);
        // Copying char by char into UTF-16 is right here because the text is plain ASCII.
        return Send(to, group, std::u16string(text.begin(), text.end()), chooser);
    }

    // Every number of message `id`'s recipient file, as the send thread reads them.
    std::multiset<std::string> RecipientNumbers(std::uint32_t id) const {
        // A multiset keeps repeats, so comparing it with a list of single numbers also proves that
        // no number was written twice. A set would hide that.
        std::multiset<std::string> numbers;
        for (const auto& [number, key] : Recipients(id)) numbers.insert(number);
        return numbers;
    }
    // Every number the service was asked to send to, over all requests.
    std::multiset<std::string> NumbersPosted() const {
        // Repeats are kept here too, so a number reached by two messages counts twice.
        std::multiset<std::string> numbers;
        for (const auto& request : sim->RequestsTo(kSendSms)) {
            const std::string& body = request.body;
            const auto at = body.find("msisdn=");
            if (at == std::string::npos) continue;
            // The 7 is the length of "msisdn=". In "a=1&msisdn=11,22&b=2" the name is at 4 and the
            // next & at 16, so 16 - 4 - 7 = 5 characters are taken: "11,22". When the list ends
            // the body, find gives npos and substr cuts the huge count down to what is left.
            const std::string list = body.substr(at + 7, body.find('&', at) - at - 7);
            std::size_t start = 0;
            // The loop has no condition because the last number has no comma after it: it must be
            // inserted before the break. For "11,22" the first pass takes "11" and moves to 3, the
            // second finds no comma and takes "22" to the end.
            for (std::size_t comma = list.find(',');; comma = list.find(',', start)) {
                numbers.insert(list.substr(start, comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        return numbers;
    }
    // The files of the Messages folder.
    std::set<std::string> MessageFiles() const {
        // Names alone are compared, which is enough to show that a refused message left no file
        // and removed none.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(GetMessagesFolder(data)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The kinds and texts of message `id`'s recorded recipients.
    std::vector<std::pair<int, std::string>> RecordedRecipients(std::uint32_t id) const {
        // These are the recipients as chosen, not the numbers they expand to. A source or
        // sub-group is one record of kind 3 with its name, a contact folder one of kind 4 with its
        // entry id. A file that cannot be opened gives an empty list.
        std::vector<std::pair<int, std::string>> out;
        CMessageRecipientFile file;
        if (!file.OpenExisting(GetMessagesFolder(data), MakeMessageRecipientFileName(MakeMessageBaseName(id)),
                               true))
            return out;
        CMessageRecipientRecord record;
        for (bool ok = file.ReadFirstRecord(record); ok; ok = file.ReadNextRecord(record))
            out.emplace_back(record.kind, record.text);
        return out;
    }
    // Added to the failure text of a send, so that a refused message shows the reason the user
    // would have been given.
    std::string LastShown() const { return boxes.shown.empty() ? "" : boxes.shown.back().first; }

    ComposeLinkedSources linked;
    SubGroupChooser chooser;
    int sends = 0;
    fs::path db;
};

using Numbers = std::multiset<std::string>;

TEST_F(ExternalRecipientsTest, AWholeSourceByNameReachesEveryRowOnceAndReopensWithItsName) {
    MakeCustomers({{"Carla", "Ruiz", "447700900101"},
                   {"Dev", "Shah", "447700900102"},
                   {"Carla", "Again", "447700900101"},  // the same number twice
                   {"Eli", "Moss", "447700900103"}});
    LinkCustomers(100);
    // The name is typed in lower case on purpose. It still finds the source, and the record below
    // has the source's own spelling.
    const std::uint32_t id = Send("", "customers");
    ASSERT_NE(id, 0u) << LastShown();
    // The source has fewer rows than its limit, so there is nothing to choose between.
    EXPECT_EQ(chooser.offered.size(), 0u);
    const Numbers expected{"447700900101", "447700900102", "447700900103"};
    EXPECT_EQ(RecipientNumbers(id), expected);
    // One record stands for the whole source, however many rows it has. This is what lets the
    // message show the source's name when it is opened again.
    EXPECT_EQ(RecordedRecipients(id), (std::vector<std::pair<int, std::string>>{{3, "Customers"}}));
    // A row added after linking is reached too: the rows are read when the message is built.
    RunSqliteStatements(db,
                        {"INSERT INTO customers(first, last, mobile) VALUES ('Fay','Ng','447700900104')"});
    const std::uint32_t again = Send("", "Customers");
    ASSERT_NE(again, 0u) << LastShown();
    EXPECT_EQ(RecipientNumbers(again).count("447700900104"), 1u);

    // This is the first message, loaded from its files as a reopened window would do it. The text
    // comes back with the separator after the name, ready for another entry.
    const LoadedRecipients loaded = LoadRecipients(stores.Stores(), data, MakeMessageBaseName(id));
    EXPECT_EQ(loaded.groups.text, "Customers; ");
    ASSERT_EQ(loaded.groups.subGroups.size(), 1u);
    // The index -1 stands for the whole source, as opposed to a sub-group counted from 0.
    EXPECT_EQ(loaded.groups.subGroups[0].subGroupIndex, -1);
    EXPECT_TRUE(loaded.groups.allResolved);

    RunSend();
    Numbers posted = NumbersPosted();
    // The two messages were built apart, and duplicates are dropped within one message, not
    // between messages.
    EXPECT_EQ(posted.count("447700900101"), 2u);  // once per message
    EXPECT_EQ(posted.count("447700900104"), 1u);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ExternalRecipientsTest, AContactOfASourceResolvesByNameOnTheToLine) {
    MakeCustomers({{"Carla", "Ruiz", "447700900101"}, {"Dev", "Shah", "447700900102"}});
    LinkCustomers(100);
    // No contact is added to the profile's own stores here, so the name can come from nowhere but
    // the linked rows. The first name alone is enough.
    const std::uint32_t id = Send("Dev", "");
    ASSERT_NE(id, 0u) << LastShown();
    EXPECT_EQ(RecipientNumbers(id), Numbers{"447700900102"});
    RunSend();
    EXPECT_EQ(NumbersPosted(), Numbers{"447700900102"});
}

TEST_F(ExternalRecipientsTest, ASubGroupReachesItsRowsAndAnAmbiguousNameOffersTheSubGroups) {
    MakeCustomers({{"A", "One", "447700900201"},
                   {"B", "Two", "447700900202"},
                   {"C", "Three", "447700900203"},
                   {"D", "Four", "447700900204"},
                   {"E", "Five", "447700900205"}});
    LinkCustomers(2);  // three sub-groups of at most two rows
    chooser.pick = 1;
    const std::uint32_t id = Send("", "Customers");
    ASSERT_NE(id, 0u) << LastShown();
    // A single entry with several sub-groups behind it leads to one question that offers them all,
    // not to one question for each.
    ASSERT_EQ(chooser.offered.size(), 1u);
    EXPECT_EQ(chooser.offered[0],
              (std::vector<std::string>{"Customers: Group 1 (1 to 2)", "Customers: Group 2 (3 to 4)",
                                        "Customers: Group 3 (5 to 5)"}));
    EXPECT_TRUE(boxes.yesNoCancelAsked.empty());  // three small sub-groups: no duplicate question
    // Pick 1 is the second sub-group, rows 3 and 4 of the table.
    EXPECT_EQ(RecipientNumbers(id), (Numbers{"447700900203", "447700900204"}));
    // The sub-group's full name is recorded, so the choice is kept and not just the source it
    // belongs to.
    EXPECT_EQ(RecordedRecipients(id),
              (std::vector<std::pair<int, std::string>>{{3, "Customers: Group 2 (3 to 4)"}}));
    RunSend();
    EXPECT_EQ(NumbersPosted(), (Numbers{"447700900203", "447700900204"}));
}

TEST_F(ExternalRecipientsTest, DuplicatesAcrossSubGroupsAreAskedAboutAndYesSendsEachNumberOnce) {
    // Six sub-groups of two rows; row 3 repeats row 1's number and row 6 row 2's.
    MakeCustomers({{"A", "1", "447700900301"},
                   {"B", "2", "447700900302"},
                   {"A", "3", "447700900301"},
                   {"C", "4", "447700900304"},
                   {"D", "5", "447700900305"},
                   {"B", "6", "447700900302"},
                   {"E", "7", "447700900307"},
                   {"F", "8", "447700900308"},
                   {"G", "9", "447700900309"},
                   {"H", "10", "447700900310"},
                   {"I", "11", "447700900311"},
                   {"J", "12", "447700900312"}});
    // Twelve rows at two each make six sub-groups. With this many the duplicate question is asked,
    // while the test above with three sees none.
    LinkCustomers(2);
    // Full sub-group names are typed, so each entry has one match and the chooser stays out of it.
    const std::string group1 = "Customers: Group 1 (1 to 2)", group2 = "Customers: Group 2 (3 to 4)",
                      group3 = "Customers: Group 3 (5 to 6)";
    const struct {
        BoxAnswer answer;
        Numbers second;  // what the message to sub-groups 2 and 3 reaches
    } cases[] = {
        {BoxAnswer::Yes, {"447700900304", "447700900305"}},
        {BoxAnswer::No, {"447700900301", "447700900304", "447700900305", "447700900302"}},
    };
    for (const auto& c : cases) {
        // Cleared on each pass, so the count of 3 below is one question for the first message and
        // two for the second.
        boxes.yesNoCancelAsked.clear();
        boxes.yesNoCancelAnswers = {c.answer};
        const std::uint32_t first = Send("", group1);
        ASSERT_NE(first, 0u) << LastShown();
        boxes.yesNoCancelAnswers = {c.answer, c.answer};
        const std::uint32_t second = Send("", group2 + "; " + group3);
        ASSERT_NE(second, 0u) << LastShown();
        ASSERT_EQ(boxes.yesNoCancelAsked.size(), 3u);  // once per sub-group
        // Finding the text from position 0 backwards gives 0 just when the box starts with it, so
        // the rest of the wording is left open.
        EXPECT_EQ(boxes.yesNoCancelAsked[0].rfind("Depending on your datasource, there is a possibility", 0),
                  0u);
        // Sub-group 1 keeps both numbers under either answer, because it holds their first rows.
        // The later copies are the ones that give way.
        EXPECT_EQ(RecipientNumbers(first), (Numbers{"447700900301", "447700900302"}));
        EXPECT_EQ(RecipientNumbers(second), c.second) << static_cast<int>(c.answer);
    }
    RunSend();
    // Two passes of two messages each, all posted by the one RunSend above.
    EXPECT_EQ(sim->RequestsTo(kSendSms).size(), 4u);

    // Cancel leaves the message unsent and nothing of it behind.
    const auto files = MessageFiles();
    boxes.yesNoCancelAnswers = {BoxAnswer::Cancel};
    EXPECT_EQ(Send("", group2), 0u);
    // RunSend has emptied the queue, so any row found here would come from the cancelled message.
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(MessageFiles(), files);
}

TEST_F(ExternalRecipientsTest, ALinkedVCardFolderIsARecipient) {
    // Nothing but the folder is linked here, so no table is made and no source is loaded.
    ASSERT_TRUE(linked.LinkFolders());
    ASSERT_EQ(linked.Sources().GetFolderCount(), 1);
    COutlookFolderReference folder;
    ASSERT_TRUE(linked.Sources().GetFolderInfo(0, folder));
    const std::uint32_t id = Send("", folder.folderName);
    ASSERT_NE(id, 0u) << LastShown();
    EXPECT_EQ(RecipientNumbers(id).size(), 4u);
    // The folder is recorded by its entry id, not its name. Loading the message has to look the
    // name up again, which the check of the group text below shows.
    EXPECT_EQ(RecordedRecipients(id), (std::vector<std::pair<int, std::string>>{{4, folder.entryId}}));
    const LoadedRecipients loaded = LoadRecipients(stores.Stores(), data, MakeMessageBaseName(id));
    EXPECT_EQ(loaded.groups.text, folder.folderName + "; ");
    EXPECT_EQ(loaded.groups.memberTotal, 4);
    RunSend();
    EXPECT_EQ(NumbersPosted().size(), 4u);
}

TEST_F(ExternalRecipientsTest, APersonalisedMessageTakesEachRowsMappedColumns) {
    MakeCustomers({{"Carla", "Ruiz", "447700900101"}, {"Dev", "Shah", "447700900102"}});
    LinkCustomers(100);
    // The Send helper is not used here: this goes through the two steps of a previewed message,
    // first building the rows and then queueing them.
    CComposeBase base;
    base.ready = true;
    base.OnGroupEdited("Customers");
    CComposeExtMsgLogic logic(base, Services());
    ComposeExtForm form;
    form.body = u"Hi {First Name} {Surname}";
    // SendPreviewed works on the rows made here, so it must come after this. Two table rows give
    // two message rows.
    ASSERT_EQ(logic.BuildRows(form, chooser, false, false), RowBuildOutcome::Built) << LastShown();
    ASSERT_EQ(logic.Rows()->Rows().size(), 2u);
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(logic.SendPreviewed(form, false, false), RowSendOutcome::Queued) << LastShown();
    RunSend();
    const auto sends = sim->RequestsTo(kSendBatch);
    // Both texts travel in one request, since a batch carries a text for each number.
    ASSERT_EQ(sends.size(), 1u);
    // The body is percent-encoded, so the spaces of "Hi Carla Ruiz" appear as %20. Looking for
    // number and text together proves that the columns were taken from the right row.
    EXPECT_NE(sends[0].body.find("\"447700900101\",\"Hi%20Carla%20Ruiz\""), std::string::npos)
        << sends[0].body;
    EXPECT_NE(sends[0].body.find("\"447700900102\",\"Hi%20Dev%20Shah\""), std::string::npos) << sends[0].body;
}

TEST_F(ExternalRecipientsTest, ASourceWhoseFileWasDeletedFailsClearlyAndLeavesTheOutboxAsItWas) {
    MakeCustomers(
        {{"A", "One", "447700900201"}, {"B", "Two", "447700900202"}, {"C", "Three", "447700900203"}});
    // Linked without loading, as LinkCustomers loads both. Three rows at two each give the
    // sub-groups 1 to 2 and 3 to 3.
    ASSERT_TRUE(linked.LinkSqlite("Split", db, "SELECT first, last, mobile FROM customers ORDER BY id", 2));
    LinkCustomers(100);
    const std::uint32_t anna = stores.AddContact("Anna", "447700900001");
    ASSERT_NE(anna, 0u);
    // This message goes to an ordinary contact and stays queued, since the test does not run the
    // send thread. It is the state that the failed sends must leave alone.
    const std::uint32_t kept = Send("Anna", "");
    ASSERT_NE(kept, 0u) << LastShown();
    const auto queued = Queued();
    const auto files = MessageFiles();
    fs::remove(db);

    const struct {
        const char* group;
        const char* shown;
    } cases[] = {
        {"Customers",
         "An error occurred trying to access the following external data source [Customers]. Unable to send "
         "this message."},
        {"Split: Group 2 (3 to 3)",
         "Unable to build subgroup Split: Group 2 (3 to 3).\n\nCannot complete the check for duplicate "
         "contacts."},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        EXPECT_EQ(Send("", c.group), 0u) << c.group;
        // This has to be fatal: the lines below take the last box, and back() on an empty vector
        // is undefined.
        ASSERT_FALSE(boxes.shown.empty()) << c.group;
        EXPECT_EQ(LastShown().rfind(c.shown, 0), 0u) << LastShown();
        EXPECT_EQ(boxes.shown.back().second, BoxIcon::Warning);
        const auto now = Queued();
        // Fatal as well, because the next line reads the first row. The same count and the same id
        // show that the refused message added nothing.
        ASSERT_EQ(now.size(), queued.size());
        EXPECT_EQ(now[0].messageId, queued[0].messageId);
        EXPECT_EQ(MessageFiles(), files) << c.group;
    }
}

// The same road over a PostgreSQL server (the CTest fixture's: ctest -R compose_postgres).
class PostgresRecipientsTest : public ExternalRecipientsTest {
protected:
    void SetUp() override {
        // Without the fixture's server the test is skipped before anything is set up.
        if (const std::string why = PostgresSkipReason("compose_postgres"); !why.empty()) GTEST_SKIP() << why;
        // The base class would skip when the driver is missing. With the fixture running that
        // would hide a broken setup, so here it is a failure.
        ASSERT_TRUE(ComposeLinkedSources::DriverInstalled()) << "the ODBC drivers are not installed";
        ASSERT_NO_FATAL_FAILURE(ExternalRecipientsTest::SetUp());
        std::string error;
        // The table is dropped first because it can outlast a run on the server. The serial column
        // numbers the rows in insert order, so row 3 is the second one with Carla's number.
        ASSERT_TRUE(RunOdbcStatements(
            PostgresConnect(),
            {"DROP TABLE IF EXISTS shop_customers",
             "CREATE TABLE shop_customers(id serial PRIMARY KEY, first text, last text, mobile text)",
             "INSERT INTO shop_customers(first, last, mobile) VALUES ('Carla','Ruiz','447700900401'),"
             "('Dev','Shah','447700900402'),('Carla','Again','447700900401'),('Eli','Moss','447700900403'),"
             "('Fay','Ng','447700900404')"},
            error))
            << error;
    }
    // Unlike LinkCustomers this does not load, so the test can link two sources over one table and
    // load them together.
    void LinkPostgres(const std::string& name, int maxGroup) {
        ASSERT_TRUE(linked.LinkOdbc(name, PostgresConnect(),
                                    "SELECT first, last, mobile FROM shop_customers ORDER BY id", maxGroup));
    }
};

TEST_F(PostgresRecipientsTest, AWholeSourceAndASubGroupReachTheirRowsOnce) {
    LinkPostgres("Pg Customers", 100);
    LinkPostgres("Pg Split", 2);  // three sub-groups of at most two rows
    ASSERT_TRUE(linked.LoadSources());
    // Five rows but four numbers, as rows 1 and 3 share one.
    const std::uint32_t whole = Send("", "Pg Customers");
    ASSERT_NE(whole, 0u) << LastShown();
    EXPECT_EQ(RecipientNumbers(whole),
              (Numbers{"447700900401", "447700900402", "447700900403", "447700900404"}));
    EXPECT_EQ(RecordedRecipients(whole), (std::vector<std::pair<int, std::string>>{{3, "Pg Customers"}}));
    const std::uint32_t part = Send("", "Pg Split: Group 2 (3 to 4)");
    ASSERT_NE(part, 0u) << LastShown();
    // Row 3 repeats row 1's number, which sub-group 1 holds: the check across the
    // source's sub-groups leaves it out.
    EXPECT_EQ(RecipientNumbers(part), (Numbers{"447700900403"}));
    EXPECT_TRUE(chooser.offered.empty());
    RunSend();
    // The number ending in 403 is there twice because both messages reach it: the first as part of
    // the whole table, the second as what is left of sub-group 2.
    EXPECT_EQ(NumbersPosted(),
              (Numbers{"447700900401", "447700900402", "447700900403", "447700900403", "447700900404"}));
    EXPECT_TRUE(Queued().empty());
}

TEST(ExternalNameMatching, SubGroupsAndFoldersMatchWithoutTheWordRule) {
    // The fourth value is the index of the sub-group: -1 for the undivided source, 0 and 1 for the
    // two parts of the other.
    const std::vector<CXDBSubGroupReference> refs = {{"Shop", "Shop", 0, -1, 3},
                                                     {"Big", "Big: Group 1 (1 to 2)", 1, 0, 2},
                                                     {"Big", "Big: Group 2 (3 to 3)", 1, 1, 1}};
    const struct {
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"shop", {"Shop"}},
        {"Big", {"Big: Group 1 (1 to 2)", "Big: Group 2 (3 to 3)"}},  // no word rule
        {"big: group 2 (3 to 3)", {"Big: Group 2 (3 to 3)"}},
        {"Nobody", {}},
    };
    for (const auto& c : cases) {
        std::vector<CXDBSubGroupReference> found;
        // The return value must agree with the number of entries put in `found`, and a name that
        // matches nothing gives 0 and an empty list.
        EXPECT_EQ(MatchExternalSubGroupsByName(refs, c.typed, found), static_cast<int>(c.expected.size()));
        std::vector<std::string> names;
        for (const auto& f : found) names.push_back(f.groupName);
        EXPECT_EQ(names, c.expected) << c.typed;
    }
    const std::vector<COutlookFolderReference> folders = {{"Contacts", "s", "e1", 0},
                                                          {"Contacts Work", "s", "e2", 1}};
    std::vector<COutlookFolderReference> found;
    // Both folder names start with the typed text when case is ignored, yet the result is 1
    // because the first is equal to it.
    EXPECT_EQ(MatchOutlookFoldersByName(folders, "contacts", found), 1);  // equal stops the walk
    EXPECT_EQ(found[0].entryId, "e1");
    found.clear();
    // The typed text breaks off inside the second word and still matches. It is longer than
    // "Contacts", so that folder drops out.
    EXPECT_EQ(MatchOutlookFoldersByName(folders, "Contacts W", found), 1);
    EXPECT_EQ(found[0].entryId, "e2");
}

}  // namespace
}  // namespace missivant::test
