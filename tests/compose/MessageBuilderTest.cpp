// The direct road of a composed message: contacts and groups expanded into unique
// recipients, side files written anew by every build, the Outbox row queued in a
// real COutboxManager, and the send thread posting it to the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "ComposeProfile.h"
#include "compose/MessageBuilder.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/UiServices.h"
#include "storage/ContactEntry.h"
#include "storage/MessageRecipientFile.h"
#include "storage/WideCharacterStorageFile.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

constexpr char kSendSms[] = "/eapi/submission/send_sms/2/2.0";

// A plain search, so the tests add the following & where the end of a value matters: "dca=16bit&"
// would not match a longer value.
bool Has(const std::string& body, const std::string& part) {
    return body.find(part) != std::string::npos;
}

// The progress display as a build drives it: "show <text> <steps>", "step <n>" and
// "close" in order.
class RecordingProgress final : public IProgressDisplay {
public:
    std::vector<std::string> log;
    // Kept apart from the log, so that the boxes can ask at any moment whether the display is up.
    bool shown = false;
    void Show(const std::string& text, int steps) override {
        log.push_back("show " + text + " " + std::to_string(steps));
        shown = true;
    }
    void Update(int step, const std::string&) override {
        // Step 0 is left out of the log but still marks the display as shown, so a later Close is
        // noted.
        if (step != 0) log.push_back("step " + std::to_string(step));
        shown = true;
    }
    void Close() override {
        // A Close with nothing shown leaves no entry, so the log has one "close" for each time the
        // display was up, however often the builder calls it.
        if (shown) log.push_back("close");
        shown = false;
    }
    bool IsShown() const override { return shown; }
};

// Message boxes that note each box shown while the progress display was up.
class BoxesOverProgress final : public test::ScriptedBoxes {
public:
    // The display is held by reference, so it must outlive these boxes. The test declares it first
    // for that reason.
    explicit BoxesOverProgress(const RecordingProgress& progress) : progress_(progress) {}
    int underProgress = 0;
    void Show(const std::string& text, BoxIcon icon, const std::string& caption) override {
        // The count is taken first and the call then passed on, so the scripted answers and the
        // lists of boxes work as in the base class.
        if (progress_.IsShown()) ++underProgress;
        ScriptedBoxes::Show(text, icon, caption);
    }
    BoxAnswer AskYesNo(const std::string& text, bool yesDefault, const std::string& caption) override {
        if (progress_.IsShown()) ++underProgress;
        return ScriptedBoxes::AskYesNo(text, yesDefault, caption);
    }

private:
    const RecordingProgress& progress_;
};

