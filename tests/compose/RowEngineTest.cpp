// The row road: rows personalised and judged one by one, the filters, the side files
// kept under temporary names until the row is queued, the batch file per row, and a
// personalised message queued in a real COutboxManager and sent to the simulator.
#include <gtest/gtest.h>

#include <filesystem>

#include "ComposeProfile.h"
#include "compose/RowEngine.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/BatchFile.h"
#include "storage/ContactEntry.h"
#include "storage/RecipientFile.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

constexpr char kSendBatch[] = "/eapi/submission/send_batch/1/1.0";

// Three contacts in one group, of whom Ben has no first name. A body with {First Name} therefore
// gives one row with a missing field and two that can be filled, and many of the counts below rest
// on this.
class RowEngineTest : public test::ComposeProfileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComposeProfileTest::SetUp());
        anna = Add("Anna", "447700900001");
        ben = Add("", "447700900002");  // no first name
        cara = Add("Cara", "447700900003");
        team = stores.AddGroup("Team", {anna, ben, cara});
        ASSERT_NE(team, 0u);
    }

    // Returns a value, so the check has to be EXPECT: the fatal ASSERT macros work only in
    // functions returning void.
    std::uint32_t Add(const std::string& first, const std::string& number) {
        CContactEntry entry;
        entry.SetFirstName(first);
        entry.SetSurname("Smith");
        entry.SetMobileNumber(number);
        entry.SetInternational(true);
        const std::uint32_t id = stores.AddContact(entry);
        EXPECT_NE(id, 0u);
        return id;
    }

    // The engine lives in the fixture, and a second call destroys the one before it. A reference
    // from an earlier call must not be used after that.
    CRowEngine& Engine(RowPolicy policy = RowPolicy::Extended()) {
        engine = std::make_unique<CRowEngine>(outbox, &sent, stores.Stores(), data, std::move(policy));
        return *engine;
    }
    // The extended window's policy whose queueing step writes the row when `accept`.
    static RowPolicy Queueing(const bool& accept) {
        RowPolicy policy = RowPolicy::Extended();
        // The flag is captured by reference, so a test can change the outcome after the policy has
        // been handed over. The bool must be alive whenever a send runs. The step itself writes no
        // row; it only reports whether one was accepted.
        policy.queue = [&accept](COutboxRow&, bool) { return accept; };
        return policy;
    }

    // With no groups given the state has no recipients at all, although the group text is still
    // filled in; the refusal tests use this.
    RowComposeState State(const std::u16string& body, std::vector<std::uint32_t> groups = {}) {
        RowComposeState state;
        state.body = body;
        state.recipients.groupIds = std::move(groups);
        state.recipientsText = "";
        state.groupsText = "Team; ";
        return state;
    }

    std::string Folder() const { return GetMessagesFolder(data); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            names.push_back(e.path().filename());
        // A directory is walked in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads the batch file of a message as pairs of number and text in UTF-8. A file that cannot
    // be opened gives an empty list, so a missing file shows up as a failed comparison.
    std::vector<std::pair<std::string, std::string>> BatchEntries(std::uint32_t id) const {
        std::vector<std::pair<std::string, std::string>> out;
        CBatchFile file;
        if (!file.OpenExisting(Folder(), MakeBatchFileName(MakeMessageBaseName(id)), true)) return out;
        CBatchEntryW entry;
        for (bool ok = file.ReadFirstEntryW(entry); ok; ok = file.ReadNextEntryW(entry))
            out.emplace_back(Utf8FromUtf16(entry.number), Utf8FromUtf16(entry.text));
        return out;
    }
    std::vector<std::string> RecipientNumbers(std::uint32_t id) const {
        std::vector<std::string> out;
        for (const CRecipientRecord& record : RecipientRecords(id)) out.push_back(record.number);
        return out;
    }

    std::unique_ptr<CRowEngine> engine;
    std::uint32_t anna = 0, ben = 0, cara = 0, team = 0;
};

// Keeps the order of the rows, which in these tests is Anna, Ben, Cara, so expected states can be
// written as a plain list.
std::vector<RowState> States(const CRowEngine& e) {
    std::vector<RowState> out;
    for (const ComposeRow& r : e.Rows()) out.push_back(r.state);
    return out;
}

