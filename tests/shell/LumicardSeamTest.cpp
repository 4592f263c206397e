// The Lumi-card list's seam over the page store: detached it answers as the null
// seam does; attached it forwards, and the list view it holds follows the store.
#include <gtest/gtest.h>

#include <filesystem>

#include "richpages/Lumicard.h"
#include "richpages/LumicardStore.h"
#include "shell/RichMessagesModel.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class RecordedRows final : public ILumicardListRows {
public:
    std::vector<std::string> added;
    void AddRow(std::uint32_t, const std::string& name, std::uint32_t) override { added.push_back(name); }
    void RenameRow(std::uint32_t, const std::string&) override {}
    void DeleteRow(std::uint32_t) override {}
};

TEST(LumicardStoreSeamTest, DetachedAttachedAndRowsFollow) {
    test::TempDir dir;
    const std::string rich = (dir.path() / "RichMessages").string();
    std::filesystem::create_directories(rich);
    CLumicard page;
    page.richMessageID = 77;
    ASSERT_TRUE(page.SaveToFile(MakeLumicardPagePath(rich, "Spring")));

    CLumicardStoreSeam seam;
    RecordedRows rows;
    seam.SetListRows(&rows);
    EXPECT_FALSE(seam.CanChange());
    EXPECT_TRUE(seam.IsLoaded());
    EXPECT_TRUE(seam.Entries().empty());
    EXPECT_FALSE(seam.Delete(77, "Spring"));

    {
        CLumicardStore store;
        store.Open(nullptr, rich, dir.path().string());
        seam.Attach(&store);
        EXPECT_TRUE(seam.CanChange());
        ASSERT_EQ(seam.Entries().size(), 1u);
        EXPECT_EQ(seam.GetIDByName("Spring"), 77u);
        EXPECT_EQ(seam.GetRichMessagesFolder(), rich);
        store.SetName(78, "Summer", 0);  // the list held by the seam hears of it
        ASSERT_EQ(rows.added.size(), 1u);
        EXPECT_EQ(rows.added[0], "Summer");
        seam.Attach(nullptr);
        store.SetName(79, "Autumn", 0);
        EXPECT_EQ(rows.added.size(), 1u);
    }
    EXPECT_FALSE(seam.CanChange());
    EXPECT_EQ(seam.GetIDByName("Spring"), 0u);
}

}  // namespace
}  // namespace missivant