class MessageBuilderTest : public test::ComposeProfileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComposeProfileTest::SetUp());
        anna = stores.AddContact("Anna", "447700900001");
        ben = stores.AddContact("Ben", "07700900002");  // national: +44 added
        cara = stores.AddContact("Cara", "447700900003");
        ASSERT_NE(anna, 0u);
        ASSERT_NE(ben, 0u);
        ASSERT_NE(cara, 0u);
        // The group holds all three contacts, so any message to it and to one of them meets that
        // contact twice.
        team = stores.AddGroup("Team", {anna, ben, cara});
        ASSERT_NE(team, 0u);
    }

    // These are the contacts and groups as the user chose them. The expanded numbers are in
    // another file, which RecipientStatuses reads. A missing file gives an empty list.
    std::vector<CMessageRecipientRecord> RecordedRecipients(std::int32_t id) const {
        std::vector<CMessageRecipientRecord> out;
        CMessageRecipientFile file;
        if (!file.OpenExisting(Folder(), MakeMessageRecipientFileName(MakeMessageBaseName(id)))) return out;
        CMessageRecipientRecord record;
        for (bool ok = file.ReadFirstRecord(record); ok; ok = file.ReadNextRecord(record))
            out.push_back(record);
        return out;
    }

    BuildOutcome Build(const ComposeRecipients& to, const std::u16string& text, COutboxRow* row,
                       const std::function<void(OutgoingMessage&)>& adjust = {}) {
        // Each call has a builder of its own, so what one build passes to the next is in the
        // stores, the Outbox and the files, not in the builder.
        CMessageBuilder builder(outbox, stores.Stores(), data);
        if (hook) builder.SetWriteHook(hook);
        OutgoingMessage message;
        message.body = text;
        // The display texts stay the same whatever `to` holds. The numbers come from the ids, so a
        // message to Ben alone still goes to Ben.
        message.recipientsText = "Anna; ";
        message.groupsText = "Team; ";
        // Runs last, so a test can change any field set above, such as the message id for a
        // rebuild or the time of a scheduled message.
        if (adjust) adjust(message);
        return builder.Queue(to, message, row);
    }

    std::string Folder() const { return GetMessagesFolder(data); }
    std::vector<std::pair<std::string, int>> RecipientStatuses(std::int32_t id) const {
        std::vector<std::pair<std::string, int>> out;
        for (const CRecipientRecord& record : RecipientRecords(id))
            out.emplace_back(record.number, record.status);
        return out;
    }

    // Asked with the name of a side file, it returns false to make that write fail. Left empty,
    // the builder gets no hook.
    std::function<bool(const std::string&)> hook;
    std::uint32_t anna = 0, ben = 0, cara = 0, team = 0;
};

TEST_F(MessageBuilderTest, ContactAndGroupHoldingItReachEveryNumberOnce) {
    COutboxRow row;
    ASSERT_EQ(Build({{anna}, {team}}, u"  Hello team\r\n", &row), BuildOutcome::Queued);
    // Anna is named directly and is also in the group: four contacts met, three of them different.
    EXPECT_EQ(row.recipientCount, 3);
    // The spaces before the text and the line break after it are trimmed off.
    EXPECT_EQ(row.messageText, "Hello team");
    EXPECT_EQ(outbox.IsSendPending(), 1);

    const auto recorded = RecordedRecipients(row.messageId);
    // Two records for three recipients: the choice is stored as one contact and one group, in that
    // order.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].kind, CMessageRecipientRecord::kContact);
    EXPECT_EQ(static_cast<std::uint32_t>(recorded[0].contactId), anna);
    EXPECT_EQ(recorded[1].kind, CMessageRecipientRecord::kGroup);
    EXPECT_EQ(static_cast<std::uint32_t>(recorded[1].groupId), team);

    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    ASSERT_EQ(sends.size(), 1u);
    // Ben's national number has become 447700900002, and Anna comes first because the contacts are
    // expanded before the groups.
    EXPECT_TRUE(Has(sends[0].body, "msisdn=447700900001,447700900002,447700900003")) << sends[0].body;
    ASSERT_EQ(sim->Account().Batches().size(), 1u);
    EXPECT_EQ(sim->Account().Batches()[0].recipients.size(), 3u);
    EXPECT_EQ(sim->Account().Batches()[0].text, "Hello team");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MessageBuilderTest, LongUnicodeAndScheduledMessagesCarryTheirOptions) {
    GetSettingsFile().SetConcatenationEnabled(1);
    GetSettingsFile().SetConcatenationMaxParts(3);
    COutboxRow longRow, unicodeRow, scheduledRow;
    // 200 letters do not fit the 160 of one message. In parts of 153 they need two, which the
    // batch shows below, while the row keeps the allowed maximum of 3.
    ASSERT_EQ(Build({{anna}, {}}, std::u16string(200, u'a'), &longRow), BuildOutcome::Queued);
    EXPECT_EQ(longRow.allowConcatenation, 1);
    EXPECT_EQ(longRow.maximumPartCount, 3);
    // Written as escapes, so the test does not depend on the encoding of the source file. These
    // letters are outside the GSM alphabet and force a Unicode message.
    const std::u16string privet = u"\u041f\u0440\u0438\u0432\u0435\u0442";
    ASSERT_EQ(Build({{ben}, {}}, privet, &unicodeRow), BuildOutcome::Queued);
    EXPECT_EQ(unicodeRow.unicodeFlag, 1);
    std::u16string stored;
    // The Unicode text is kept in a side file of its own, found through the base name stored in
    // the row.
    ASSERT_EQ(CWideCharacterStorageFile::ReadText(Folder(), MakeUnicodeTextFileName(unicodeRow.fileBaseName),
                                                  stored),
              CWideCharacterStorageFile::ReadResult::Ok);
    EXPECT_EQ(stored, privet);
    const std::int64_t at = kNow + 3600;
    ASSERT_EQ(Build({{cara}, {}}, u"Later", &scheduledRow,
                    [&](OutgoingMessage& m) {
                        m.scheduled = true;
                        m.scheduledTime = at;
                    }),
              BuildOutcome::Queued);

    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    // The three messages are posted in the order queued, which the indexes below rely on.
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_TRUE(Has(sends[0].body, "allow_concat_text_sms=1&concat_text_sms_max_parts=3&")) << sends[0].body;
    EXPECT_TRUE(Has(sends[1].body, "dca=16bit&")) << sends[1].body;
    // Four hex digits for each UTF-16 unit: the first letter, U+041F, becomes 041f, and six
    // letters make 24 digits.
    EXPECT_TRUE(Has(sends[1].body, "message=041f04400438043204350442&")) << sends[1].body;
    const auto batches = sim->Account().Batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].parts, 2);
    EXPECT_TRUE(batches[1].unicode);
    EXPECT_FALSE(batches[2].sendTime.empty());
    EXPECT_TRUE(boxes.asked.empty());  // one contact: no cost question
}

