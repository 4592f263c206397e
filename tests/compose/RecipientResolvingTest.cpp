#include <gtest/gtest.h>

#include <filesystem>

#include "ComposeStores.h"
#include "compose/RecipientResolving.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/MessageRecipientFile.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Comma and semicolon both separate, and blanks around a name are trimmed. An empty entry between
// two separators is kept, so "A;;B" gives three names, but a final separator adds none: "Bob; ;"
// gives "Bob" and one empty name, not two. A text that is blank or starts with a separator gives
// no names at all.
TEST(ParseRecipientsTest, Table) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Smith, +44 7700;", {"Smith", "+44 7700"}},
        {";Smith", {}},
        {"A;;B", {"A", "", "B"}},
        {"  ", {}},
        {"Bob; ;", {"Bob", ""}},
        {" Anna ", {"Anna"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(ParseRecipients(c.text, names), static_cast<int>(c.names.size())) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
    }
}

// The order of the items decides the result, since some matches end the walk and leave later items
// unseen. The fourth argument switches the rules on whole words, and the last is stored in the
// candidates as sourceIndex.
TEST(MatchByNameTest, RulesAndOrder) {
    using Items = std::vector<std::pair<std::uint32_t, std::string>>;
    const Items joFirst = {{1, "Jo Bloggs (447700900001)"}, {2, "Joanne (447700900002)"}};
    const Items joanneFirst = {{2, "Joanne (447700900002)"}, {1, "Jo Bloggs (447700900001)"}};
    // Cleared between calls, so that c[0] and c[1] below belong to the latest call.
    std::vector<RecipientCandidate> c;
    EXPECT_EQ(MatchByName(joFirst, "jo", true, c, -1), 1);  // "Jo " stops the walk
    EXPECT_EQ(c[0].id, 1u);
    c.clear();
    // With Joanne first she is already collected when "Jo " ends the walk, so the same two items
    // give 2 here and 1 above.
    EXPECT_EQ(MatchByName(joanneFirst, "JO", true, c, -1), 2);
    c.clear();
    EXPECT_EQ(MatchByName(joFirst, "jo", false, c, 3), 2);  // folders and sub-groups: no word rule
    EXPECT_EQ(c[1].sourceIndex, 3);
    c.clear();
    EXPECT_EQ(MatchByName({{5, "Team"}, {6, "team"}, {7, "Teams"}}, "TEAM", true, c, -1), 1);  // exact stops
    c.clear();
    EXPECT_EQ(MatchByName(joFirst, "", true, c, -1), 2);  // an empty entry matches everything
    c.clear();
    // Capital and small e acute differ in their second UTF-8 byte, 0x89 against 0xA9, so folding
    // ASCII letters alone would not match them.
    EXPECT_EQ(MatchByName({{8, "\xc3\x89lise"}}, "\xc3\xa9l", true, c, -1),
              1);  // case-insensitive beyond ASCII
}

// Stands in for the user who picks a contact or group. It records what it was asked and gives back
// the preset answer, which is not used up by a call.
class ScriptedChooser : public IRecipientChooser {
public:
    std::vector<std::pair<std::string, std::size_t>> asked;  // typed name, candidate count
    // Unset by default, which acts as a user who picks nothing and leaves the name unresolved.
    std::optional<RecipientCandidate> answer;
    std::optional<RecipientCandidate> Choose(const std::string& typed,
                                             const std::vector<RecipientCandidate>& c, bool) override {
        asked.emplace_back(typed, c.size());
        return answer;
    }
};

// Country code 44 and the two "Anna..." contacts matter to the tests: "Ann" is the start of both
// names, while the full names tell them apart.
class ResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetCountryCode("44");
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs on stores that did not open.
        ASSERT_TRUE(stores.Open(dir.path().string()));
        anna = stores.AddContact("Anna Smith", "447700900001");
        annabel = stores.AddContact("Annabel", "447700900002");
        team = stores.AddGroup("Team", {anna, annabel});
        empty = stores.AddGroup("Empty", {});
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it must be withdrawn before
        // the fixture is destroyed.
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }
    // Declared before the stores so that it is destroyed after them; the folder outlives the
    // objects that work in it.
    test::TempDir dir;
    test::ScriptedBoxes boxes;
    test::ComposeStores stores;
    ScriptedChooser chooser;
    std::uint32_t anna = 0, annabel = 0, team = 0, empty = 0;
};

