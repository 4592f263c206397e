/*
 * Checks the names given to folder kinds, the reset of a message summary, and the order of entries
 * in a recipient list. A summary derives its kind name from folderKind, so clearing that field
 * also turns the name back to the invalid one. The tests work in memory and share no state.
 */
#include <gtest/gtest.h>

#include "gateway/MessageSummary.h"
#include "gateway/RecipientList.h"

namespace missivant {
namespace {

TEST(MessageSummary, FolderKindNames) {
    // Kinds 1 to 5 have names. 0, 6 and -1 lie just outside that range and must fall back to the
    // same text instead of reading past a table.
    const struct {
        std::int32_t kind;
        const char* name;
    } cases[] = {{0, "Invalid!"}, {1, "Draft"},   {2, "Deleted Item"}, {3, "Inbox"},
                 {4, "Outbox"},   {5, "Sentbox"}, {6, "Invalid!"},     {-1, "Invalid!"}};
    for (const auto& c : cases) EXPECT_EQ(GetFolderKindName(c.kind), c.name) << c.kind;
}

TEST(MessageSummary, ResetClearsEveryField) {
    // Strings moved in rather than literals assigned: GCC 12 at -O3 takes the copy of a
    // literal into an empty string for an overlapping one (-Wrestrict).
    CMessageSummary s;
    s.message = std::string("m");
    s.to = std::string("t");
    s.group = std::string("g");
    s.status = std::string("s");
    s.dateTime = std::string("d");
    s.from = std::string("f");
    s.timeStamp = 5;
    s.reserved = 1;
    s.messageId = 2;
    s.folderKind = kFolderSentbox;
    s.searchFlag = 1;
    s.recordPosition = 1968;
    s.openFlag = 1;
    EXPECT_EQ(s.GetKindName(), "Sentbox");
    const CMessageSummary copy = s;
    EXPECT_EQ(copy.recordPosition, 1968);
    s.Reset();
    EXPECT_EQ(s.GetKindName(), "Invalid!");
    EXPECT_TRUE(s.message.empty() && s.to.empty() && s.group.empty() && s.status.empty() &&
                s.dateTime.empty() && s.from.empty());
    // The numbers set above are all positive, so a field left uncleared would lift the sum above
    // 0.
    EXPECT_EQ(
        s.timeStamp + s.reserved + s.messageId + s.folderKind + s.searchFlag + s.recordPosition + s.openFlag,
        0);
}

TEST(RecipientList, KeepsTheOrderOfResolving) {
    CRecipientList list;
    CRecipientListEntry fresh;
    EXPECT_EQ(fresh.itemId, 0);
    EXPECT_EQ(fresh.source, 0);
    for (int i = 0; i < 3; ++i) {
        CRecipientListEntry e;
        e.itemId = 100 + i;
        e.typedName = "name " + std::to_string(i);
        // Only the middle entry differs, so mixed-up entries would show; the internal source is
        // expected to be -1.
        e.source = i == 1 ? 0 : CRecipientListEntry::kInternalSource;
        EXPECT_EQ(list.Add(e), static_cast<std::size_t>(i));
    }
    ASSERT_EQ(list.GetSize(), 3u);
    EXPECT_EQ(list[1].itemId, 101);
    EXPECT_EQ(list[2].typedName, "name 2");
    EXPECT_EQ(list[0].source, -1);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
}  // namespace missivant