TEST_F(MessageBuilderTest, ARebuildLeavesTheSideFilesOfOneBuildOnly) {
    COutboxRow first;
    // The first build is larger in all respects, with more recipients, more records and a longer
    // text, so anything the second build failed to clear would show.
    ASSERT_EQ(Build({{anna, ben, cara}, {team}}, u"An old and longer text {~}", &first),
              BuildOutcome::Queued);
    ASSERT_EQ(Recipients(first.messageId).size(), 3u);
    // The message is edited and built again under its id.
    COutboxRow second;
    // Setting the id makes this a rebuild of the stored message. Without it the message would be
    // queued as a new one.
    ASSERT_EQ(Build({{ben}, {}}, u"New {y}", &second,
                    [&](OutgoingMessage& m) { m.messageId = static_cast<std::uint32_t>(first.messageId); }),
              BuildOutcome::Queued);
    ASSERT_EQ(second.messageId, first.messageId);
    const auto statuses = RecipientStatuses(second.messageId);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].first, "447700900002");
    const auto recorded = RecordedRecipients(second.messageId);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(recorded[0].contactId), ben);
    std::u16string stored;
    ASSERT_EQ(
        CWideCharacterStorageFile::ReadText(Folder(), MakeUnicodeTextFileName(second.fileBaseName), stored),
        CWideCharacterStorageFile::ReadResult::Ok);
    EXPECT_EQ(stored, u"New {y}");
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);  // rewritten, not added again
    EXPECT_EQ(QueuedRow(second.messageId).messageText, "New {y}");

    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    ASSERT_EQ(sends.size(), 1u);
    // The numbers end the body here, so a recipient left from the first build would follow after a
    // comma and break this match.
    EXPECT_TRUE(sends[0].body.ends_with("&msisdn=447700900002")) << sends[0].body;
}