// The body is the same for all rows, but the length depends on each contact's field. Only Cara's
// name changes from case to case, which moves her row across the limit while Anna's still fits.
TEST_F(RowEngineTest, EachRowIsJudgedOnItsOwnText) {
    struct Case {
        const char* name;
        std::string caraName;  // Cara's first name for this case
        std::u16string body;
        std::vector<RowState> states;  // Anna, Ben, Cara
        bool unicode;
    };
    const std::u16string pad(150, u'x');
    // In the escape case Anna's row has 154 + 1 + 4 = 159 units and Cara's 154 + 1 + 6 = 161. In
    // the Unicode cases Cara's name has 6 characters, giving 66 of 70, and then 11, giving 71.
    const std::vector<Case> cases{
        {"fits",
         "Cara",
         u"Hi {First Name}",
         {RowState::Valid, RowState::MissingField, RowState::Valid},
         false},
        // 150 + 3 + 4 ("Anna") = 157 fits; "Caroline" makes 161.
        {"too long",
         "Caroline",
         pad + u"Hi {First Name}",
         {RowState::Valid, RowState::MissingField, RowState::TooLong},
         false},
        // Escapes in a contact field count twice: "Ca{}" is 4 characters, 6 units.
        {"escapes in a field",
         "Ca{}",
         std::u16string(154, u'x') + u" {First Name}",
         {RowState::Valid, RowState::MissingField, RowState::TooLong},
         false},
        // A field that needs Unicode makes the batch Unicode; every row against 70.
        {"Unicode field",
         "\xC5\x81ukasz",
         std::u16string(60, u'x') + u"{First Name}",
         {RowState::Valid, RowState::MissingField, RowState::Valid},
         true},
        {"Unicode over 70",
         "\xC5\x81ukasz12345",
         std::u16string(60, u'x') + u"{First Name}",
         {RowState::Valid, RowState::MissingField, RowState::TooLong},
         true},
    };
    for (const Case& c : cases) {
        // Changed in the store before the build, since the rows take the name from there.
        ASSERT_TRUE(stores.SetFirstName(cara, c.caraName));
        CRowEngine& e = Engine();
        ASSERT_EQ(e.BuildRows(State(c.body, {team})), RowBuildOutcome::Built) << c.name;
        EXPECT_EQ(States(e), c.states) << c.name;
        EXPECT_EQ(e.Counts().unicode, c.unicode) << c.name;
        EXPECT_EQ(e.Counts().limit, c.unicode ? 70 : 160) << c.name;
        EXPECT_EQ(e.Counts().unique, 3) << c.name;
        // One Unicode field is enough to mark the whole message, as all rows go out in the same
        // batch.
        EXPECT_EQ(e.Row().unicodeFlag, c.unicode ? 1 : 0) << c.name;
        EXPECT_EQ(e.Row().batchFlag, 1) << c.name;
        // The row counts the valid recipients, not the three unique contacts.
        EXPECT_EQ(e.Row().recipientCount, e.Counts().valid) << c.name;
        // An over-long row is listed cut to the limit, less its escapes.
        for (const ComposeRow& r : e.Rows()) {
            if (r.state != RowState::TooLong) continue;
            // The length counts units and the text counts characters, so their difference is the
            // number of escapes. For "Ca{}" that is 161 - 159 = 2 and 158 characters are shown;
            // for "Caroline" there are none and 160 are shown. Unicode text has no escapes, so the
            // cut is at 70.
            EXPECT_EQ(static_cast<int>(r.Shown().size()),
                      e.Counts().limit - (c.unicode ? 0 : r.length - static_cast<int>(r.text.size())))
                << c.name;
        }
        // Removes the files staged by this build; the check after the loop relies on it.
        e.Discard();
    }
    EXPECT_TRUE(Files().empty());  // every build was discarded
}

