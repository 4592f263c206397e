// The sender list of the compose windows over the sender-id manager: filling it
// when a window opens (fetch, stored list, no sender ids for dialling code 27),
// selecting the message's sender, refilling it after a fetch and after the
// settings' sender-id page, releasing the window; and the idle-update timer rule.
#include <gtest/gtest.h>

#include <functional>

#include "compose/ComposeIdleUpdate.h"
#include "compose/SenderIdChoice.h"
#include "gateway/TransferFixture.h"
#include "platform/OnlineCheck.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Keeps the list in memory so that tests can compare its entries and selected index directly. An
// index outside the list, such as -1 after a reset, reads as empty text.
class FakeCombo final : public ISenderCombo {
public:
    std::vector<std::string> entries;
    int selected = -1;
    int GetCount() const override { return static_cast<int>(entries.size()); }
    std::string GetText() const override {
        return selected >= 0 && selected < GetCount() ? entries[static_cast<std::size_t>(selected)]
                                                      : std::string();
    }
    void ResetContent() override {
        entries.clear();
        selected = -1;
    }
    int AddString(const std::string& text) override {
        entries.push_back(text);
        return GetCount() - 1;
    }
    void SetCurSel(int index) override { selected = index; }
};

class FixedOnline final : public IOnlineCheck {
public:
    bool online = false;
    bool IsOnline() override { return online; }
};

class ScriptedPage final : public ISenderIdSettingsPage {
public:
    std::function<void()> onShow;
    int shown = 0;
    bool ShowSenderIdPage() override {
        ++shown;
        if (onShow) onShow();
        return true;
    }
};

constexpr char kXmlRpc[] = "/xmlrpc/1.0";