// Every file in the messages folder, by name, with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    // Two of these maps are equal just when the folder has the same files with the same bytes,
    // which catches a file rewritten under its old name.
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Binary mode keeps line ends as they are stored, and the stream buffer iterators below do
        // not skip white space.
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// The edit of a queued message that the user declines (a before-queue question, the
// cost question) or that is refused leaves every file of the stored message as it was.
TEST_F(MessageBuilderTest, ADeclinedEditOfAQueuedMessageChangesNoFile) {
    // Long messages are allowed here so that the second case gets as far as the cost question
    // instead of being refused for its length.
    GetSettingsFile().SetConcatenationEnabled(1);
    GetSettingsFile().SetConcatenationMaxParts(6);
    COutboxRow first;
    ASSERT_EQ(Build({{anna, ben}, {}}, u"Old text {~}", &first), BuildOutcome::Queued);
    ASSERT_GE(first.recordPosition, 0);
    const auto before = FolderContents(Folder());
    ASSERT_EQ(before.size(), 3u);  // recipients, contacts and groups, the text

    struct Case {
        const char* name;
        std::u16string text;
        bool declineBeforeQueue;
        BuildOutcome outcome;
    };
    const Case cases[] = {
        {"declined before queue", u"New text {y}", true, BuildOutcome::Declined},
        {"cost declined", std::u16string(170, u'b'), false, BuildOutcome::CostDeclined},
    };
    for (const Case& c : cases) {
        // Set anew on each pass, since the first case does not use its answer.
        boxes.answers = {BoxAnswer::No};
        // The Build helper cannot set a before-queue call, so the builder is made here.
        CMessageBuilder builder(outbox, stores.Stores(), data);
        bool asked = false;
        builder.SetBeforeQueue([&](COutboxRow&, int members) {
            asked = true;
            // Cara is also in the team, so the count passed in is of different contacts.
            EXPECT_EQ(members, 3);
            return !c.declineBeforeQueue;
        });
        OutgoingMessage message;
        message.body = c.text;
        // The id and the record position together point the build at the row already stored.
        message.messageId = static_cast<std::uint32_t>(first.messageId);
        message.recordPosition = first.recordPosition;
        COutboxRow row;
        EXPECT_EQ(builder.Queue({{cara}, {team}}, message, &row), c.outcome) << c.name;
        // In the cost case the call must not have been made: the cost question comes before it and
        // has already stopped the build.
        EXPECT_EQ(asked, c.declineBeforeQueue) << c.name;
        EXPECT_EQ(FolderContents(Folder()), before) << c.name;
    }
    EXPECT_EQ(Recipients(first.messageId).size(), 2u);
    EXPECT_EQ(QueuedRow(first.messageId).messageText, "Old text {~}");
}

TEST_F(MessageBuilderTest, ASideFileThatCannotBeWrittenQueuesNothing) {
    for (const std::string suffix : {".rlst", "_fs2.mlst", ".wc"}) {
        boxes.shown.clear();
        // The hook refers to the loop's `suffix`, so it is set again on each pass. The other two
        // files may be written, which shows that they are removed when the third fails.
        hook = [&](const std::string& name) {
            return name.size() < suffix.size() || !name.ends_with(suffix);
        };
        COutboxRow row;
        // The braces matter: they bring the text's own side file into the build, so the .wc pass
        // has a write to stop.
        EXPECT_EQ(Build({{anna}, {team}}, u"Braces {}", &row), BuildOutcome::SideFileFailed) << suffix;
        EXPECT_EQ(outbox.GetQueue().GetCount(), 0) << suffix;
        EXPECT_EQ(outbox.IsSendPending(), 0) << suffix;
        ASSERT_EQ(boxes.shown.size(), 1u) << suffix;
        EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);
    }
    // Nothing of the refused builds stays behind.
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

