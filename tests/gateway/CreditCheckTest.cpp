// The credit check against the simulator: the stored balance, the highest
// balance, and the low-credit warning that falls by five credits per warning,
// is re-armed by a top-up, and stays off when the user turned warnings off.
#include <gtest/gtest.h>

#include "gateway/CreditCheck.h"
#include "gateway/TransferFixture.h"

namespace missivant {
namespace {

struct CreditCase {
    const char* name;
    double balance;     // at the service
    float stored;       // AvailableCredits before
    int lower;          // LowerCreditLevel before
    int warnOn;         // WarnWhenCreditsLow
    int upper;          // UpperCreditLevel before
    int lowerAfter;     // LowerCreditLevel after
    int upperAfter;     // UpperCreditLevel after
    const char* shown;  // the warning's amount, or null for no warning
};

class CreditCheckTest : public test::TransferTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(CreditCheckTest, StoresTheBalanceAndWarnsAsTheLevelsSay) {
    const auto& c = GetParam();
    sim->Account().SetCredits(c.balance);
    CSettingsFile& settings = GetSettingsFile();
    settings.SetAvailableCredits(c.stored);
    settings.SetLowerCreditLevel(c.lower);
    settings.SetUpperCreditLevel(c.upper);
    settings.SetLowCreditWarnLevel(5);
    settings.SetInt(settings_keys::kWarnWhenCreditsLow, c.warnOn);

    CheckCreditBalance();

    EXPECT_EQ(settings.GetInt(settings_keys::kCreditCountValid), 1);
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), static_cast<float>(c.balance));
    EXPECT_EQ(settings.GetLowerCreditLevel(), c.lowerAfter);
    EXPECT_EQ(settings.GetUpperCreditLevel(), c.upperAfter);
    const auto events = Events();
    if (c.shown == nullptr) {
        EXPECT_TRUE(events.empty());
    } else {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, kEventNotification);
        EXPECT_EQ(events[0].type, "Notification:");
        EXPECT_EQ(events[0].description,
                  std::string("Your SMS credit level is low (") + c.shown + " remaining credits)");
        EXPECT_EQ(
            events[0].advice,
            "Your SMS credit level is low and you should top-up your credits for uninterrupted use.\r\n\r\n"
            "To purchase more credits, select the menu item 'My Account|Purchase Credits'");
    }
    EXPECT_FALSE(schedule.IsFinished());  // the schedule is not touched
}

INSTANTIATE_TEST_SUITE_P(Levels, CreditCheckTest,
                         ::testing::Values(
                             // A top-up re-arms the warning at the configured level.
                             CreditCase{"TopUpRearms", 20, 12, 0, 1, 12, 5, 20, nullptr},
                             CreditCase{"LowWarnsAndLowersTheLevel", 4.5, 6, 5, 1, 20, 0, 20, "4.50"},
                             CreditCase{"WarnedAlready", 3, 4.5, 0, 1, 20, 0, 20, nullptr},
                             CreditCase{"NothingLeftNoWarning", 0, 3, 5, 1, 20, 5, 20, nullptr},
                             CreditCase{"AboveTheLevel", 8, 9, 5, 1, 20, 5, 20, nullptr},
                             CreditCase{"NewHighestBalanceInWholeCredits", 120.75, 20, 5, 1, 20, 5, 120,
                                        nullptr},
                             // Turned off by the user: a top-up does not re-arm, and nothing warns.
                             CreditCase{"OffTopUpDoesNotRearm", 20, 12, 0, 0, 12, 0, 20, nullptr},
                             CreditCase{"OffNoWarning", 4.5, 6, 5, 0, 20, 5, 20, nullptr}),
                         [](const auto& info) { return info.param.name; });

class CreditRequestTest : public test::TransferTest {};

TEST_F(CreditRequestTest, FailedCreditRequestChangesNothing) {
    GetSettingsFile().SetPassword("wrong");
    GetSettingsFile().SetAvailableCredits(7);
    CheckCreditBalance();
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kCreditCountValid), 0);
    EXPECT_FLOAT_EQ(GetSettingsFile().GetAvailableCredits(), 7.0f);
    EXPECT_TRUE(Events().empty());
}

}  // namespace
}  // namespace missivant
