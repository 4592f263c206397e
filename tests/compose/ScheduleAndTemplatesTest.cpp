/*
 * Checks the conversion between calendar parts and epoch seconds, the schedule wording, and the
 * lookups made against stored templates: listing, reloading a picked row and testing a name. The
 * template tests run over a manager opened on a temporary folder, which is set before opening and
 * closed after the test. Entries go in through one helper and come back to the test, which then
 * updates them or compares their id and position with what the lookups report.
 */
#include <gtest/gtest.h>

#include "compose/ScheduleAndTemplates.h"
#include "storage/TemplateManager.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

TEST(DeliveryTimeTest, LocalCalendarTimeRoundTripsAndRefusesInvalidParts) {
    // Tests run with TZ=UTC.
    EXPECT_EQ(MakeDeliveryTime(2025, 6, 15, 15, 6, 40), std::optional<std::int64_t>(1'750'000'000));
    const auto back = LocalCalendarTime(1'750'000'000);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->year, 2025);
    EXPECT_EQ(back->month, 6);
    EXPECT_EQ(back->hour, 15);
    // Six rows break one part each, such as month 13 or second -1. In the last two every part is
    // within its own range, but 31 April and 29 February 2025 do not exist.
    const int bad[][6] = {{1899, 1, 1, 0, 0, 0},  {2025, 13, 1, 0, 0, 0}, {2025, 1, 0, 0, 0, 0},
                          {2025, 1, 1, 24, 0, 0}, {2025, 1, 1, 0, 60, 0}, {2025, 1, 1, 0, 0, -1},
                          {2025, 4, 31, 0, 0, 0}, {2025, 2, 29, 0, 0, 0}};
    for (const auto& b : bad)
        EXPECT_FALSE(MakeDeliveryTime(b[0], b[1], b[2], b[3], b[4], b[5])) << b[0] << b[1];
    // 2024 is a leap year, so the day refused for 2025 passes here.
    EXPECT_TRUE(MakeDeliveryTime(2024, 2, 29, 0, 0, 0));  // the past is allowed
}

TEST(DeliveryTimeTest, ScheduleTextAndPickers) {
    EXPECT_EQ(FormatScheduleText(1'750'000'000), "Will be delivered Sun 2025/06/15 15:06:40");
    ScheduleChoice choice;
    EXPECT_FALSE(choice.PickersEnabled());
    choice.scheduled = true;
    EXPECT_TRUE(choice.PickersEnabled());
}

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        templates.SetDataFolder(dir.path().string());
        ASSERT_TRUE(templates.Open());
    }
    void TearDown() override { templates.Close(); }
    CTemplateEntry Add(const std::string& name, bool personalised) {
        CTemplateEntry entry;
        entry.SetName(name);
        entry.SetText("text of " + name);
        entry.SetBatch(personalised);
        EXPECT_TRUE(templates.AddTemplate(entry));
        return entry;
    }
    // Declared before the manager, so the folder is destroyed after it.
    test::TempDir dir;
    CTemplateManager templates;
};

TEST_F(TemplatesTest, SelectionOffersLiveTemplatesOfTheAskedKindsNewestFirst) {
    Add("Weekly News", false);
    Add("Dear {First Name}", true);
    CTemplateEntry gone = Add("Old", false);
    gone.SetDeleted(true);
    ASSERT_TRUE(templates.UpdateTemplate(gone));
    Add("Reminder", false);

    // Of four entries one is flagged deleted; the flags pick the ordinary ones here (two), both
    // kinds below (three), then neither (none).
    auto rows = ListTemplates(templates, false, true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Reminder");
    EXPECT_EQ(rows[1].name, "Weekly News");
    EXPECT_EQ(ListTemplates(templates, true, true).size(), 3u);
    EXPECT_TRUE(ListTemplates(templates, false, false).empty());

    CTemplateEntry chosen;
    ASSERT_TRUE(ReloadChosenTemplate(templates, rows[1], chosen));
    EXPECT_EQ(chosen.GetText(), "text of Weekly News");
    // The position stays and the id changes, so the refusal has to come from comparing ids.
    TemplateChoice stale = rows[1];
    stale.id += 100;  // the record at that position is another template now
    EXPECT_FALSE(ReloadChosenTemplate(templates, stale, chosen));
}

TEST_F(TemplatesTest, NameCheckIgnoresCaseAndDeletedTemplates) {
    const CTemplateEntry news = Add("Weekly News", false);
    CTemplateEntry gone = Add("Old", false);
    gone.SetDeleted(true);
    ASSERT_TRUE(templates.UpdateTemplate(gone));

    EXPECT_EQ(CheckTemplateName(templates, "  ").result, TemplateNameCheck::Empty);
    const TemplateNameCheck same = CheckTemplateName(templates, "weekly news");
    EXPECT_EQ(same.result, TemplateNameCheck::Exists);
    EXPECT_EQ(same.existingId, news.GetTemplateID());
    EXPECT_EQ(same.existingPosition, news.GetFilePosition());
    EXPECT_EQ(CheckTemplateName(templates, "Old").result, TemplateNameCheck::New);
}

}  // namespace
}  // namespace missivant