TEST_F(MessageBuilderTest, RefusalsExplainThemselves) {
    COutboxRow row;
    // Nothing is left of this text once it is trimmed, so it counts as empty.
    EXPECT_EQ(Build({{anna}, {}}, u" \r\n ", &row), BuildOutcome::EmptyBody);
    EXPECT_EQ(Build({}, u"Hi", &row), BuildOutcome::NoRecipients);
    // A single Unicode message holds 70 characters, so 71 is the first length refused. The plain
    // text below is one over its own limit of 160.
    EXPECT_EQ(Build({{anna}, {}}, std::u16string(71, u'\u0434'), &row), BuildOutcome::UnicodeTooLong);
    boxes.answers = {BoxAnswer::No};
    EXPECT_EQ(Build({{anna}, {}}, std::u16string(161, u'a'), &row), BuildOutcome::TooLong);
    // No contact has this id. The message gives it in decimal, and 0x1000 is 4096.
    EXPECT_EQ(Build({{0x1000u}, {}}, u"Hi", &row), BuildOutcome::ExpansionFailed);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    // Five refusals and one box for each, so the indexes below follow the order of the builds.
    ASSERT_EQ(boxes.shown.size(), 5u);
    EXPECT_EQ(boxes.shown[0].first, "Please type the message you wish to send.");
    EXPECT_EQ(boxes.shown[1].first, "Please specify who you want to send this message to.");
    EXPECT_EQ(
        boxes.shown[4].first,
        "An error occurred trying to access the following contact ID 4096. Unable to send this message.");
}

// A member whose contact is gone (a delete stopped before the member files were
// pruned) is no recipient and stops no send.
TEST_F(MessageBuilderTest, AGroupMemberWhoseContactIsGoneIsSkipped) {
    // The middle id belongs to no contact. Named directly, such an id would stop the send with
    // ExpansionFailed, but as a member of a group it is passed over.
    const std::uint32_t stale = stores.AddGroup("Stale", {anna, 0x7ff00001u, cara});
    ASSERT_NE(stale, 0u);
    COutboxRow row;
    ASSERT_EQ(Build({{}, {stale}}, u"Hello", &row), BuildOutcome::Queued);
    EXPECT_EQ(row.recipientCount, 2);
    EXPECT_TRUE(boxes.shown.empty());
    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_TRUE(Has(sends[0].body, "msisdn=447700900001,447700900003")) << sends[0].body;
}

TEST_F(MessageBuilderTest, LongMessageToSeveralContactsAsksAboutTheCost) {
    GetSettingsFile().SetConcatenationEnabled(1);
    GetSettingsFile().SetConcatenationMaxParts(6);
    // The No is for the cost question, which must end the build before anything is queued.
    boxes.answers = {BoxAnswer::No};
    COutboxRow row;
    // 150 letters and 6 braces: 162 units, so 2 parts although 156 characters.
    EXPECT_EQ(Build({{}, {team}}, std::u16string(150, u'a') + u"{{{}}}", &row), BuildOutcome::CostDeclined);
    // The cost is parts times contacts: 2 parts for 3 contacts is 6 messages.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(
        boxes.asked[0],
        "This is a long messages consisting of 2 parts, being sent to 3 unique contacts. This message will "
        "cost the same as 6 messages.\n\nContinue?");
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
}