// Follows one engine through the filters. Every change to the filters is followed by a new build
// before the next send, so that the rows listed belong to the state that is sent.
TEST_F(RowEngineTest, FiltersStatusAndSendChecks) {
    CRowEngine& e = Engine();
    RowComposeState state = State(u"Hi {First Name}", {team});
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    EXPECT_EQ(e.Counts().missing, 1);
    EXPECT_EQ(RowCountsLine(e.Counts()), "3 Rows Displayed. (Total=3, valid=2, invalid=1)");
    EXPECT_EQ(e.AvailableLine(), "Available characters (based on longest row): 150");  // "[???]": two escapes
    const RowStatus status = e.Status(false);
    EXPECT_EQ(status.kind, RowStatus::Kind::Problem);
    const RowStatusText text = MakeRowStatusText(status);
    EXPECT_EQ(text.lines[0], "This message has one or more blank personalized fields.");
    EXPECT_EQ(text.link, "Or click here to automatically exclude this Contact from this message");
    EXPECT_TRUE(ShowRowFilters(e.Counts(), false));
    // Send with an invalid row listed is refused.
    EXPECT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::InvalidRows);

    // Now the list holds the faulty row alone, and sending from this view is refused with an
    // explanation.
    state.onlyInvalid = true;
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    ASSERT_EQ(e.Rows().size(), 1u);
    EXPECT_EQ(e.Rows()[0].contactId, ben);
    EXPECT_EQ(Utf8FromUtf16(e.Rows()[0].Shown()), "Hi [???]");
    EXPECT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::ViewingInvalid);
    EXPECT_EQ(
        boxes.shown.back().first,
        "You are currently viewing invalid rows. These rows either require information that is missing "
        "[???], or they exceed the maximum length <-->.\n\nClick the 'Skip invalid rows' option, then try "
        "again.");

    state.onlyInvalid = false;
    state.skipInvalid = true;
    // Skipping leaves Anna and Cara, and the status turns from a problem to ready.
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    ASSERT_EQ(e.Rows().size(), 2u);
    EXPECT_EQ(e.Status(true).kind, RowStatus::Kind::Valid);
    EXPECT_EQ(MakeRowStatusText(e.Status(true)).lines[0], "2 messages ready for sending.");
    // The two refused sends above put nothing into the queue.
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);

    // Even with the invalid rows skipped the user must confirm that one contact is left out; No
    // leaves the message unsent.
    boxes.answers = {BoxAnswer::No};
    EXPECT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::Declined);
    EXPECT_EQ(boxes.asked.back(),
              "This message is about to be sent to 2 of 3 Contacts.\n\n1 Contacts will be skipped because of "
              "missing "
              "information [???] or because the maximum message length was exceeded [<--->].\n\nContinue?");
    // Nothing of the refused send is in place.
    for (const std::string& name : Files()) EXPECT_TRUE(IsTemporaryName(name)) << name;

    // Every row of a build that found only invalid rows: nothing to send.
    RowCounts none;
    none.unique = 2;
    none.invalid = 2;
    none.missing = 2;
    EXPECT_EQ(MakeRowStatusText(DecideRowStatus(none, true)).lines[0],
              "Nothing to send. Please change options or reselect Contacts, then try again.");
}

