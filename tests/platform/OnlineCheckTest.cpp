#include <gtest/gtest.h>

#include "platform/GioOnlineCheck.h"
#include "platform/OnlineCheck.h"

namespace missivant {
namespace {

TEST(GioOnlineCheck, AnswersFromGLibsNetworkMonitor) {
    // The answer depends on this machine's network; it must come without
    // failing, and the same monitor answers the same way twice in a row.
    GioOnlineCheck check;
    const bool first = check.IsOnline();
    EXPECT_EQ(check.IsOnline(), first);
    EXPECT_FALSE(check.IsGlobalOfflineMode());
    EXPECT_FALSE(check.GoOnline());

    SetOnlineCheck(&check);
    EXPECT_EQ(&OnlineCheck(), &check);
    SetOnlineCheck(nullptr);
    EXPECT_NE(&OnlineCheck(), &check);
}

}  // namespace
}  // namespace missivant