// A build shows its progress over the contacts it expands, then over the recipient
// records it writes; a refusal closes the display before it says why.
TEST_F(MessageBuilderTest, TheBuildShowsItsProgressAndClosesItBeforeABox) {
    RecordingProgress progress;
    BoxesOverProgress overProgress(progress);
    // The display and the boxes are reached through these two setters, so every build below
    // reports to the objects of this test.
    SetProgressDisplay(&progress);
    SetMessageBoxes(&overProgress);
    COutboxRow row;
    // The third value is the range of the expansion: one contact and three group members make 4
    // steps, duplicates included. The writing then takes 3 steps, one for each different contact.
    ASSERT_EQ(Build(ComposeRecipients{{anna}, {team}, 4}, u"Hello team", &row), BuildOutcome::Queued);
    EXPECT_EQ(progress.log, (std::vector<std::string>{"show Building message and unique Contact list... 4",
                                                      "step 1", "step 2", "step 3", "step 4", "close",
                                                      "show Writing message to disk... 3", "step 1", "step 2",
                                                      "step 3", "close"}));
    EXPECT_FALSE(progress.IsShown());

    // Without a range no display comes up for the expansion.
    progress.log.clear();
    // With the range left out, the expansion shows nothing and the writing still reports its
    // single record.
    ASSERT_EQ(Build(ComposeRecipients{{ben}, {}}, u"Hi Ben", &row), BuildOutcome::Queued);
    EXPECT_EQ(progress.log,
              (std::vector<std::string>{"show Writing message to disk... 1", "step 1", "close"}));

    // A contact that cannot be read, and the cost question after the expansion.
    GetSettingsFile().SetConcatenationEnabled(1);
    GetSettingsFile().SetConcatenationMaxParts(6);
    EXPECT_EQ(Build(ComposeRecipients{{0x1000u}, {}, 1}, u"Hi", &row), BuildOutcome::ExpansionFailed);
    // The answer goes to the boxes now installed. Those of the fixture are not asked in this test.
    overProgress.answers = {BoxAnswer::No};
    // 300 letters fit two parts of 153, and with three contacts the cost question comes up once
    // the expansion is done.
    EXPECT_EQ(Build(ComposeRecipients{{anna}, {team}, 4}, std::u16string(300, u'a'), &row),
              BuildOutcome::CostDeclined);
    EXPECT_EQ(overProgress.shown.size(), 1u);
    EXPECT_EQ(overProgress.asked.size(), 1u);
    // The failure box and the cost question both came after a display had been up, so a count of 0
    // shows that it was closed first.
    EXPECT_EQ(overProgress.underProgress, 0);
    EXPECT_FALSE(progress.IsShown());
    // Both objects set above are locals of this test, so the fixture's boxes come back and the
    // display is unset before they go.
    SetMessageBoxes(&boxes);
    SetProgressDisplay(nullptr);
}

// The unique list over many ids (its table grows several times), each id seen twice,
// the id 0 among them: one entry per id in first-seen order, the first number kept.
TEST(UniqueRecipientsTest, EachIdOnceInTheOrderFirstSeen) {
    // With the 0 this makes 300 different ids, the others being multiples of 7919 and so spread
    // far apart.
    std::vector<std::uint32_t> ids{0};
    for (std::uint32_t i = 1; i < 300; ++i) ids.push_back(i * 7919u);
    CUniqueRecipients unique;
    // Add returns true for an id it has not seen and false for a known one. The second loop runs
    // after all ids are in, so it also shows that none was lost while the table grew.
    for (const std::uint32_t id : ids) EXPECT_TRUE(unique.Add(id, "first" + std::to_string(id)));
    for (const std::uint32_t id : ids) EXPECT_FALSE(unique.Add(id, "second"));
    ASSERT_EQ(unique.Count(), ids.size());
    ASSERT_EQ(unique.Entries().size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(unique.Entries()[i].first, ids[i]);
        EXPECT_EQ(unique.Entries()[i].second, "first" + std::to_string(ids[i]));
    }

    // With a visitor the entries go to it, once each, and the list only counts.
    unique.Clear();
    std::vector<std::uint32_t> visited;
    // The id 0 was also in the list before Clear, so seeing it visited again shows that the
    // earlier ids were forgotten.
    unique.SetVisitor([&](std::uint32_t id, CContactEntry&) { visited.push_back(id); });
    unique.Reserve(4);
    CContactEntry entry;
    // Five calls with three different ids: the second 5 and the second 0 are known by then and do
    // not reach the visitor.
    for (const std::uint32_t id : {5u, 0u, 5u, 9u, 0u}) unique.Add(id, entry);
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{5, 0, 9}));
    EXPECT_EQ(unique.Count(), 3u);
    EXPECT_TRUE(unique.Entries().empty());
}

}  // namespace
}  // namespace missivant