// One engine built again and again (Refresh, the filters) reuses the rows of its last
// build: each build must list what a fresh engine lists, whatever came before.
TEST_F(RowEngineTest, ARebuildListsWhatAFreshEngineLists) {
    struct Step {
        std::u16string body;
        bool onlyInvalid;
        bool skipInvalid;
    };
    const std::u16string pad(150, u'x');
    // Long and short texts, three rows and fewer, follow each other so that anything left from an
    // earlier build would show. The first step gives Anna 150 + 1 + 4 + 1 + 5 = 161 units, one
    // over the limit. No contact has a title, so the third step lists all three.
    const std::vector<Step> steps{
        {pad + u" {First Name} {Surname}", false, false},  // long texts, every row
        {u"Hi {First Name}", false, true},                 // short texts, fewer rows
        {u"{Title}", true, false},                         // only invalid rows
        {u"Hi {Display Name}, \u00e9{Mobile No}", false, false},
        {pad + u"{First Name}", false, false},  // too long again: cut texts
    };
    std::vector<ComposeRow> expected;
    // Lives outside the loop, because the test is about what it carries from one step to the next.
    CRowEngine reused(outbox, &sent, stores.Stores(), data, RowPolicy::Extended());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        RowComposeState state = State(steps[i].body, {team});
        state.onlyInvalid = steps[i].onlyInvalid;
        state.skipInvalid = steps[i].skipInvalid;
        {
            CRowEngine fresh(outbox, &sent, stores.Stores(), data, RowPolicy::Extended());
            ASSERT_EQ(fresh.BuildRows(state), RowBuildOutcome::Built) << i;
            // Copied before Discard and before the engine goes out of scope, since Rows() refers
            // to the engine's own list.
            expected = fresh.Rows();
            fresh.Discard();
        }
        ASSERT_EQ(reused.BuildRows(state), RowBuildOutcome::Built) << i;
        // Fatal, because the loop below indexes both lists with the same number.
        ASSERT_EQ(reused.Rows().size(), expected.size()) << i;
        for (std::size_t r = 0; r < expected.size(); ++r) {
            const ComposeRow& got = reused.Rows()[r];
            EXPECT_EQ(got.contactId, expected[r].contactId) << i << "/" << r;
            EXPECT_EQ(got.name, expected[r].name) << i << "/" << r;
            EXPECT_EQ(got.number, expected[r].number) << i << "/" << r;
            EXPECT_EQ(got.text, expected[r].text) << i << "/" << r;
            EXPECT_EQ(got.Shown(), expected[r].Shown()) << i << "/" << r;
            EXPECT_EQ(got.state, expected[r].state) << i << "/" << r;
            EXPECT_EQ(got.length, expected[r].length) << i << "/" << r;
        }
    }
    // A build refused before its rows were judged lists nothing.
    EXPECT_EQ(reused.BuildRows(State(u"Hi {First Name}")), RowBuildOutcome::NoRecipients);
    // The rows of the last successful step must not stay visible after a refusal.
    EXPECT_TRUE(reused.Rows().empty());
    reused.Discard();
}

// The refusals come in a fixed order: a blank body, then missing recipients, then the number of
// unique contacts once the group has been expanded, then the question about extended characters.
TEST_F(RowEngineTest, RefusalsBeforeAndAfterExpansion) {
    CRowEngine& e = Engine();
    EXPECT_EQ(e.BuildRows(State(u"  ", {team})), RowBuildOutcome::EmptyBody);
    EXPECT_EQ(e.BuildRows(State(u"Hi {First Name}")), RowBuildOutcome::NoRecipients);
    // Still 0 after two refusals, so a message id is not spent on a text that cannot be sent.
    EXPECT_EQ(e.MessageId(), 0u);  // no id taken for a refused text
    e.SetContactLimit(2);
    EXPECT_EQ(e.BuildRows(State(u"Hi {First Name}", {team})), RowBuildOutcome::TooManyContacts);
    EXPECT_EQ(
        boxes.shown.back().first,
        "Missivant cannot send to more than 2 unique Contacts in a single personalized message.\n\nYou "
        "currently have 3 Contacts selected for this message.\n\nPlease reduce the number of Contacts, then "
        "try to send again.");
    // The limit is inclusive: three contacts pass with a limit of 3 and were refused with 2.
    e.SetContactLimit(3);
    EXPECT_EQ(e.BuildRows(State(u"Hi {First Name}", {team})), RowBuildOutcome::Built);

    // The extended-character question keeps its check box whatever the answer.
    boxes.promptAnswers = {PromptResult{BoxAnswer::Cancel, true}};
    EXPECT_EQ(e.BuildRows(State(u"Hi {First Name} ~", {team})), RowBuildOutcome::ExtendedDeclined);
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kDontWarnOnXGSM), 1);
    ASSERT_EQ(boxes.prompted.size(), 1u);
    EXPECT_EQ(e.BuildRows(State(u"Hi {First Name} ~", {team})), RowBuildOutcome::Built);
    EXPECT_EQ(boxes.prompted.size(), 1u);  // not asked again
}

