/*
 * Fills real wx combo boxes, choices and a list box and checks their items, the numbers attached
 * to them and the selection. The controls are children of a frame that is never shown, and the
 * small data files lie in a temporary folder that folders() passes to the fill functions. The last
 * test sends lines from a worker thread to a list box through a dispatcher run by the test's own
 * thread.
 */
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/Dispatcher.h"
#include "kit/ui/ComboFill.h"
#include "kit/ui/WxListBoxLines.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class ComboFillTest : public testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "combo test");
        std::ofstream(dir_ / "countries.dat", std::ios::binary)
            << "AD\t376\tAndorra\r\nGB\t44\tUnited Kingdom\r\nUS\t1\tUnited States\r\nCA\t1\tCanada\r\n";
        std::ofstream(dir_ / "zones.dat", std::ios::binary) << "(UTC+00:00) London\r\n(UTC+01:00) Berlin\r\n";
    }
    // Destroying the frame takes its child controls with it, so the tests do not delete the
    // controls they create.
    void TearDown() override { frame_->Destroy(); }
    // The first folder does not exist, so the lists have to come from the second one.
    ListFolders folders() const { return {dir_ / "no-profiles", dir_.path()}; }

    test::TempDir dir_;
    wxFrame* frame_ = nullptr;
};

TEST_F(ComboFillTest, CountryComboShowsItemsDataAndSelection) {
    auto* combo =
        new wxComboBox(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    FillCountryCombo("countries.dat", combo, "44", "GB", folders());
    // Four countries and the prompt at index 0 make five items, so the second line of the file,
    // GB, is at index 2.
    ASSERT_EQ(combo->GetCount(), 5u);
    EXPECT_EQ(combo->GetString(0), "<select your country>");
    EXPECT_EQ(combo->GetString(2), "United Kingdom (GB)");
    EXPECT_EQ(GetComboItemData(combo, 0), 0);
    EXPECT_EQ(GetComboItemData(combo, 2), 44);
    EXPECT_EQ(GetComboItemData(combo, 4), 1);
    EXPECT_EQ(combo->GetSelection(), 2);

    auto* choice = new wxChoice(frame_, wxID_ANY);
    // Code 1 fits both the United States and Canada. With no country given, the one that comes
    // first in the file is selected.
    FillCountryCombo("countries.dat", choice, "1", "", folders());
    EXPECT_EQ(choice->GetStringSelection(), "United States (US)");
    FillCountryCombo("", choice, "1", "", folders());  // nothing happens
    EXPECT_EQ(choice->GetCount(), 5u);
}

TEST_F(ComboFillTest, SortedComboSelectsTheChosenCountry) {
    auto* combo = new wxComboBox(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY | wxCB_SORT);
    FillCountryCombo("countries.dat", combo, "", "US", folders());
    ASSERT_EQ(combo->GetCount(), 5u);
    EXPECT_EQ(combo->GetString(0), "<select your country>");
    EXPECT_EQ(combo->GetString(1), "Andorra (AD)");
    EXPECT_EQ(combo->GetString(2), "Canada (CA)");
    EXPECT_EQ(combo->GetStringSelection(), "United States (US)");
    EXPECT_EQ(GetComboItemData(combo, combo->GetSelection()), 1);
    // In file order index 2 would hold the United Kingdom with 44. After sorting it is Canada, and
    // its number 1 has to have moved with it.
    EXPECT_EQ(GetComboItemData(combo, 2), 1);
}

TEST_F(ComboFillTest, TimeZoneCombo) {
    auto* combo =
        new wxComboBox(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    // The combo is filled and the zone selected although the result is false: the result tells
    // whether the list is complete, not whether it was loaded.
    EXPECT_FALSE(FillTimeZoneCombo("zones.dat", combo, "(UTC+01:00) Berlin", folders()));  // a short list
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 2);
    // An empty file name also gives false and leaves the three items in place.
    EXPECT_FALSE(FillTimeZoneCombo("", combo, "", folders()));
    EXPECT_EQ(combo->GetCount(), 3u);

    // The shipped list beside the program is complete.
    auto* shipped = new wxChoice(frame_, wxID_ANY);
    // Takes the folder of the running test program from the Linux /proc link, so the current
    // directory does not matter.
    const ListFolders beside{"", fs::read_symlink("/proc/self/exe").parent_path()};
    EXPECT_TRUE(FillTimeZoneCombo("timezones.dat", shipped, "(UTC+00:00) London", beside));
    EXPECT_EQ(shipped->GetStringSelection(), "(UTC+00:00) London");
    auto* other = new wxChoice(frame_, wxID_ANY);
    // An unknown zone does not affect the result; the selection falls back to item 0.
    EXPECT_TRUE(FillTimeZoneCombo("timezones.dat", other, "nowhere", beside));
    EXPECT_EQ(other->GetSelection(), 0);
}

TEST_F(ComboFillTest, ListBoxLinesFromAWorkerArriveOnTheUiThread) {
    auto* list = new wxListBox(frame_, wxID_ANY);
    WxListBoxLines lines(list);
    QueueDispatcher dispatcher;
    dispatcher.AdoptCurrentThread();
    ScopedUiDispatcher scope(&dispatcher);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ListBoxAddLine(&lines, "Testing port 443...");
        ListBoxAddLine(&lines, "");
        ListBoxAddLine(&lines, "Port 443 is accessible.");
        done = true;
    });
    // This thread has to serve the queue while the worker adds its lines, so RunUntil comes before
    // join. The flag is atomic because both threads use it.
    EXPECT_TRUE(dispatcher.RunUntil([&] { return done.load(); }));
    worker.join();
    // Three calls give two lines, as the empty text is not added.
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "Testing port 443...");
    EXPECT_EQ(list->GetString(1), "Port 443 is accessible.");
}

}  // namespace
}  // namespace missivant