// Installs its own online check and message boxes, and points a manager at the profile folder that
// StoreList writes to. Each test builds its CSenderIdChoice as a local, so it is destroyed before
// the manager and combo it refers to.
class SenderIdChoiceTest : public test::TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        SetOnlineCheck(&online);
        SetMessageBoxes(&boxes);
        manager.SetDataFolder(profile.path().string());
    }
    // The fetch thread is joined first so that it cannot still be running when the installed
    // pointers are cleared and the members destroyed. The base tear-down comes last, the reverse
    // of the set-up.
    void TearDown() override {
        manager.JoinThread();
        SetSenderIdSettingsPage(nullptr);
        SetMessageBoxes(nullptr);
        SetOnlineCheck(nullptr);
        TransferTest::TearDown();
    }
    void StoreList(const std::vector<std::string>& ids) {
        CSenderIDs stored;
        stored.ids = ids;
        stored.Scramble();
        ASSERT_TRUE(stored.SaveToFile((profile.path() / CSenderIDManager::kFileName).string()));
    }
    // Pumps the UI, with a time limit, until the thread ends, joins it, then runs what is still
    // queued, so that a refill notice has been handled before the checks that follow. A timeout
    // leaves this helper, not the calling test.
    void WaitForFetch() {
        ASSERT_TRUE(ui.RunUntil([&] { return !manager.IsRunning(); }, 60'000));
        manager.JoinThread();
        ui.RunPending();
    }
    // The reply-able number heads every expected list, so List({}) has one entry and the first
    // sender id sits at index 1.
    static std::vector<std::string> List(std::initializer_list<const char*> ids) {
        std::vector<std::string> out{kReplyableNumberEntry};
        for (const char* id : ids) out.emplace_back(id);
        return out;
    }

    FixedOnline online;
    test::ScriptedBoxes boxes;
    CSenderIDManager manager;
    FakeCombo combo;
};

TEST_F(SenderIdChoiceTest, OffLineTheStoredListIsReadAndTheMessagesSenderSelected) {
    // The blank id must not reach the combo: the lists expected below hold just Acme and Beta.
    StoreList({"Acme", "", "Beta"});
    GetSettingsFile().SetValue(settings_keys::kDefaultSenderId, "Acme");
    CSenderIdChoice choice(&manager, combo);
    choice.Fill();
    // Fill has loaded the stored list but shows the fixed entry alone; the ids appear with Select.
    EXPECT_EQ(combo.entries, List({}));
    EXPECT_EQ(combo.selected, 0);
    EXPECT_TRUE(manager.IsLoaded());
    EXPECT_FALSE(manager.IsRunning());

    struct Case {
        const char* name;
        const char* wanted;  // null: no sender of the message's own
        int selected;
    };
    // With the reply-able number at 0, Acme at 1 and Beta at 2, an unknown sender falls back to 0.
    // Null and empty differ: null takes the default sender set above, Acme, while empty asks for
    // the reply-able number.
    const Case cases[] = {
        {"the message's sender", "Beta", 2},
        {"no sender: the reply-able number", "", 0},
        {"a sender the account no longer has", "Gone", 0},
        {"none of its own: the default sender", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to what Fill leaves, so no case starts from the previous one's selection.
        combo.ResetContent();
        combo.AddString(kReplyableNumberEntry);
        const std::string wanted = c.wanted != nullptr ? c.wanted : "";
        EXPECT_TRUE(choice.Select(c.wanted != nullptr ? &wanted : nullptr));
        EXPECT_EQ(combo.entries, List({"Acme", "Beta"}));
        EXPECT_EQ(combo.selected, c.selected);
    }
    EXPECT_TRUE(sim->RequestsTo(kXmlRpc).empty());
}

TEST_F(SenderIdChoiceTest, OnLineAFetchStartsAndItsNoticeRefillsTheListKeepingTheChoice) {
    sim->Account().SetSenderIds({"Acme", "Zed"});
    online.online = true;
    int refilled = 0;
    CSenderIdChoice choice(&manager, combo);
    choice.SetOnRefilled([&] { ++refilled; });
    choice.Fill();
    EXPECT_TRUE(choice.Select(nullptr));
    WaitForFetch();
    EXPECT_EQ(sim->RequestsTo(kXmlRpc).size(), 1u);
    EXPECT_EQ(refilled, 1);
    EXPECT_EQ(combo.entries, List({"Acme", "Zed"}));
    EXPECT_EQ(combo.selected, 0);

    // A later window finds the list fetched: no second fetch.
    combo.SetCurSel(2);
    FakeCombo second;
    CSenderIdChoice later(&manager, second);
    later.Fill();
    EXPECT_FALSE(manager.IsRunning());
    const std::string zed = "Zed";
    later.Select(&zed);
    EXPECT_EQ(second.selected, 2);

    // A fetch that finishes refills every registered list; the choice stays.
    sim->Account().SetSenderIds({"Acme", "New", "Zed"});
    ASSERT_TRUE(manager.StartRetrieval(false));
    WaitForFetch();
    EXPECT_EQ(refilled, 2);
    EXPECT_EQ(combo.entries, List({"Acme", "New", "Zed"}));
    // Zed moved from index 2 to 3 when New came in before it, so the choice is kept by text and
    // not by index.
    EXPECT_EQ(combo.GetText(), "Zed");

    // A released window hears of no fetch any more.
    choice.Release();
    sim->Account().SetSenderIds({"Only"});
    ASSERT_TRUE(manager.StartRetrieval(false));
    WaitForFetch();
    // The counter stays at 2 while the second list, still registered, takes the new ids.
    EXPECT_EQ(refilled, 2);
    EXPECT_EQ(second.entries, List({"Only"}));
}

TEST_F(SenderIdChoiceTest, FromOpensTheSenderIdPageAndRefillsTheListAfterIt) {
    StoreList({"Acme"});
    CSenderIdChoice choice(&manager, combo);
    choice.Fill();
    const std::string acme = "Acme";
    choice.Select(&acme);
    ASSERT_EQ(combo.selected, 1);

    // Without the settings dialog nothing is shown and the list stays as it was.
    choice.ManageSenderIds();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(combo.entries, List({"Acme"}));
    EXPECT_EQ(combo.GetText(), "Acme");

    ScriptedPage page;
    page.onShow = [&] {
        StoreList({"Acme", "Beta"});  // the page fetched the account's list again
        // Storing alone changes the file; loading it gives the manager the two ids that the refill
        // then shows.
        manager.LoadFromFile(nullptr);
    };
    SetSenderIdSettingsPage(&page);
    choice.ManageSenderIds();
    EXPECT_EQ(page.shown, 1);
    EXPECT_EQ(combo.entries, List({"Acme", "Beta"}));
    EXPECT_EQ(combo.GetText(), "Acme");
}

TEST_F(SenderIdChoiceTest, DiallingCode27HasNoSenderIdsAndNoFetch) {
    GetSettingsFile().SetCountryCode("27");
    // Both sources are available, a stored list and an online state, so the single entry and the
    // unloaded manager below come from the dialling code alone.
    StoreList({"Acme"});
    online.online = true;
    CSenderIdChoice choice(&manager, combo);
    choice.Fill();
    const std::string acme = "Acme";
    EXPECT_TRUE(choice.Select(&acme));
    EXPECT_EQ(combo.entries, List({}));
    EXPECT_EQ(combo.selected, 0);
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_TRUE(sim->RequestsTo(kXmlRpc).empty());
}

TEST_F(SenderIdChoiceTest, WithoutAManagerTheMessageKeepsItsOwnSender) {
    CSenderIdChoice choice(nullptr, combo);
    choice.Fill();
    const std::string own = "Acme";
    // With no manager list to check against, the message's sender is added as an entry, unlike the
    // unknown sender with a manager, which falls back to index 0.
    choice.Select(&own);
    EXPECT_EQ(combo.entries, List({"Acme"}));
    EXPECT_EQ(combo.selected, 1);
    // Select rebuilds the list: Acme from the call before is gone again.
    choice.Select(nullptr);
    EXPECT_EQ(combo.entries, List({}));
    EXPECT_EQ(combo.selected, 0);
}

TEST(ComposeIdleUpdateTest, TheTimerRunsOnlyForAnActiveWindowOverAHiddenMainWindow) {
    using Step = CComposeIdleUpdate::Step;
    struct Event {
        const char* name;
        std::function<Step(CComposeIdleUpdate&)> apply;
        Step step;
        bool running;
    };
    const auto activate = [](bool active, bool hidden) {
        return [=](CComposeIdleUpdate& rule) { return rule.OnActivate(active, hidden); };
    };
    const auto tick = [](bool hidden) {
        return [=](CComposeIdleUpdate& rule) { return rule.OnTick(hidden); };
    };
    // The events run in order against one rule, so each expectation depends on the rows before it.
    // A step reports a change: Start when an active window meets a hidden main window and nothing
    // runs, Stop when a running timer loses that condition, None otherwise. A tick can stop the
    // timer but does not start it, as the tick after the stop shows.
    const Event events[] = {
        {"activated over a shown main window", activate(true, false), Step::None, false},
        {"activated over a hidden main window", activate(true, true), Step::Start, true},
        {"activated again", activate(true, true), Step::None, true},
        {"a tick while hidden", tick(true), Step::None, true},
        {"deactivated", activate(false, true), Step::Stop, false},
        {"a tick after the stop", tick(true), Step::None, false},
        {"activated again while hidden", activate(true, true), Step::Start, true},
        {"a tick once the main window shows", tick(false), Step::Stop, false},
        {"activated while hidden once more", activate(true, true), Step::Start, true},
        {"activated with the main window shown", activate(true, false), Step::Stop, false},
        {"hidden again", activate(true, true), Step::Start, true},
        {"the window ends", [](CComposeIdleUpdate& rule) { return rule.OnEnd(); }, Step::Stop, false},
        {"ended twice", [](CComposeIdleUpdate& rule) { return rule.OnEnd(); }, Step::None, false},
    };
    CComposeIdleUpdate rule;
    for (const Event& e : events) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.apply(rule), e.step);
        EXPECT_EQ(rule.IsRunning(), e.running);
    }
    EXPECT_EQ(CComposeIdleUpdate::kIntervalMs, 100);
}

}  // namespace
}  // namespace missivant