// Files carry temporary names until the queueing step reports success, and only then get their
// final ones. A failed or cancelled send therefore cannot disturb a message that is already
// queued.
TEST_F(RowEngineTest, SideFilesStayStagedUntilTheRowIsWritten) {
    bool accept = false;
    const RowPolicy policy = Queueing(accept);
    // The policy is copied into the engine, so the same one can be given to the second window
    // later; both copies read the same accept flag.
    CRowEngine& e = Engine(policy);
    RowComposeState state = State(u"Hi {First Name}", {team});
    state.skipInvalid = true;
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    // Kept as a value, because the engine it comes from is replaced further down.
    const std::uint32_t id = e.MessageId();
    const std::string base = MakeMessageBaseName(id);
    for (const std::string& name : Files()) EXPECT_TRUE(IsTemporaryName(name)) << name;
    EXPECT_EQ(Files().size(), 3u);  // .wc, _fs2.mlst, .rlst

    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    // The batch file has been written by now, but it stays staged like the other three, and the
    // same engine can try again.
    EXPECT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::QueueFailed);
    for (const std::string& name : Files()) EXPECT_TRUE(IsTemporaryName(name)) << name;
    EXPECT_EQ(Files().size(), 4u);  // and the .btwc

    // Reaches the engine through the captured reference without a new build.
    accept = true;
    ASSERT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::Queued);
    // The four staged files now carry their final names and no temporary one is left behind.
    EXPECT_EQ(Files(),
              (std::vector<std::string>{base + ".btwc", base + ".rlst", base + ".wc", base + "_fs2.mlst"}));
    // Ben was skipped, so he is missing from the recipient file as well as from the batch file;
    // the two lists must agree.
    EXPECT_EQ(RecipientNumbers(id), (std::vector<std::string>{"447700900001", "447700900003"}));
    EXPECT_EQ(BatchEntries(id), (std::vector<std::pair<std::string, std::string>>{
                                    {"447700900001", "Hi Anna"}, {"447700900003", "Hi Cara"}}));

    // A second window on the same message that is cancelled leaves these files alone.
    state.row.messageId = static_cast<std::int32_t>(id);
    // This destroys the first engine, so e must not be used from here on. Its files stay, because
    // they belong to the queued message.
    CRowEngine& again = Engine(policy);
    state.body = u"Bye {First Name}";
    ASSERT_EQ(again.BuildRows(state), RowBuildOutcome::Built);
    // The id came with the row and was not taken by this engine, so its Discard may remove only
    // its own staged files.
    EXPECT_FALSE(again.TookMessageId());
    again.Discard();
    EXPECT_EQ(Files().size(), 4u);
    EXPECT_EQ(BatchEntries(id).size(), 2u);
}

// A failed send leaves a staged batch file with the entries for Anna and Cara. The next build has
// one recipient, and nothing of the longer file may survive into the message that is finally
// queued.
TEST_F(RowEngineTest, ARebuiltMessageSendsOnlyTheRowsOfItsLastBuild) {
    bool accept = false;
    CRowEngine& e = Engine(Queueing(accept));
    RowComposeState state = State(u"Hi {First Name}", {team});
    state.skipInvalid = true;
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    ASSERT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::QueueFailed);  // two entries staged

    // Fewer recipients: the staged batch file is written over and cut to its new length.
    state.recipients.groupIds.clear();
    // Cara is now named directly instead of through the group, which leaves one row.
    state.recipients.toContactIds = {cara};
    state.body = u"Bye {First Name}";
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    accept = true;
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    ASSERT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::Queued);
    EXPECT_EQ(RecipientNumbers(e.MessageId()), std::vector<std::string>{"447700900003"});
    // One entry with the new text. Without the cut, the second entry of the earlier build would
    // still follow it.
    EXPECT_EQ(BatchEntries(e.MessageId()),
              (std::vector<std::pair<std::string, std::string>>{{"447700900003", "Bye Cara"}}));
}

// Uses the unchanged extended policy, so the row goes into the real outbox and the send thread
// delivers it from there.
TEST_F(RowEngineTest, PersonalisedMessageReachesTheServiceOneLinePerValidRow) {
    CRowEngine& e = Engine();
    RowComposeState state = State(u"Hello {First Name}, see you", {team});
    state.skipInvalid = true;
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::Queued);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);
    EXPECT_EQ(outbox.IsSendPending(), 1);
    const COutboxRow queued = QueuedRow(static_cast<std::int32_t>(e.MessageId()));
    EXPECT_EQ(queued.batchFlag, 1);
    // Two and not three: the skipped contact is not counted in the queued row.
    EXPECT_EQ(queued.recipientCount, 2);

    RunSend();
    const auto sends = sim->RequestsTo(kSendBatch);
    ASSERT_EQ(sends.size(), 1u);
    const std::string& body = sends[0].body;
    // Blanks arrive as %20 and the comma of the text as %2c, so the one plain comma here is the
    // separator between number and text.
    EXPECT_NE(body.find("\"447700900001\",\"Hello%20Anna%2c%20see%20you\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"447700900003\",\"Hello%20Cara%2c%20see%20you\""), std::string::npos) << body;
    // Ben's number must not appear anywhere in the request, not even with an empty text.
    EXPECT_EQ(body.find("447700900002"), std::string::npos) << body;
    ASSERT_EQ(sim->Account().Batches().size(), 1u);
    EXPECT_EQ(sim->Account().Batches()[0].recipients.size(), 2u);
    // The simulator's batch carries the text of its first row.
    EXPECT_EQ(sim->Account().Batches()[0].text, "Hello Anna, see you");
}

