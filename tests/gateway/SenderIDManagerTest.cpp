// The sender-ID list: "userdata_fs2.dat" byte for byte (archive string array of
// scrambled ids), the fetch from the simulator's XML-RPC call, the notices to
// waiting windows after every fetch (also a failed one, and one that threw),
// failure events, and the filling of sender combos.
#include <gtest/gtest.h>

#include <stdexcept>

#include "gateway/SenderIDManager.h"
#include "gateway/TransferFixture.h"

namespace missivant {
namespace {

// The tests follow a list of sender ids from three sides: its stored bytes, its replacement by a
// fetch, and its display in a combo. On disk each character is shifted up by 5, and loading undoes
// the shift, so callers see plain ids. The manager takes its data folder first and learns its file
// name from the first load, after which a null name means the same file. A fetch runs on its own
// thread while the test pumps the UI loop, then stores the list and notifies the registered
// windows.
constexpr char kXmlRpc[] = "/xmlrpc/1.0";

// Takes ints so that values above 0x7F and sums such as 'A' + 5 can be listed without narrowing
// errors.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// --- the file ---------------------------------------------------------------------

TEST(SenderIdFile, IdsAreStoredScrambledInTheArchiveForm) {
    test::TempDir dir;
    CSenderIDManager manager;
    manager.SetDataFolder(dir.path().string());
    CSenderIDs ids;
    ids.ids = {"ABC", "x", ""};
    // Saving goes through the manager's list: load a file made by hand, save it back.
    const std::string image = Bytes({0x03, 0x00,                       // three ids
                                     0x03, 'A' + 5, 'B' + 5, 'C' + 5,  // "ABC" scrambled
                                     0x01, 'x' + 5,                    // "x"
                                     0x00});                           // ""
    dir.Write("userdata_fs2.dat", image);
    ASSERT_TRUE(manager.LoadFromFile(CSenderIDManager::kFileName));
    EXPECT_TRUE(manager.IsLoaded());
    EXPECT_EQ(manager.GetSenderIds(), ids.ids);
    // Null means the name given to LoadFromFile, so a save with null needs an earlier load.
    ASSERT_TRUE(manager.SaveToFile(nullptr));
    EXPECT_EQ(test::ReadFile(dir / "userdata_fs2.dat"), image);
}

TEST(SenderIdFile, LongIdUsesTheThreeByteLengthAndReadsBackUnchanged) {
    test::TempDir dir;
    CSenderIDs ids;
    ids.ids = {std::string(300, 'S')};
    // Scramble changes the ids in place and must come before SaveToFile when the list is saved
    // without the manager.
    ids.Scramble();
    ASSERT_TRUE(ids.SaveToFile((dir / "userdata_fs2.dat").string()));
    const std::string file = test::ReadFile(dir / "userdata_fs2.dat");
    ASSERT_EQ(file.size(), 2u + 3u + 300u);
    // The count is 1. A length of 300 does not fit one byte, so 0xFF announces a two-byte length:
    // 300 = 0x012C, stored as 2C 01.
    EXPECT_EQ(file.substr(0, 5), Bytes({0x01, 0x00, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(file[5], static_cast<char>('S' + 5));

    CSenderIDManager manager;
    manager.SetDataFolder(dir.path().string());
    ASSERT_TRUE(manager.LoadFromFile(CSenderIDManager::kFileName));
    EXPECT_EQ(manager.GetSenderIds(), std::vector<std::string>{std::string(300, 'S')});
}

TEST(SenderIdFile, IdsThatScrambleOutsideAsciiAndWindowsBytesReadBack) {
    test::TempDir dir;
    // '{' and '~' scramble to bytes above 0x7F; 0xE9 is "é" in a Windows-made file.
    dir.Write("userdata_fs2.dat",
              Bytes({0x02, 0x00, 0x02, '{' + 5, '~' + 5, 0x03, 'Z' + 5, 0xE9 + 5, 0x21 + 5}));
    CSenderIDManager manager;
    manager.SetDataFolder(dir.path().string());
    ASSERT_TRUE(manager.LoadFromFile(CSenderIDManager::kFileName));
    // The shift has to be undone on unsigned bytes: '{' is 0x7B and is stored as 0x80. The byte
    // 0xE9 comes back as the two UTF-8 bytes C3 A9, so ids are UTF-8 in memory.
    EXPECT_EQ(manager.GetSenderIds(), (std::vector<std::string>{"{~", "Z\xc3\xa9!"}));
}

TEST(SenderIdFile, MissingOrBrokenFileLeavesAnEmptyLoadedList) {
    test::TempDir dir;
    CSenderIDManager manager;
    manager.SetDataFolder(dir.path().string());
    EXPECT_FALSE(manager.LoadFromFile(nullptr));  // no name yet
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_FALSE(manager.LoadFromFile(CSenderIDManager::kFileName));
    // Loaded means that a load by name was tried, not that it succeeded.
    EXPECT_TRUE(manager.IsLoaded());
    // The count promises five ids and the first claims three characters, but one byte follows.
    // Nothing of the partial read may remain in the list.
    dir.Write("userdata_fs2.dat", Bytes({0x05, 0x00, 0x03, 'A'}));  // ends early
    EXPECT_FALSE(manager.LoadFromFile(nullptr));
    EXPECT_TRUE(manager.GetSenderIds().empty());
}

// --- the fetch ----------------------------------------------------------------------

class RecordingWindow : public ISenderIdWindow {
public:
    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<int> notices;
    int wrongThread = 0;
    void OnSenderIdNotice(int messageId) override {
        if (std::this_thread::get_id() != uiThread) ++wrongThread;
        notices.push_back(messageId);
    }
};

class SenderIdFetchTest : public test::TransferTest {
protected:
    // The base class goes first because the profile folder comes from it. The load result is
    // ignored: it is called for the file name, and a new profile has no such file.
    void SetUp() override {
        TransferTest::SetUp();
        manager = std::make_unique<CSenderIDManager>();
        manager->SetDataFolder(profile.path().string());
        manager->LoadFromFile(CSenderIDManager::kFileName);  // names the file
    }
    void TearDown() override {
        // The manager goes before the base class takes down the environment that its fetch uses.
        manager.reset();
        TransferTest::TearDown();
    }
    // Pumping the loop lets the worker's notices reach the windows; the thread is joined after it
    // has stopped running. A failed ASSERT here leaves this helper only, not the test that called
    // it.
    void Fetch(bool report) {
        ASSERT_TRUE(manager->StartRetrieval(report));
        ASSERT_TRUE(ui.RunUntil([&] { return !manager->IsRunning(); }, 60'000));
        manager->JoinThread();
    }
    std::unique_ptr<CSenderIDManager> manager;
};

TEST_F(SenderIdFetchTest, FetchReplacesTheListSavesItAndNotifiesRegisteredWindows) {
    // The empty id in the middle is dropped, so two ids are expected in the list and in the file.
    sim->Account().SetSenderIds({"Acme", "", "447700900123"});
    RecordingWindow compose;
    RecordingWindow settingsPage;
    RecordingWindow closed;
    manager->RegisterWindow(&compose, 1038);
    manager->RegisterWindow(&settingsPage, 1000);
    manager->RegisterWindow(&settingsPage, 1039);  // a second registration replaces the message
    manager->RegisterWindow(&closed, 1038);
    // Unregistering must hold: the manager may not call a window that has been closed.
    manager->UnregisterWindow(&closed);
    Fetch(true);

    const auto requests = sim->RequestsTo(kXmlRpc);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("<methodName>userApi.listSenderIds</methodName>"), std::string::npos);
    EXPECT_EQ(manager->GetSenderIds(), (std::vector<std::string>{"Acme", "447700900123"}));
    EXPECT_TRUE(manager->IsRetrieved());
    EXPECT_EQ(manager->GetResultCode(), 0);
    EXPECT_EQ(manager->GetLastRetrievalTime(), kNow);
    // Two ids, then length 4 for "Acme" and 0x0C = 12 for the digits, each character shifted by 5.
    EXPECT_EQ(
        test::ReadFile(profile / "userdata_fs2.dat"),
        Bytes({0x02,    0x00,    0x04,    'A' + 5, 'c' + 5, 'm' + 5, 'e' + 5, 0x0C,    '4' + 5, '4' + 5,
               '7' + 5, '7' + 5, '0' + 5, '0' + 5, '9' + 5, '0' + 5, '0' + 5, '1' + 5, '2' + 5, '3' + 5}));
    EXPECT_EQ(compose.notices, std::vector<int>{1038});
    EXPECT_EQ(settingsPage.notices, std::vector<int>{1039});
    EXPECT_TRUE(closed.notices.empty());
    EXPECT_EQ(compose.wrongThread + settingsPage.wrongThread, 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(SenderIdFetchTest, FailedFetchKeepsTheListReportsOnlyWhenAskedAndStillNotifies) {
    sim->Account().SetSenderIds({"Acme"});
    Fetch(false);
    ASSERT_EQ(manager->GetSenderIds(), std::vector<std::string>{"Acme"});

    // The wrong password makes the service refuse the call with code 23, after a good fetch has
    // filled the list.
    GetSettingsFile().SetPassword("wrong");
    RecordingWindow compose;
    manager->RegisterWindow(&compose, 1038);
    Fetch(false);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(compose.notices, std::vector<int>{1038});
    EXPECT_EQ(manager->GetSenderIds(), std::vector<std::string>{"Acme"});
    EXPECT_EQ(manager->GetResultCode(), 23);

    Fetch(true);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventNetworkError);
    EXPECT_EQ(events[0].code, 23);
    EXPECT_EQ(events[0].type, "Sender ID");
    EXPECT_EQ(
        events[0].description,
        "Unable to retrieve sender ID's: (23) Authentication failure. See below for a suggested solution.");
    // One notice for each of the two failed fetches: waiting windows are told whether or not an
    // event was asked for.
    EXPECT_EQ(compose.notices.size(), 2u);
    // Unlike a refused send, a failed sender-id fetch does not end the schedule.
    EXPECT_FALSE(schedule.IsFinished());
}

TEST_F(SenderIdFetchTest, FetchThatThrowsStillFinishesAndNotifies) {
    // The exception is raised when the fetch asks for its connection settings, before any request
    // is made.
    environment.connectionSettings = []() -> CInternetSettings { throw std::runtime_error("no settings"); };
    InstallEnvironment();
    RecordingWindow compose;
    manager->RegisterWindow(&compose, 1038);
    Fetch(false);
    // Retrieved means that a fetch has finished, whatever its outcome, so a waiting window does
    // not wait for ever.
    EXPECT_TRUE(manager->IsRetrieved());
    EXPECT_EQ(compose.notices, std::vector<int>{1038});
    const auto events = Events();
    // The event appears although the fetch was started without reporting; that flag silences
    // ordinary failures, not an exception.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventInternalError);
    EXPECT_EQ(events[0].code, 1064);
    EXPECT_EQ(events[0].description, "Unable to retrieve sender ID's: Process Exception");
}

TEST_F(SenderIdFetchTest, SecondStartWhileAFetchRunsIsRefused) {
    // The delayed reply keeps the first fetch running long enough for the second start to meet it.
    sim->AddFault(sim::SimFault::SlowReply(500, kXmlRpc));
    ASSERT_TRUE(manager->StartRetrieval(false));
    EXPECT_FALSE(manager->StartRetrieval(true));
    EXPECT_FALSE(manager->IsRetrieved());
    ASSERT_TRUE(ui.RunUntil([&] { return !manager->IsRunning(); }, 60'000));
    manager->JoinThread();
    EXPECT_EQ(sim->RequestsTo(kXmlRpc).size(), 1u);
    EXPECT_TRUE(Events().empty());  // the refused start did not change the report flag
}

TEST_F(SenderIdFetchTest, ResetForgetsTheListAndDeletesTheFile) {
    sim->Account().SetSenderIds({"Acme"});
    Fetch(false);
    ASSERT_TRUE(std::filesystem::exists(profile / "userdata_fs2.dat"));
    manager->Reset(true);
    EXPECT_FALSE(manager->IsRetrieved());
    EXPECT_FALSE(manager->IsLoaded());
    EXPECT_TRUE(manager->GetSenderIds().empty());
    // After a reset the time is not 0 but this fixed early value, so code must not test for 0 to
    // learn that no fetch took place.
    EXPECT_EQ(manager->GetLastRetrievalTime(), CSettingsFile::LocalTime2000() + 1);
    EXPECT_FALSE(std::filesystem::exists(profile / "userdata_fs2.dat"));
}

// --- sender combos ----------------------------------------------------------------------

class FakeCombo : public ISenderCombo {
public:
    std::vector<std::string> entries;
    std::string text;
    int selected = -1;
    int GetCount() const override { return static_cast<int>(entries.size()); }
    std::string GetText() const override { return text; }
    void ResetContent() override {
        entries.clear();
        selected = -1;
    }
    int AddString(const std::string& s) override {
        entries.push_back(s);
        return static_cast<int>(entries.size()) - 1;
    }
    void SetCurSel(int index) override { selected = index; }
};

struct ComboCase {
    const char* name;
    std::vector<std::string> ids;
    // Null and "" differ: null falls back to the current text or the default sender, while "" asks
    // for the reply-able entry.
    const char* wanted;  // null: none given
    std::vector<std::string> before;
    std::string current;
    std::string defaultSender;
    // The index counts the reply-able entry as 0, so the first id is 1; -1 means no selection.
    int selected;
};

class FillComboTest : public ::testing::TestWithParam<ComboCase> {};

TEST_P(FillComboTest, AddsTheIdsAndSelectsTheWantedOne) {
    const auto& c = GetParam();
    test::TempDir dir;
    CSenderIDs stored;
    stored.ids = c.ids;
    stored.Scramble();
    ASSERT_TRUE(stored.SaveToFile((dir / "userdata_fs2.dat").string()));
    CSenderIDManager manager;
    manager.SetDataFolder(dir.path().string());
    ASSERT_TRUE(manager.LoadFromFile(CSenderIDManager::kFileName));
    GetSettingsFile().SetValue(settings_keys::kDefaultSenderId, c.defaultSender);

    FakeCombo combo;
    combo.entries = c.before;
    combo.text = c.current;
    // The pointer passed below, not this string, carries the difference between no wanted id and
    // an empty one.
    const std::string wanted = c.wanted ? c.wanted : "";
    EXPECT_TRUE(manager.FillSenderCombo(combo, c.wanted ? &wanted : nullptr));
    std::vector<std::string> expected = {"<reply-able number>"};
    for (const auto& id : c.ids)
        if (!id.empty()) expected.push_back(id);
    EXPECT_EQ(combo.entries, expected);
    EXPECT_EQ(combo.selected, c.selected);
    // The settings object is shared with the other tests, so the default sender is put back to
    // empty.
    GetSettingsFile().SetValue(settings_keys::kDefaultSenderId, "");
}

// The order of choice is wanted id, current text, default sender. An unknown wanted id selects
// nothing and does not fall back. "CurrentTextKept" picks Beta at 2 over the default Acme at 1,
// and in "DefaultSender" Beta is at 2 because the blank id is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillComboTest,
    ::testing::Values(ComboCase{"WantedId", {"Acme", "Beta"}, "Beta", {}, "", "", 2},
                      ComboCase{"WantedNotInList", {"Acme", "Beta"}, "Gamma", {}, "", "", -1},
                      ComboCase{"EmptyWantedIsReplyable", {"Acme"}, "", {}, "", "Acme", 0},
                      ComboCase{"EmptyListNothingWanted", {}, nullptr, {}, "", "", 0},
                      ComboCase{"CurrentTextKept",
                                {"Acme", "Beta"},
                                nullptr,
                                {"<reply-able number>", "Acme", "Beta"},
                                "Beta",
                                "Acme",
                                2},
                      ComboCase{"DefaultSender", {"Acme", "", "Beta"}, nullptr, {}, "", "Beta", 2},
                      ComboCase{"ReplyableText", {"Acme"}, "<reply-able number>", {}, "", "", 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace missivant
