// The browser hosts' decisions: navigation sorting, the phone preview's and the
// preview pane's gates, the help launcher's outcomes, the skinned dialog's
// background placement, and the screen scale with its preview zooms.
#include <gtest/gtest.h>

#include "kit/BrowserRules.h"
#include "kit/DpiScale.h"

namespace missivant::test {
namespace {

// The scheme decides, in upper or lower case, and must match as a whole: "apps:" is not "app:".
// What follows "app:" is the command and may be empty. A command name inside a web address stays
// part of the address, and of the about: addresses listed, about:blank is internal while the one
// with a page name is refused.
TEST(BrowserRulesTest, NavigationsAreSortedByScheme) {
    struct Row {
        const char* url;
        NavigationKind kind;
        const char* command;
    } rows[] = {
        {"app:send_std", NavigationKind::AppCommand, "send_std"},
        {"APP:purchase_credits", NavigationKind::AppCommand, "purchase_credits"},
        {"App:", NavigationKind::AppCommand, ""},
        {"https://www.example.com/buy?send_std", NavigationKind::External, ""},
        {"http://example.com/", NavigationKind::External, ""},
        {"mailto:support@example.com", NavigationKind::External, ""},
        {"res:///usr/bin/missivant/HOME.HTM", NavigationKind::Internal, ""},
        {"file:///tmp/a.qvrx.rv5510", NavigationKind::Internal, ""},
        {"about:blank", NavigationKind::Internal, ""},
        {"javascript:alert(1)", NavigationKind::Refused, ""},
        {"ftp://example.com/", NavigationKind::Refused, ""},
        {"about:rmaction.aspx?av=stop", NavigationKind::Refused, ""},
        {"apps:send_std", NavigationKind::Refused, ""},
    };
    for (const auto& row : rows) {
        const NavigationDecision decision = ClassifyNavigation(row.url);
        EXPECT_EQ(decision.kind, row.kind) << row.url;
        EXPECT_EQ(decision.command, row.command) << row.url;
    }
}

// The gate starts closed and AllowNext opens it. It stays open through redirects and closes when a
// load that belongs to the allowed navigation ends.
TEST(BrowserRulesTest, ThePhoneGateLetsOnlyTheProgramsOwnNavigationThrough) {
    CNavigationGate gate;
    EXPECT_FALSE(gate.MayNavigate());  // a link clicked in the preview
    gate.AllowNext();
    EXPECT_TRUE(gate.MayNavigate());
    gate.OnNavigationStarted("http://a/redirect");
    gate.OnNavigationStarted("http://a/page");  // a redirect goes through too
    // This address was not among those started, so its end must not close the gate on the load
    // still under way.
    gate.OnNavigated("res:///p/BLANK.HTM");     // an earlier load cancelled by this one
    EXPECT_TRUE(gate.MayNavigate());
    gate.OnNavigated("http://a/page");
    EXPECT_FALSE(gate.MayNavigate());
    // A repeated end report leaves the gate closed.
    gate.OnNavigated("http://a/page");
    EXPECT_FALSE(gate.MayNavigate());
}

// Unlike the phone gate, this one compares no addresses: the first OnLoaded closes it, and another
// BeginRequest is needed to open it again.
TEST(BrowserRulesTest, ThePreviewPaneLoadsOneDocumentPerRequest) {
    CSingleDocumentGate gate;
    gate.BeginRequest();
    EXPECT_TRUE(gate.MayNavigate());
    gate.OnLoaded();
    EXPECT_FALSE(gate.MayNavigate());
    EXPECT_TRUE(gate.IsBlocked());
    gate.BeginRequest();
    EXPECT_TRUE(gate.MayNavigate());
}

// The checks have an order: an empty name wins over everything, then a missing file wins over the
// command. With a file present, 1, 2 and 3 choose contents, index and search, and the other
// numbers tried, 0, 4 and -1, do nothing.
TEST(BrowserRulesTest, HelpOutcomes) {
    struct Row {
        const char* file;
        bool exists;
        int command;
        HelpOutcome outcome;
    } rows[] = {
        {"", false, 1, HelpOutcome::NoFileName},       {"", true, 1, HelpOutcome::NoFileName},
        {"h.htb", false, 1, HelpOutcome::FileMissing}, {"h.htb", false, 0, HelpOutcome::FileMissing},
        {"h.htb", true, 0, HelpOutcome::Nothing},      {"h.htb", true, 4, HelpOutcome::Nothing},
        {"h.htb", true, -1, HelpOutcome::Nothing},     {"h.htb", true, 1, HelpOutcome::Contents},
        {"h.htb", true, 2, HelpOutcome::Index},        {"h.htb", true, 3, HelpOutcome::Search},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DecideHelp(row.file, row.exists, row.command), row.outcome)
            << row.file << " " << row.command;
    EXPECT_EQ(HelpBookFileName("quorvexhelp.chm"), "quorvexhelp.htb");
    // The dot belongs to the folder name, so the extension is appended instead of replacing
    // everything after that dot.
    EXPECT_EQ(HelpBookFileName("dir.v2/help"), "dir.v2/help.htb");
    // The window starts at 25, 25 and is 50 narrower and 75 lower than the screen: 1280 - 50 =
    // 1230 and 1024 - 75 = 949.
    EXPECT_EQ(PlaceHelpWindow(1280, 1024), (HelpWindowPlace{25, 25, 1230, 949}));
}

TEST(BrowserRulesTest, SkinnedBackgroundPlacement) {
    // An image or an area without width gives no blits; for tiling, a zero width could not be
    // stepped across the area.
    EXPECT_TRUE(SkinBlits(kSkinTiled, 0, 10, 100, 100).empty());
    EXPECT_TRUE(SkinBlits(kSkinNormal, 10, 10, 0, 100).empty());
    EXPECT_EQ(SkinBlits(kSkinNormal, 50, 40, 100, 80), (std::vector<SkinBlit>{{0, 0, 100, 80}}));
    EXPECT_EQ(SkinBlits(kSkinResize, 50, 40, 100, 80), (std::vector<SkinBlit>{{0, 0, 100, 80}}));
    EXPECT_EQ(SkinBlits(kSkinStretched, 50, 40, 100, 80), (std::vector<SkinBlit>{{0, 0, 100, 80}}));
    // Half the spare room goes on each side: (100 - 50) / 2 = 25 and (80 - 40) / 2 = 20.
    EXPECT_EQ(SkinBlits(kSkinCentred, 50, 40, 100, 80), (std::vector<SkinBlit>{{25, 20, 50, 40}}));
    // An image wider than the area gets a negative offset, (100 - 200) / 2 = -50, and keeps its
    // full size.
    EXPECT_EQ(SkinBlits(kSkinCentred, 200, 40, 100, 80), (std::vector<SkinBlit>{{-50, 20, 200, 40}}));
    const auto tiles = SkinBlits(kSkinTiled, 40, 30, 100, 60);
    ASSERT_EQ(tiles.size(), 6u);  // 3 across, 2 down
    EXPECT_EQ(tiles.front(), (SkinBlit{0, 0, 40, 30}));
    // The last tile spans 80 to 120 in an area 100 wide: tiles at the edge are not cut to fit.
    EXPECT_EQ(tiles.back(), (SkinBlit{80, 30, 40, 30}));
}

// The larger of the two densities counts, as a percentage of 96: 120 gives 125 and 144 gives 150.
// For 100 the exact value is 104.17, cut to 104.
TEST(DpiScaleTest, ScaleFromPixelsPerInch) {
    EXPECT_EQ(ScreenScaleFromPpi(96, 96), 100);
    EXPECT_EQ(ScreenScaleFromPpi(120, 96), 125);
    EXPECT_EQ(ScreenScaleFromPpi(96, 144), 150);
    EXPECT_EQ(ScreenScaleFromPpi(100, 100), 104);  // truncated
    EXPECT_EQ(CDpiScale::FromPpi(192, 192).GetScale(), 200);
}

// The zooms do not grow in proportion to the scale: from 100 to 200 the compose zoom goes from 25
// to 103 and the phone zoom from 40 to 176. One step above 125 and above 150, the phone zoom rises
// by 1 while the compose zoom stays.
TEST(DpiScaleTest, ZoomTable) {
    struct Row {
        int scale, compose, phone;
    } rows[] = {
        {100, 25, 40},  {110, 29, 50},  {125, 36, 65},   {126, 36, 66},   {150, 58, 103},
        {151, 58, 104}, {175, 80, 139}, {200, 103, 176}, {250, 148, 249}, {300, 193, 322},
    };
    for (const auto& row : rows) {
        const CDpiScale scale(row.scale);
        EXPECT_EQ(scale.GetComposePreviewZoom(), row.compose) << row.scale;
        EXPECT_EQ(scale.GetPhonePreviewZoom(), row.phone) << row.scale;
    }
}

}  // namespace
}  // namespace missivant::test
