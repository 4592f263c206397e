/*
 * Checks the inbox rules as bytes in a file and as decisions about a message. The file tests
 * compare against an image written by hand, so a layout mistake shared by saving and loading
 * cannot cancel itself out. The evaluation table gives each case its own rule list, recording
 * store and fake views, then compares the return value, the two output flags, the calls made on
 * the store and the views to refill. The country code in the settings is shared by all cases, so
 * it is set before the loop and cleared after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gateway/ContactGroupStore.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/InboxRow.h"
#include "gateway/InboxRules.h"
#include "platform/Dispatcher.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Little-endian byte image written out field by field from the file layout.
class Bytes {
public:
    // Returns the object itself, so that a record can be written as one chain of calls in file
    // order.
    Bytes& U8(std::uint8_t v) {
        s_.push_back(static_cast<char>(v));
        return *this;
    }
    // Low byte first: 300 is 0x012C and becomes 2C 01.
    Bytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& I32(std::int32_t v) {
        // Shifting the unsigned value keeps negative numbers well defined; -1 becomes four FF
        // bytes.
        const auto u = static_cast<std::uint32_t>(v);
        return U8(u & 0xFF).U8((u >> 8) & 0xFF).U8((u >> 16) & 0xFF).U8(u >> 24);
    }
    // A counted string: one length byte below 255, else 0xFF and a 16-bit length.
    Bytes& Str(const std::string& text) {
        // A length of exactly 255 takes the long form, because the byte 0xFF is the marker for it:
        // 254 is written as FE, 255 as FF FF 00. The long form has 16 bits, so a text must stay
        // below 65,536 bytes.
        if (text.size() < 0xFF)
            U8(static_cast<std::uint8_t>(text.size()));
        else
            U8(0xFF).U16(static_cast<std::uint16_t>(text.size()));
        s_ += text;
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// The match text comes before the operator here. The id keeps its constructed value of -1, which
// the file image below expects.
CInboxRule Rule(std::int32_t subject, std::string match, std::int32_t op, std::int32_t action,
                std::int32_t groupId = 0, std::int32_t enabled = 1) {
    CInboxRule rule;
    rule.name = "rule";
    rule.subject = subject;
    rule.matchText = std::move(match);
    rule.op = op;
    rule.action = action;
    rule.groupId = groupId;
    rule.enabled = enabled;
    return rule;
}

// The two rules differ where the layout has variants: short and long name, no group and a group,
// zero and non-zero spares, either subject.
std::vector<CInboxRule> GoldenRules() {
    CInboxRule stop =
        Rule(CInboxRule::kSubjectText, "stop", CInboxRule::kOperatorContains, CInboxRule::kActionDelete);
    stop.name = "Stop words";
    CInboxRule friends = Rule(CInboxRule::kSubjectNumber, "4477", CInboxRule::kOperatorBeginsWith,
                              CInboxRule::kActionAddToGroup, 12);
    friends.name = std::string(300, 'N');
    friends.groupName = "Friends";
    friends.spareA = 5;
    // Equal to spare A on purpose. Adding a rule to a list overwrites spare B with spare A, so
    // another value here would not come back from the file.
    friends.spareB = 5;
    return {stop, friends};
}

std::string GoldenBytes() {
    Bytes b;
    // The file opens with the number of rules in 16 bits; the rules follow without separators.
    b.U16(2);
    // Id, name, match text, group name, group id, then the group name a second time.
    b.I32(-1).Str("Stop words").Str("stop").Str("").I32(0).Str("");
    // Subject, operator, action, enabled, spare A, spare B, each 32 bits wide.
    b.I32(1).I32(1).I32(3).I32(1).I32(0).I32(0);
    b.I32(-1).Str(std::string(300, 'N')).Str("4477").Str("Friends").I32(12).Str("Friends");
    b.I32(2).I32(2).I32(1).I32(1).I32(5).I32(5);
    return b.str();
}

TEST(InboxRuleFile, MatchesTheLayoutByteForByte) {
    const std::string golden = GoldenBytes();
    // The long name is counted as 0xFF followed by 300 in 16 bits.
    const std::size_t longName = 2 + 4 + 11 + 5 + 1 + 4 + 1 + 24 + 4;
    // The offset is the rule count (2), the whole first rule (50) and the second rule's id (4), so
    // 56. In the first rule "Stop words" takes 11 bytes with its length, "stop" 5, each empty
    // string 1, and the six closing numbers 24. These checks test the hand-made image itself
    // before it is used to judge the code.
    ASSERT_EQ(static_cast<unsigned char>(golden[longName]), 0xFF);
    ASSERT_EQ(static_cast<unsigned char>(golden[longName + 1]), 0x2C);
    ASSERT_EQ(static_cast<unsigned char>(golden[longName + 2]), 0x01);

    test::TempDir dir;
    CInboxRules rules;
    for (const auto& rule : GoldenRules()) rules.AddRule(rule);
    const std::string path = (dir / "inboxrules.dat").string();
    ASSERT_TRUE(rules.Save(path));
    EXPECT_EQ(test::ReadFile(path), golden);

    // A second list, so that what is compared can only have come from the file.
    CInboxRules loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetRules(), GoldenRules());
    // And saved again, the same bytes.
    ASSERT_TRUE(loaded.Save(path));
    EXPECT_EQ(test::ReadFile(path), golden);
}

// The two group names differ, and the later one wins. The spares 3 and 9 also stay different, so
// loading must not pass a rule through the copy that sets spare B from spare A.
TEST(InboxRuleFile, ReadingKeepsTheSecondGroupNameAndTheSparesAsStored) {
    Bytes b;
    // The length bytes count bytes rather than letters, so accented letters make them larger than
    // the visible text.
    b.U16(1).I32(-1).Str("Café").Str("Grüße").Str("Old name").I32(7).Str("New name");
    b.I32(1).I32(4).I32(2).I32(0).I32(3).I32(9);
    test::TempDir dir;
    const auto path = dir.Write("inboxrules.dat", b.str());
    CInboxRules rules;
    ASSERT_TRUE(rules.Load(path.string()));
    ASSERT_EQ(rules.GetCount(), 1);
    const CInboxRule& rule = rules.GetRules()[0];
    EXPECT_EQ(rule.name, "Café");
    EXPECT_EQ(rule.matchText, "Grüße");
    EXPECT_EQ(rule.groupName, "New name");
    EXPECT_EQ(rule.groupId, 7);
    EXPECT_EQ(rule.subject, 1);
    EXPECT_EQ(rule.op, 4);
    EXPECT_EQ(rule.action, 2);
    EXPECT_EQ(rule.enabled, 0);
    EXPECT_EQ(rule.spareA, 3);
    EXPECT_EQ(rule.spareB, 9);
}

TEST(InboxRuleFile, EmptyAndDamagedFiles) {
    test::TempDir dir;
    CInboxRules rules;
    // A rule is put in first, so that a load which merely left the old list in place would be
    // noticed.
    rules.AddRule(Rule(1, "x", 1, 3));
    // The length is given because a string made from the literal alone would end at its first zero
    // byte. Two zero bytes are a valid file with no rules.
    ASSERT_TRUE(rules.Load(dir.Write("empty.dat", std::string("\0\0", 2)).string()));
    EXPECT_EQ(rules.GetCount(), 0);

    rules.AddRule(Rule(1, "x", 1, 3));
    // The first rule ends at byte 52. Cutting at 40 leaves its strings, subject, operator and
    // action readable and lacks the rest, so even a rule that was partly read must not stay in the
    // list.
    const std::string truncated = GoldenBytes().substr(0, 40);
    EXPECT_FALSE(rules.Load(dir.Write("short.dat", truncated).string()));
    EXPECT_EQ(rules.GetCount(), 0);  // an unreadable file leaves the list empty

    Bytes huge;
    // The count is followed by no rule bytes at all, so it has to be refused rather than believed.
    huge.U16(5000);  // more rules than the bytes can hold
    EXPECT_FALSE(rules.Load(dir.Write("huge.dat", huge.str()).string()));
    // A missing file is a failure too, unlike an empty list.
    EXPECT_FALSE(rules.Load((dir / "missing.dat").string()));
}

TEST(InboxRule, ConstructionResetAndCopy) {
    CInboxRule rule;
    EXPECT_EQ(rule.id, -1);
    EXPECT_TRUE(rule.name.empty() && rule.matchText.empty() && rule.groupName.empty());
    EXPECT_EQ(rule.subject + rule.op + rule.action + rule.groupId + rule.enabled + rule.spareA + rule.spareB,
              0);
    // Spare A and spare B get different values below, so it shows which of them a copy takes.
    CInboxRule source = Rule(2, "44", 2, 1, 3);
    source.spareA = 4;
    source.spareB = 8;
    CInboxRule copy;
    copy.Copy(source);
    EXPECT_EQ(copy.matchText, "44");
    EXPECT_EQ(copy.groupId, 3);
    EXPECT_EQ(copy.spareB, 4);  // spare B takes spare A
    CInboxRules rules;
    // Returns the index of the new rule. The same rule can be added twice and gives two entries.
    EXPECT_EQ(rules.AddRule(source), 0);
    EXPECT_EQ(rules.AddRule(source), 1);
    // The source has 8 in spare B, so the list stores a copy made by the same rule as Copy.
    EXPECT_EQ(rules.GetRules()[1].spareB, 4);
    // Brings back every field to its constructed value, including the id of -1.
    copy.Reset();
    EXPECT_EQ(copy, CInboxRule());
}

// A contact and group store that records what the rules asked of it.
class FakeStore final : public IContactGroupStore {
public:
    // Holds contact ids, not phone numbers; AddContact converts a number before storing it.
    std::set<std::uint32_t> contacts;
    std::map<std::uint32_t, std::string> groups;
    // Kept in call order, since the cases compare it as a sequence: a contact has to be added
    // before it joins a group.
    std::vector<std::string> calls;

    bool HasContact(std::uint32_t id) override { return contacts.count(id) > 0; }
    // Also remembers the new id, so a later HasContact in the same case finds the sender.
    bool AddContact(const std::string& number, bool international) override {
        calls.push_back("add " + number + (international ? " intl" : " local"));
        contacts.insert(CContactId(number));
        return true;
    }
    bool FindGroup(std::uint32_t id, std::string& name) override {
        const auto it = groups.find(id);
        if (it == groups.end()) return false;
        name = it->second;
        return true;
    }
    // Logs the request without checking the group or the contact, so a call that should not have
    // been made shows up in the comparison.
    bool UpdateGroupMembership(std::uint32_t group, std::uint32_t contact, bool add) override {
        calls.push_back(std::string(add ? "join " : "leave ") + std::to_string(group) + " " +
                        std::to_string(contact));
        return true;
    }
    // Defined further down, after the header that it needs is included.
    static std::uint32_t CContactId(const std::string& number);
};

}  // namespace
}  // namespace missivant

#include "storage/ContactEntry.h"

namespace missivant {
namespace {

// Uses the program's own conversion so that the ids agree with those the rules work out. With
// country code 44, the cases expect 447700900123 to become 1700900123.
std::uint32_t FakeStore::CContactId(const std::string& number) {
    return CContactEntry::CalcContactID(number);
}

// One message run against a list of rules. The result is what Evaluate returns, while deleteRow
// and matched are its outputs; they are separate because result can be false after an earlier rule
// has matched.
struct EvalCase {
    const char* what;
    std::vector<CInboxRule> rules;
    std::string text;
    std::string sender;
    bool result;
    bool deleteRow;
    bool matched;
    std::vector<std::string> storeCalls;
};

TEST(InboxRulesEvaluate, Table) {
    using R = CInboxRule;
    const std::string kNumber = "447700900123";
    // What the log holds when the usual sender joins group 12. It is also used after each case to
    // decide whether a view refresh is due.
    const std::string kJoin = "join 12 1700900123";
    // An unknown operator makes the result false but keeps the flags set by earlier rules, and the
    // next rule can make it true again; an unknown subject ends the run at once. A group action
    // with nothing to do still counts as a match. Group 99 is not in the store, so its sender is
    // added as a contact but joins nothing.
    const std::vector<EvalCase> cases = {
        {"contains, both sides upper-cased and the text trimmed",
         {Rule(R::kSubjectText, " stop ", R::kOperatorContains, R::kActionDelete)},
         "  please STOP  now ",
         kNumber,
         true,
         true,
         true,
         {}},
        {"begins with on the number",
         {Rule(R::kSubjectNumber, "4477", R::kOperatorBeginsWith, R::kActionDelete)},
         "hi",
         kNumber,
         true,
         true,
         true,
         {}},
        {"a leading plus sign does not begin with the digits",
         {Rule(R::kSubjectNumber, "4477", R::kOperatorBeginsWith, R::kActionDelete)},
         "hi",
         "+" + kNumber,
         false,
         false,
         false,
         {}},
        {"ends with",
         {Rule(R::kSubjectText, "END", R::kOperatorEndsWith, R::kActionDelete)},
         "the end",
         kNumber,
         true,
         true,
         true,
         {}},
        {"equals needs the whole text",
         {Rule(R::kSubjectText, "yes", R::kOperatorEquals, R::kActionDelete)},
         "yes please",
         kNumber,
         false,
         false,
         false,
         {}},
        {"equals after trimming",
         {Rule(R::kSubjectText, "yes", R::kOperatorEquals, R::kActionDelete)},
         " Yes\r\n",
         kNumber,
         true,
         true,
         true,
         {}},
        {"non-ASCII letters are upper-cased too",
         {Rule(R::kSubjectText, "café", R::kOperatorContains, R::kActionDelete)},
         "CAFÉ ouvert",
         kNumber,
         true,
         true,
         true,
         {}},
        {"an empty match text never matches",
         {Rule(R::kSubjectText, "   ", R::kOperatorContains, R::kActionDelete)},
         "anything",
         kNumber,
         false,
         false,
         false,
         {}},
        {"a rule that is not enabled is skipped",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionDelete, 0, 0)},
         "hi",
         kNumber,
         false,
         false,
         false,
         {}},
        {"action 0 matches but does nothing",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionNone)},
         "hi",
         kNumber,
         true,
         false,
         true,
         {}},
        {"an unknown action does nothing",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, 7)},
         "hi",
         kNumber,
         true,
         false,
         true,
         {}},
        {"a delete rule acts on an alphanumeric sender",
         {Rule(R::kSubjectText, "code", R::kOperatorContains, R::kActionDelete)},
         "Your code is 1234",
         "BANK",
         true,
         true,
         true,
         {}},
        {"a group rule skips an alphanumeric sender and later rules still run",
         {Rule(R::kSubjectText, "code", R::kOperatorContains, R::kActionAddToGroup, 12),
          Rule(R::kSubjectNumber, "BANK", R::kOperatorEquals, R::kActionDelete)},
         "Your code",
         "BANK",
         true,
         true,
         true,
         {}},
        {"add to group, then delete: both happen",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionAddToGroup, 12),
          Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionDelete)},
         "hi",
         kNumber,
         true,
         true,
         true,
         {"add " + kNumber + " local", kJoin}},
        {"an unknown sender removed from a group gets no contact",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionRemoveFromGroup, 12)},
         "hi",
         kNumber,
         true,
         false,
         true,
         {}},
        {"a known sender is removed from the group",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionRemoveFromGroup, 12)},
         "hi",
         "07700900555",
         true,
         false,
         true,
         {"leave 12 1700900555"}},
        {"a sender without the dialling code is added as international",
         {Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionAddToGroup, 99)},
         "hi",
         "15551234567",
         true,
         false,
         true,
         {"add 15551234567 intl"}},
        {"an unknown subject ends the run with false",
         {Rule(5, "hi", R::kOperatorContains, R::kActionDelete),
          Rule(R::kSubjectText, "hi", R::kOperatorContains, R::kActionDelete)},
         "hi",
         kNumber,
         false,
         false,
         false,
         {}},
        {"an unknown operator gives false and the next rule runs",
         {Rule(R::kSubjectText, "hi", 9, R::kActionDelete),
          Rule(R::kSubjectText, "hi", R::kOperatorEquals, R::kActionNone)},
         "hi",
         kNumber,
         true,
         false,
         true,
         {}},
        {"an unknown operator after a match leaves false",
         {Rule(R::kSubjectText, "hi", R::kOperatorEquals, R::kActionDelete),
          Rule(R::kSubjectText, "hi", 9, R::kActionDelete)},
         "hi",
         kNumber,
         false,
         true,
         true,
         {}},
    };

    // Declared before the scope that points to it, so it is destroyed after that scope has ended.
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    auto& settings = GetSettingsFile();
    // Decides which senders are local: 447700900123 is added as local and 15551234567 as
    // international.
    settings.SetCountryCode("44");
    for (const auto& c : cases) {
        FakeStore store;
        // The id of the sender 07700900555, the one contact known in advance. The removal cases
        // depend on it: a known sender leaves the group, an unknown one causes no call.
        store.contacts.insert(1700900555);
        store.groups[12] = "Friends";
        test::FakeBoxViews views;
        CInboxRules rules;
        // The list is given pointers to the store and the views, which are declared before it and
        // so outlive it.
        rules.SetContactGroupStore(&store);
        rules.SetViews(&views);
        for (const auto& rule : c.rules) rules.AddRule(rule);
        CInboxRow row;
        row.messageText = c.text;
        row.senderNumber = c.sender;
        // Both flags start as the opposite of what is expected, so Evaluate has to write them even
        // when no rule matches.
        bool deleteRow = !c.deleteRow;
        bool matched = !c.matched;
        EXPECT_EQ(rules.Evaluate(row, deleteRow, matched), c.result) << c.what;
        EXPECT_EQ(deleteRow, c.deleteRow) << c.what;
        EXPECT_EQ(matched, c.matched) << c.what;
        EXPECT_EQ(store.calls, c.storeCalls) << c.what;
        // A group whose members changed has its contacts view filled again.
        const bool changedGroup12 =
            std::find(store.calls.begin(), store.calls.end(), kJoin) != store.calls.end() ||
            std::find(store.calls.begin(), store.calls.end(), "leave 12 1700900555") != store.calls.end();
        // Adding a contact without a group change, or only deleting the row, must not refill a
        // view; a join or leave refills exactly one.
        EXPECT_EQ(views.invalidatedGroups.size(), changedGroup12 ? 1u : 0u) << c.what;
    }
    // Puts back an empty code so that tests run later in the same process do not inherit 44.
    settings.SetCountryCode("");
}

TEST(InboxRulesEvaluate, NormalizeForMatch) {
    // Tabs and line ends are trimmed like spaces, but the space inside the text stays.
    EXPECT_EQ(CInboxRules::NormalizeForMatch("\t stop me \n"), "STOP ME");
    // The sharp s has no single capital letter in ordinary use and stays as it is.
    EXPECT_EQ(CInboxRules::NormalizeForMatch("ÿžšœ àéîõü ß"), "ŸŽŠŒ ÀÉÎÕÜ ß");
    // Covers Cyrillic and Greek; the final form of sigma becomes the ordinary capital.
    EXPECT_EQ(CInboxRules::NormalizeForMatch("привет αβγς"), "ПРИВЕТ ΑΒΓΣ");
    // The literal is split because a hex escape takes in all hex digits that follow, and c and d
    // are hex digits.
    EXPECT_EQ(CInboxRules::NormalizeForMatch("ab\xff"
                                             "cd"),
              "AB\xff"
              "CD");  // stray byte kept
    EXPECT_EQ(CInboxRules::NormalizeForMatch("ı÷ſİ"), "I÷Sİ");
}

}  // namespace
}  // namespace missivant
