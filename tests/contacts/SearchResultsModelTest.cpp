/*
 * Checks the model behind the result list: walking over chosen rows, reading rows back as messages
 * or contacts, removing, and sorting. The model keeps its place between the First and Next calls,
 * so a walk has to begin with First, and removing a contact depends on where the walk stands. Rows
 * hold text cells, and reading turns them back into typed values. Contact rows store just an id
 * and a source name, so the contact itself is loaded from that source during the walk.
 */
#include <gtest/gtest.h>

#include "contacts/SearchFixture.h"

namespace missivant::test {
namespace {

using namespace search;

class SearchResultsModelTest : public SearchFixture {
protected:
    // Fills the list with one inbox row followed by sentbox rows, with ids counting up from 100.
    // Row 0 is marked as deleted, and the record position is ten times the row number, so row 2
    // carries id 102 and position 20.
    void Messages(int rows) {
        model.SetResultMode(kModeMessages);
        for (int i = 0; i < rows; ++i) {
            CSearchResultRow row;
            row.itemData = static_cast<std::uint32_t>(100 + i);
            row.cells = {"",
                         i == 0 ? "Inbox" : "Sentbox",
                         "447700900111",
                         "G",
                         "d",
                         "text " + std::to_string(i),
                         "s",
                         i == 0 ? "1" : "0",
                         std::to_string(i * 10),
                         ""};
            model.InsertRow(i, row);
        }
    }
    // Collects the row numbers of a full walk. A negative index ends it, so an empty choice gives
    // an empty list.
    std::vector<int> Walk() {
        std::vector<int> out;
        for (int i = model.GetFirstRowIndex(); i >= 0; i = model.GetNextRowIndex()) out.push_back(i);
        return out;
    }
};

// Either selection or check marks define the chosen rows, never both together. The two sets differ
// here, 1, 3, 4 against 0, 2, so the result shows which one was used.
TEST_F(SearchResultsModelTest, WalksOverSelectedOrCheckedRows) {
    Messages(5);
    EXPECT_EQ(Walk(), std::vector<int>{});
    EXPECT_EQ(model.GetMessageCount(), 0);
    CMessageSummary s;
    EXPECT_FALSE(model.GetFirstMessage(s));
    model.SetSelected(1, true);
    model.SetSelected(3, true);
    model.SetSelected(4, true);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(model.GetMessageCount(), 3);
    // Check marks count only in check-box mode with the selection flag off.
    model.SetChecked(0, true);
    model.SetChecked(2, true);
    // Turning the selection flag off is not enough: the walk stays with the selected rows until
    // check boxes are switched on as well.
    model.SetUseSelection(false);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 4}));
    model.SetCheckBoxes(true);
    EXPECT_EQ(Walk(), (std::vector<int>{0, 2}));
    EXPECT_EQ(model.GetMessageCount(), 2);
    model.CheckAll(false);
    // Rows 1, 3 and 4 are still selected, but the walk does not fall back to them when nothing is
    // checked.
    EXPECT_EQ(Walk(), std::vector<int>{});
}

// The number column has one meaning per box: for an inbox row it is read as the sender, for a
// sentbox row as the recipient, and the other field stays empty.
TEST_F(SearchResultsModelTest, MessageRowsReadBackAndGetMessageAt) {
    Messages(3);
    model.SelectAll();
    CMessageSummary s;
    ASSERT_TRUE(model.ReadMessageAt(0, s));
    EXPECT_EQ(s.folderKind, kFolderInbox);
    EXPECT_EQ(s.from, "447700900111");
    EXPECT_EQ(s.to, "");
    EXPECT_EQ(s.searchFlag, 1);  // deleted
    EXPECT_EQ(s.messageId, 100u);
    ASSERT_TRUE(model.ReadMessageAt(2, s));
    EXPECT_EQ(s.folderKind, kFolderSentbox);
    EXPECT_EQ(s.to, "447700900111");
    EXPECT_EQ(s.recordPosition, 20);
    // Reading a row also makes it the current one.
    EXPECT_EQ(model.GetCurrentRow(), 2);
    EXPECT_FALSE(model.ReadMessageAt(-1, s));

    CMessageSummary at;
    ASSERT_TRUE(model.GetMessageAt(1, at));
    EXPECT_EQ(at.message, "text 1");
    // Going back from message 1 to message 0 must work, so the lookup cannot depend on moving
    // forwards.
    ASSERT_TRUE(model.GetMessageAt(0, at));
    EXPECT_EQ(at.message, "text 0");
    at.message = "untouched";
    // With three messages the last valid index is 2. A failed call leaves the caller's summary as
    // it was.
    EXPECT_FALSE(model.GetMessageAt(3, at));
    EXPECT_EQ(at.message, "untouched");
}