// Building rows for a draft must leave it a draft. Only the accepted send turns it into a queued
// message, under the same id.
TEST_F(RowEngineTest, ADraftBecomesAnOutboxRowOnlyOnceItIsRewritten) {
    COutboxRow draft;
    // A real id from the outbox, as a stored draft would have; the base name below is made from
    // it.
    draft.messageId = static_cast<std::int32_t>(outbox.GetNextMessageId());
    draft.messageText = "Hi {First Name}";
    draft.fileBaseName = MakeMessageBaseName(static_cast<std::uint32_t>(draft.messageId));
    draft.draftFlag = 1;
    ASSERT_TRUE(outbox.AddRow(draft));
    // Taken after the draft was added, so the later count of one less means that this draft is
    // gone.
    const int drafts = outbox.GetDraftsCount();
    ASSERT_EQ(outbox.GetQueue().GetCount(), 0);

    CRowEngine& e = Engine();
    RowComposeState state = State(u"Hi {First Name}", {team});
    // Mode and row together tell the engine to rewrite an existing row instead of starting a
    // message of its own.
    state.mode = kComposeEditDraft;
    state.row = draft;
    state.skipInvalid = true;
    ASSERT_EQ(e.BuildRows(state), RowBuildOutcome::Built);
    EXPECT_FALSE(e.TookMessageId());
    EXPECT_EQ(e.MessageId(), static_cast<std::uint32_t>(draft.messageId));
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(e.SendPreviewedMessage(state), RowSendOutcome::Queued);
    // One draft fewer and one queued row more: the row was moved, not copied.
    EXPECT_EQ(outbox.GetDraftsCount(), drafts - 1);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);
    const COutboxRow queued = QueuedRow(draft.messageId);
    EXPECT_EQ(queued.draftFlag, 0);
    EXPECT_EQ(queued.batchFlag, 1);
    // The draft was stored without a time stamp by this test; the send gives it the pinned clock's
    // time.
    EXPECT_EQ(queued.timeStamp, kNow);
    // The batch file is found under the draft's own id, with Anna and Cara in it.
    EXPECT_EQ(BatchEntries(static_cast<std::uint32_t>(draft.messageId)).size(), 2u);
}

// The model answers by row number from the engine's list, which has all three rows because no
// filter is on.
TEST_F(RowEngineTest, ListModelAnswersByRow) {
    CRowEngine& e = Engine();
    ASSERT_EQ(e.BuildRows(State(u"Hi {First Name}", {team})), RowBuildOutcome::Built);
    CRowListModel model;
    // The model gets a pointer to the engine's rows, so the engine must stay alive while the model
    // is in use.
    model.SetRows(&e.Rows());
    ASSERT_EQ(model.Count(), 3u);
    // Ben's row with the missing name has icon 0, Anna's valid row icon 1.
    EXPECT_EQ(model.Icon(1), 0);
    EXPECT_EQ(model.Icon(0), 1);
    EXPECT_EQ(Utf8FromUtf16(model.Text(0, CRowListModel::kContact)), "Anna Smith");
    EXPECT_EQ(Utf8FromUtf16(model.Text(0, CRowListModel::kMobileNo)), "447700900001");
    EXPECT_EQ(Utf8FromUtf16(model.Text(0, CRowListModel::kMessage)), "Hi Anna");
    EXPECT_EQ(model.ContactId(2), cara);
    // A row number past the end, 9 of 3 rows, gives an empty text.
    EXPECT_TRUE(model.Text(9, 0).empty());
}

}  // namespace
}  // namespace missivant