TEST_F(ResolveTest, ToLineResolvesNamesAndAsksOnlyWhenAmbiguous) {
    // Case is ignored in the typed names, and the resolved text shows the stored spelling with the
    // number.
    ResolvedLine r = ResolveToLine(stores.Stores(), "anna smith, annabel", chooser);
    EXPECT_TRUE(r.allResolved);
    EXPECT_EQ(r.ids, (std::vector<std::uint32_t>{anna, annabel}));
    EXPECT_EQ(r.text, "Anna Smith (447700900001); Annabel (447700900002); ");
    EXPECT_TRUE(chooser.asked.empty());

    r = ResolveToLine(stores.Stores(), "Ann; Zed", chooser);  // Ann: two candidates; Zed: none
    EXPECT_FALSE(r.allResolved);
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[0].second, 2u);
    EXPECT_EQ(chooser.asked[1].second, 0u);
    // Names without a result stay in the line as typed, so the user can correct them.
    EXPECT_EQ(r.text, "Ann; Zed; ");
    EXPECT_EQ(r.resolvedCount, 0);
}

// The first call adds a contact for the number and shows it without the plus sign. The second call
// types the shown form and must find that contact without asking.
TEST_F(ResolveTest, ATypedNumberBecomesAContactAndIsFoundAgain) {
    ResolvedLine r = ResolveToLine(stores.Stores(), "+447700900099", chooser);
    ASSERT_TRUE(r.allResolved);
    ASSERT_EQ(r.ids.size(), 1u);
    EXPECT_TRUE(stores.Stores().Contacts().HasContact(r.ids[0]));
    EXPECT_EQ(r.text, "447700900099; ");
    r = ResolveToLine(stores.Stores(), "447700900099", chooser);
    EXPECT_TRUE(r.allResolved);
    EXPECT_TRUE(chooser.asked.empty());
}

// A digit string of 2, 3 or 16 digits is treated as a name that matches nothing. The contact count
// taken at the start proves that nothing was added on the way.
TEST_F(ResolveTest, DigitsTooFewOrTooManyForAMobileNumberMakeNoContact) {
    const int before = stores.Stores().Contacts().GetIndex().GetCount();
    for (const char* typed : {"12", "012", "1234567890123456"}) {
        SCOPED_TRACE(typed);
        // The chooser is shared by the three passes, so its record must start empty for the size
        // check of 1 to hold.
        chooser.asked.clear();
        ResolvedLine r = ResolveToLine(stores.Stores(), typed, chooser);
        EXPECT_FALSE(r.allResolved);
        EXPECT_TRUE(r.ids.empty());
        EXPECT_EQ(r.text, std::string(typed) + "; ");
        ASSERT_EQ(chooser.asked.size(), 1u);  // the user is asked, with no suggestion
        EXPECT_EQ(chooser.asked[0].second, 0u);
    }
    EXPECT_EQ(stores.Stores().Contacts().GetIndex().GetCount(), before);
}

TEST_F(ResolveTest, ANumberDifferingFromTheStoredOneReplacesItOnlyWhenAgreed) {
    // Same last nine digits as Anna's number, another country: a typed number with
    // no name match.
    boxes.answers = {BoxAnswer::No};
    ResolvedLine r = ResolveToLine(stores.Stores(), "337700900001", chooser);
    // The contact is resolved to Anna even when the user refuses the new number; the answer
    // decides only whether her stored number changes.
    ASSERT_EQ(r.ids, std::vector<std::uint32_t>{anna});
    ASSERT_EQ(boxes.asked.size(), 1u);
    CContactEntry entry;
    ASSERT_TRUE(stores.Stores().Contacts().FindContactByID(anna, entry, false));
    EXPECT_EQ(entry.GetMobileNumber(), "447700900001");

    boxes.answers = {BoxAnswer::Yes};
    r = ResolveToLine(stores.Stores(), "337700900001", chooser);
    ASSERT_TRUE(stores.Stores().Contacts().FindContactByID(anna, entry, false));
    EXPECT_EQ(entry.GetMobileNumber(), "337700900001");
    EXPECT_EQ(entry.DisplayName(), "Anna Smith");  // a real name stays
}