// A row whose contact cannot be loaded ends the walk instead of being skipped. Row 3 is valid but
// lies behind the missing contact in row 2, so it is not reached.
TEST_F(SearchResultsModelTest, ContactWalkLoadsFromTheNamedSourceAndStopsAtAMissingOne) {
    const auto ann = Add("447700900111", "Ann");
    const auto bob = Add("447700900222", "Bob");
    CContactEntry ext;
    ext.SetMobileNumber("447700900333");
    ext.UpdateContactID();
    linked.sources.push_back({"Crm", false, {{ext.GetContactID(), ext}}, {}, {}});
    model.SetResultMode(kModeContacts);
    const auto row = [](const char* source, std::uint32_t id) {
        CSearchResultRow r;
        r.itemData = id;
        r.cells = {"", source};
        r.selected = true;
        return r;
    };
    model.InsertRow(0, row("Internal", ann));
    model.InsertRow(1, row("Crm", ext.GetContactID()));
    model.InsertRow(2, row("Outlook", bob));  // no folder loaded
    model.InsertRow(3, row("Internal", bob));
    CContactEntry c;
    ASSERT_TRUE(model.GetFirstContact(c));
    EXPECT_EQ(c.GetContactID(), ann);
    // Internal contacts have source index -1, and linked ones the position of their source, here 0
    // for "Crm".
    EXPECT_EQ(c.GetSourceIndex(), -1);
    ASSERT_TRUE(model.GetNextContact(c));
    EXPECT_EQ(c.GetSourceIndex(), 0);
    EXPECT_FALSE(model.GetNextContact(c));  // the walk stops at the missing contact

    // RemoveContact right after GetFirstContact deletes exactly that row.
    ASSERT_TRUE(model.GetFirstContact(c));
    // GetFirstContact left the walk on row 0, and the contact passed in is the one loaded from
    // there. The remaining three rows move up, which puts "Crm" first.
    EXPECT_TRUE(model.RemoveContact(c));
    ASSERT_EQ(model.GetRowCount(), 3);
    EXPECT_EQ(model.GetCell(0, resultcol::kSource), "Crm");
    CContactEntry other;
    other.SetContactID(12345);
    ASSERT_TRUE(model.GetFirstContact(c));
    // The walk stands on a row again, but the id is a different one, so nothing may be removed.
    EXPECT_FALSE(model.RemoveContact(other));
}

// The cell holds a fixed key while the list shows a readable name for it. Sorting goes by the
// shown name, "Contact Folders" before "Crm" before "Internal", and GetCell still returns the key.
TEST_F(SearchResultsModelTest, AFolderContactsSourceIsShownAsContactFoldersAndKeepsItsKey) {
    model.SetResultMode(kModeContacts);
    const auto row = [](const char* source) {
        CSearchResultRow r;
        r.cells = {"", source};
        return r;
    };
    model.InsertRow(0, row(resultcol::kFolderSourceKey));
    model.InsertRow(1, row("Internal"));
    model.InsertRow(2, row("Crm"));
    model.SortByColumn(resultcol::kSource, true);  // by what the list shows
    EXPECT_EQ(model.GetShownCell(0, resultcol::kSource), "Contact Folders");
    EXPECT_EQ(model.GetCell(0, resultcol::kSource), resultcol::kFolderSourceKey);
    EXPECT_EQ(model.GetShownCell(1, resultcol::kSource), "Crm");
    EXPECT_EQ(model.GetShownCell(2, resultcol::kSource), "Internal");
    EXPECT_EQ(model.GetShownCell(3, resultcol::kSource), "");  // no such row

    // A message row's Type column is shown as it stands.
    Messages(1);
    // Messages inserted its row at index 0, so this is the message row, whatever the list held
    // before.
    model.SetCell(0, resultcol::kType, resultcol::kFolderSourceKey);
    EXPECT_EQ(model.GetShownCell(0, resultcol::kType), resultcol::kFolderSourceKey);
}

// Sorting ignores case. In plain byte order the capital "C" would come before "a" and "b", but
// here it is last when ascending and first when descending.
TEST_F(SearchResultsModelTest, SortsByColumnText) {
    Messages(3);
    model.SetCell(0, resultcol::kMessage, "b");
    model.SetCell(1, resultcol::kMessage, "C");
    model.SetCell(2, resultcol::kMessage, "a");
    model.SortByColumn(resultcol::kMessage, true);
    EXPECT_EQ(model.GetCell(0, resultcol::kMessage), "a");
    EXPECT_EQ(model.GetCell(2, resultcol::kMessage), "C");
    model.SortByColumn(resultcol::kMessage, false);
    EXPECT_EQ(model.GetCell(0, resultcol::kMessage), "C");
}

}  // namespace
}  // namespace missivant::test
