/*
 * Checks the lookup of a sent message by its server id against a real sentbox file in a temporary
 * folder. The rows are written with CSentboxFile first, the manager then opens the same file, and
 * the index fills itself from the manager on the first lookup with a non-zero id. A row added
 * after that is handed to the manager and then to the index.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "platform/Dispatcher.h"
#include "kit/SentReplyIndex.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class SentReplyIndexTest : public testing::Test {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        sent.SetFolder(dir.path().string());
    }
    void TearDown() override {
        sent.Close();
    }
    // Closes the file before the manager opens it. A failing ASSERT_TRUE ends this helper but not
    // the calling test.
    void Write(std::initializer_list<std::pair<std::int32_t, std::uint32_t>> rows) {
        CSentboxFile file;
        ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
        for (const auto& [id, batch] : rows) {
            CSentboxRow row;
            row.messageId = id;
            row.serverMessageId = batch;
            ASSERT_TRUE(file.AddRow(row));
        }
        file.Close();
    }

    // Members are destroyed in reverse order, so the dispatcher outlives the scope pointing to it
    // and the folder outlives the manager.
    test::TempDir dir;
    test::ScopedProfileSettings settings{dir.path()};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    CSentboxManager sent;
    CSentReplyIndex index;
};

TEST_F(SentReplyIndexTest, FindsByBatchIdAndNeverForZero) {
    Write({{1, 0}, {2, 500}, {3, 700}});
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    CSentboxRow row;
    EXPECT_FALSE(index.Find(sent, 0, row));  // a referring batch id of 0 answers nothing
    EXPECT_FALSE(index.IsBuilt());
    ASSERT_TRUE(index.Find(sent, 700, row));
    EXPECT_EQ(row.messageId, 3);
    EXPECT_TRUE(index.IsBuilt());
    // Three rows were written, but the one with server id 0 is left out of the index.
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_FALSE(index.Find(sent, 600, row));
}

TEST_F(SentReplyIndexTest, KeepsCurrentWithAddedRows) {
    Write({{1, 500}});
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    CSentboxRow row;
    ASSERT_TRUE(index.Find(sent, 500, row));
    CSentboxRow added;
    added.messageId = 9;
    added.serverMessageId = 900;
    ASSERT_TRUE(sent.AddRow(added));
    index.Add(added);
    ASSERT_TRUE(index.Find(sent, 900, row));
    EXPECT_EQ(row.messageId, 9);
    // A stale entry (the file changed under the index) is rebuilt once.
    CSentboxRow stale = added;
    stale.serverMessageId = 901;
    stale.recordPosition = 123456;
    index.Add(stale);
    // No stored row has server id 901, so the lookup fails even after a rebuild, and 900 must
    // survive that rebuild.
    EXPECT_FALSE(index.Find(sent, 901, row));
    EXPECT_TRUE(index.Find(sent, 900, row));
}

}  // namespace
}  // namespace missivant