TEST_F(ResolveTest, GroupLineCountsMembersAndWarnsOfEmptyGroups) {
    ResolvedLine r = ResolveGroupLine(stores.Stores(), "team; empty", chooser, true);
    EXPECT_TRUE(r.allResolved);
    EXPECT_EQ(r.ids, (std::vector<std::uint32_t>{team, empty}));
    // Team adds 2 and Empty adds 0. An empty group still counts as resolved and keeps its id in
    // the list, though it causes a warning.
    EXPECT_EQ(r.memberTotal, 2);
    EXPECT_EQ(r.text, "Team; Empty; ");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first,
              "This Group [Empty] contains no Contacts. Please exclude this group, then try again.");
    boxes.shown.clear();
    // With the last argument false the same empty group gives no warning.
    r = ResolveGroupLine(stores.Stores(), "empty", chooser, false);
    EXPECT_TRUE(boxes.shown.empty());

    // No group is called "Nobody", so the id can come only from the chooser's answer.
    chooser.answer = RecipientCandidate{team, "Team", -1};
    r = ResolveGroupLine(stores.Stores(), "Nobody", chooser, true);
    EXPECT_TRUE(r.allResolved);
    EXPECT_EQ(r.ids, std::vector<std::uint32_t>{team});
}

TEST_F(ResolveTest, LoadRecipientsReadsBackWhatABuildRecorded) {
    const std::string data = dir.path().string();
    std::filesystem::create_directories(GetMessagesFolder(data));
    {
        // The block ends this object's life before LoadRecipients opens the same file.
        CMessageRecipientFile file;
        ASSERT_TRUE(file.Open(GetMessagesFolder(data), MakeMessageRecipientFileName("msg_7")));
        ASSERT_TRUE(file.AddContactRef(CMessageRecipientRecord::kContact, static_cast<std::int32_t>(anna)));
        ASSERT_TRUE(file.AddContactRef(CMessageRecipientRecord::kContact, 5));  // deleted since: left out
        ASSERT_TRUE(file.AddGroupRef(CMessageRecipientRecord::kGroup, static_cast<std::int32_t>(team)));
        ASSERT_TRUE(file.AddContactRef(9, 1));  // unknown kind: reported
        ASSERT_TRUE(file.AddGroupRef(CMessageRecipientRecord::kGroup, static_cast<std::int32_t>(empty)));
    }
    const LoadedRecipients loaded = LoadRecipients(stores.Stores(), data, "msg_7");
    EXPECT_EQ(loaded.to.text, "Anna Smith (447700900001); ");
    EXPECT_EQ(loaded.to.ids, std::vector<std::uint32_t>{anna});
    // The contact left out does not make the line unresolved; what remains is fully resolved.
    EXPECT_TRUE(loaded.to.allResolved);
    EXPECT_EQ(loaded.groups.text, "Team; Empty; ");
    EXPECT_EQ(loaded.groups.memberTotal, 2);
    EXPECT_TRUE(loaded.groups.allResolved);
    // One box in all, although the file holds a missing contact, an unknown kind and an empty
    // group.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);

    // A message whose only group is empty reopens unresolved; no file: empty lines.
    {
        CMessageRecipientFile file;
        ASSERT_TRUE(file.Open(GetMessagesFolder(data), MakeMessageRecipientFileName("msg_8")));
        ASSERT_TRUE(file.AddGroupRef(CMessageRecipientRecord::kGroup, static_cast<std::int32_t>(empty)));
    }
    // The empty group alone leaves the line unresolved, whereas beside Team in msg_7 it did not.
    EXPECT_FALSE(LoadRecipients(stores.Stores(), data, "msg_8").groups.allResolved);
    const LoadedRecipients none = LoadRecipients(stores.Stores(), data, "msg_9");
    EXPECT_TRUE(none.to.text.empty());
    EXPECT_TRUE(none.groups.text.empty());
    // Loading a message without a recipient file must not create one.
    EXPECT_FALSE(
        std::filesystem::exists(GetMessagesFolder(data) + "/" + MakeMessageRecipientFileName("msg_9")));
}

}  // namespace
}  // namespace missivant
