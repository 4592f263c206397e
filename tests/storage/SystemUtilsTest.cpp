/*
 * Checks the helpers around the application: guessing the type of an import file, finding data
 * folders, asking the user to connect, reading route tables, pumping messages, running a worker
 * thread and adding list box lines from other threads. Fakes stand in for the network check, the
 * message boxes, the pump and the list box, and record what reaches them. They are installed
 * through process-wide setters that take plain pointers, so a test must reset them to null before
 * its fake dies. Environment variables are shared by the process too and are put back by a guard
 * object.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Dispatcher.h"
#include "platform/FileLock.h"
#include "platform/MessagePump.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "platform/WorkerThread.h"
#include "storage/SystemUtils.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Sets environment variables for one test and restores them.
class EnvGuard {
public:
    // Entries are stored newest first, so a variable changed several times is stepped back through
    // its values and ends with the one it had before the test.
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value) {
        // The old value has to be captured before setenv replaces it.
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name) {
        Save(name);
        unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        // The value is copied at once because a later setenv may invalidate the pointer from
        // getenv. An empty optional marks a variable that was not set, which differs from one set
        // to an empty text.
        saved_.insert(saved_.begin(), {name, old ? std::optional<std::string>(old) : std::nullopt});
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DetectFileType, ContentTable) {
    test::TempDir dir;
    const std::string text260(260, 'a');
    struct Case {
        const char* name;
        // A std::string keeps zero bytes, but a plain literal would stop at the first one. Rows
        // with a zero byte therefore pass an explicit length.
        std::string bytes;
        ImportFileType expected;
    } cases[] = {
        {"tabs.dat", "Name\tNumber\r\nAnn\t07700900123\r\n", ImportFileType::Text},
        {"empty.dat", "", ImportFileType::Text},
        {"latin.dat", "caf\xE9 \xC3\xA9\n", ImportFileType::Text},  // bytes above 127 count as text
        {"workbook.dat", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12),
         ImportFileType::CompoundDocument},
        {"report.dat", std::string("%PDF-1.3\n%\xE2\xE3\xCF\xD3\n1 0 obj\0", 24), ImportFileType::Pdf},
        {"report14.dat", std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\0", 24), ImportFileType::Binary},
        {"pdftext.dat", "%PDF-1.3\n%abc\n", ImportFileType::Text},  // no control byte: text
        {"program.dat", std::string("MZ\x90\0\x03\0\0\0", 8), ImportFileType::Executable},
        {"book.dat", std::string("\x9C\xCB\xCB\x8D\0\x01", 6), ImportFileType::AddressBook},
        {"blob.dat", std::string("\0\x01\x02", 3), ImportFileType::Binary},
        {"short.dat", "\xD0\xCF\x11\xE0\xA1\xB1\x1A", ImportFileType::Binary},  // shorter than the signature
        {"mz.dat", std::string("MZ\0", 3), ImportFileType::Binary},
        {"late.dat", text260 + std::string("\0", 1), ImportFileType::Text},  // only 260 bytes are read
        {"early.dat", std::string(259, 'a') + std::string("\0", 1), ImportFileType::Binary},
    };
    // In the last two rows a zero byte at offset 260 goes unseen and the file counts as text,
    // while one at offset 259 is still read and makes it binary.
    for (const auto& c : cases) {
        const auto path = dir.Write(c.name, c.bytes);
        EXPECT_EQ(DetectFileType(path, false), c.expected) << c.name;
        // The extension .dat tells nothing, so asking for detection by extension must fall back to
        // the content and give the same answer.
        EXPECT_EQ(DetectFileType(path, true), c.expected) << c.name << " (unknown extension)";
    }
    EXPECT_EQ(DetectFileType(dir / "missing.dat", false), ImportFileType::Unreadable);
    EXPECT_EQ(DetectFileType(dir.path(), false), ImportFileType::Unreadable);  // a folder
}

TEST(DetectFileType, ByExtensionWithoutOpening) {
    test::TempDir dir;
    // None of these files exists. A known extension is answered from the name alone, whatever its
    // case, while the others fall through to opening the file and end as Unreadable. Only the last
    // extension counts, as in a.b.csv, and a name that is just .csv has none.
    struct Case {
        const char* name;
        ImportFileType expected;
    } cases[] = {
        {"List.XLSX", ImportFileType::ExcelXlsx}, {"a.mdb", ImportFileType::AccessMdb},
        {"a.AccDb", ImportFileType::AccessAccdb}, {"a.xls", ImportFileType::CompoundDocument},
        {"a.txt", ImportFileType::Text},          {"a.b.csv", ImportFileType::CommaSeparated},
        {"csv", ImportFileType::Unreadable},      {".csv", ImportFileType::Unreadable},
        {"a.doc", ImportFileType::Unreadable},    {"Club.ODS", ImportFileType::OpenDocumentSpreadsheet},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectFileType(dir / c.name, true), c.expected) << c.name;
    // Without the flag the content decides, whatever the name says.
    const auto csv = dir.Write("binary.csv", std::string("\0\0", 2));
    EXPECT_EQ(DetectFileType(csv, false), ImportFileType::Binary);
    // The same two zero bytes are reported as comma separated here, since a known extension wins
    // over the content once the flag is set.
    EXPECT_EQ(DetectFileType(csv, true), ImportFileType::CommaSeparated);
    // A zip file is an OpenDocument spreadsheet only when its first entry, "mimetype",
    // says so (an .xlsx or another OpenDocument file is not).
    const auto zipWith = [&](const char* name, const std::string& first, const std::string& content) {
        std::string local("PK\x03\x04", 4);
        // Builds a 30-byte local header by hand: 4 signature bytes, 22 zeros, the name length at
        // offset 26 and 3 more zeros. For "mimetype" the length byte is 8, the name fills offsets
        // 30 to 37 and the content starts at 38. One byte is enough for the short names used here.
        local += std::string(22, '\0') + static_cast<char>(first.size()) + std::string(3, '\0');
        return dir.Write(name, local + first + content + std::string(40, '\0'));
    };
    EXPECT_EQ(DetectFileType(zipWith("x", "mimetype", "application/vnd.oasis.opendocument.spreadsheet"), false),
              ImportFileType::OpenDocumentSpreadsheet);
    EXPECT_EQ(DetectFileType(zipWith("y", "mimetype", "application/vnd.oasis.opendocument.text"), false),
              ImportFileType::Binary);
    // An .xlsx package starts with a different entry, so without the extension it is just binary.
    EXPECT_EQ(DetectFileType(zipWith("z", "[Content_Types].xml", "<?xml"), false), ImportFileType::Binary);
}

TEST(DetectFileType, FileHeldByAnotherUserIsUnreadable) {
    test::TempDir dir;
    const auto path = dir.Write("held.txt", "text");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock conflicts with a second open even inside one process, so the test needs no helper
    // process to hold the file.
    ASSERT_TRUE(LockDescriptor(fd, ShareMode::Exclusive));
    EXPECT_EQ(DetectFileType(path, false), ImportFileType::Unreadable);
    ::close(fd);
    // Closing the descriptor released the lock, which shows that the earlier answer came from the
    // lock and not from the content.
    EXPECT_EQ(DetectFileType(path, false), ImportFileType::Text);
}

TEST(SystemFolders, AppDataFolderFollowsXdgDataHome) {
    test::TempDir dir;
    EnvGuard env;
    // Neither level exists yet, so the call must create the parent as well as the folder itself.
    const auto wanted = dir.path() / "data" / "home";
    env.Set("XDG_DATA_HOME", wanted.string());
    EXPECT_EQ(GetAppDataFolder(), wanted.string());
    ASSERT_TRUE(fs::is_directory(wanted));
    struct stat st {};
    ASSERT_EQ(::stat(wanted.c_str(), &st), 0);
    // The mask strips the file type bits. The created folder must be open to its owner and nobody
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A relative XDG_DATA_HOME is ignored: ~/.local/share.
    env.Set("XDG_DATA_HOME", "relative/data");
    env.Set("HOME", (dir.path() / "home").string());
    EXPECT_EQ(GetAppDataFolder(), (dir.path() / "home" / ".local" / "share").string());
    // An unset variable must lead to the same fallback as a relative one.
    env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(GetAppDataFolder(), (dir.path() / "home" / ".local" / "share").string());

    // A folder that cannot be created gives an empty text.
    const auto file = dir.Write("plain-file", "x");
    env.Set("XDG_DATA_HOME", (file / "sub").string());
    EXPECT_EQ(GetAppDataFolder(), "");
}

TEST(SystemFolders, CommonAppDataFolderIsTheFirstExistingDataDir) {
    test::TempDir dir;
    EnvGuard env;
    fs::create_directories(dir / "b");
    fs::create_directories(dir / "c");
    // The list is searched in order: the relative entry and the missing folder are skipped, and b
    // wins over c although both exist.
    env.Set("XDG_DATA_DIRS",
            "relative:/nonexistent-missivant:" + (dir / "b").string() + ":" + (dir / "c").string());
    EXPECT_EQ(GetCommonAppDataFolder(), (dir / "b").string());
    EXPECT_FALSE(fs::exists(dir / "relative"));
    env.Set("XDG_DATA_DIRS", (dir / "none").string());
    EXPECT_EQ(GetCommonAppDataFolder(), "");
    EXPECT_FALSE(fs::exists(dir / "none"));  // never created
    env.Unset("XDG_DATA_DIRS");
    const std::string fallback = GetCommonAppDataFolder();
    // The standard fallback depends on the machine, so each possible result is accepted, including
    // an empty one.
    EXPECT_TRUE(fallback == "/usr/local/share" || fallback == "/usr/share" || fallback.empty()) << fallback;
}

TEST(SystemFolders, CurrentAndSystemFolders) {
    EXPECT_EQ(GetCurrentDir(), fs::current_path().string());
    const std::string systemDir = GetSystemDir();
    ASSERT_FALSE(systemDir.empty());
    // Having the C library in the folder proves it is the one the loader uses on this system,
    // without fixing a distribution's path.
    EXPECT_TRUE(fs::exists(fs::path(systemDir) / "libc.so.6")) << systemDir;
    EXPECT_TRUE(IsWindowsNT4OrLater());
}

TEST(SystemUtils, OdbcDriverManager) {
    // unixODBC is a build dependency, so its driver manager is present.
    EXPECT_TRUE(IsOdbcInstalled());
    EXPECT_FALSE(IsLibraryLoadable("libmissivant-no-such-library.so.9"));
    EXPECT_FALSE(IsLibraryLoadable(""));
}

// By default it is offline, not in offline mode and unable to go online, so a test sets just the
// part it needs. The call counter shows whether a connection was attempted.
class FakeOnlineCheck final : public IOnlineCheck {
public:
    bool online = false;
    bool offlineMode = false;
    bool goOnlineResult = false;
    int goOnlineCalls = 0;
    bool IsOnline() override { return online; }
    bool IsGlobalOfflineMode() override { return offlineMode; }
    bool GoOnline() override {
        ++goOnlineCalls;
        return goOnlineResult;
    }
};

class RecordingBoxes final : public IMessageBoxes {
public:
    struct Box {
        std::string kind, text;
        BoxIcon icon;
    };
    std::vector<Box> shown;
    // Cancel is the default, so a test has to opt in before a question can lead to success.
    BoxAnswer okCancelAnswer = BoxAnswer::Cancel;
    void Show(const std::string& text, BoxIcon icon, const std::string&) override {
        shown.push_back({"show", text, icon});
    }
    BoxAnswer AskYesNo(const std::string& text, bool, const std::string&) override {
        // The interface passes no icon for this kind of question, so a fixed one is recorded to
        // fill the field.
        shown.push_back({"yesno", text, BoxIcon::Question});
        return BoxAnswer::No;
    }
    BoxAnswer AskYesNoCancel(const std::string& text, const std::string&) override {
        shown.push_back({"yesnocancel", text, BoxIcon::Question});
        return BoxAnswer::Cancel;
    }
    BoxAnswer AskOkCancel(const std::string& text, BoxIcon icon, const std::string&) override {
        shown.push_back({"okcancel", text, icon});
        return okCancelAnswer;
    }
};

class CheckOnlineTest : public testing::Test {
protected:
    void SetUp() override {
        SetOnlineCheck(&check_);
        SetMessageBoxes(&boxes_);
    }
    void TearDown() override {
        // The setters hold pointers to members of this fixture, so they are cleared before those
        // members are destroyed.
        SetOnlineCheck(nullptr);
        SetMessageBoxes(nullptr);
    }
    FakeOnlineCheck check_;
    RecordingBoxes boxes_;
};

// The whole text is compared, so a change of wording in the program must be made here too. The
// escaped bytes are the UTF-8 form of the ellipsis. A hex digit straight after them would be read
// as part of the last escape.
constexpr char kNotConnected[] =
    "You are not connected to the Internet.\n\nPlease connect to the Internet, then Click OK. Click Cancel "
    "if "
    "you do not want to complete this task.\n\nIf you are connected to the Internet at this point, then you "
    "might need to configure your network settings.\n\nSee the [Network] tab on the [Settings\xE2\x80\xA6] "
    "menu.";

TEST_F(CheckOnlineTest, OnLineNeedsNoQuestion) {
    check_.online = true;
    EXPECT_TRUE(CheckOnline(false));
    EXPECT_TRUE(CheckOnline(true));
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(CheckOnlineTest, OffLineWithoutPromptShowsNothing) {
    check_.offlineMode = true;
    // Without the prompt flag, offline mode is not left behind the user's back: no box appears and
    // no connection is tried.
    EXPECT_FALSE(CheckOnline(false));
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(check_.goOnlineCalls, 0);
}

TEST_F(CheckOnlineTest, OffLineAsksTheUserToConnect) {
    boxes_.okCancelAnswer = BoxAnswer::Ok;
    // OK is taken as the user's word that the connection is up. The fake still reports offline
    // here, so the answer is not checked again.
    EXPECT_TRUE(CheckOnline(true));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].kind, "okcancel");
    EXPECT_EQ(boxes_.shown[0].text, kNotConnected);
    boxes_.okCancelAnswer = BoxAnswer::Cancel;
    EXPECT_FALSE(CheckOnline(true));
    EXPECT_EQ(check_.goOnlineCalls, 0);
}

TEST_F(CheckOnlineTest, WorkOfflineModeTriesToGoOnLine) {
    check_.offlineMode = true;
    check_.goOnlineResult = true;
    // In offline mode the box merely informs, and the result of GoOnline becomes the result of the
    // call.
    EXPECT_TRUE(CheckOnline(true));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].kind, "show");
    EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Information);
    EXPECT_EQ(
        boxes_.shown[0].text,
        "You are working in Global Offline mode.\n\nTo return to Online mode, click the 'Connect' button "
        "following this message.");
    check_.goOnlineResult = false;
    EXPECT_FALSE(CheckOnline(true));
    // The counter covers both calls, one attempt each. No retry follows the failed one.
    EXPECT_EQ(check_.goOnlineCalls, 2);
    EXPECT_TRUE(IsGlobalOfflineMode());
}

TEST(CheckOnline, HeadlessQuestionAnswersCancel) {
    FakeOnlineCheck check;
    SetOnlineCheck(&check);
    // EXPECT lets the test go on after a failure, so the reset below still runs before the local
    // fake disappears.
    EXPECT_FALSE(CheckOnline(true));  // no message boxes installed: nobody clicks OK
    SetOnlineCheck(nullptr);
}

TEST(OnlineCheck, DefaultRouteInTheKernelTables) {
    const std::string head =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The first row is a default route because destination and mask are zero and flags 0003 mean
    // up with a gateway. The second row is a local network and doesn't count.
    const std::string v4Default = head +
                                  "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                  "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    const std::string v4Local = head + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // Flags 0002 name a gateway, but the up bit 0001 is missing, so this route must be ignored.
    const std::string v4Down = head + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    // The first row looks like a default route with prefix length 00, but its flags carry the
    // reject bit 0200 and not the up bit. The second row has a 64-bit prefix, written as
    // hexadecimal 40, and is no default route either.
    const std::string v6Unreachable =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n"
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001 eth0\n";
    EXPECT_TRUE(HasDefaultRoute(v4Default, ""));
    EXPECT_FALSE(HasDefaultRoute(v4Local, ""));
    EXPECT_FALSE(HasDefaultRoute(v4Down, v6Unreachable));
    // An IPv6 default route is enough when the IPv4 table holds just its header line.
    EXPECT_TRUE(HasDefaultRoute(head, v6Default));
    EXPECT_FALSE(HasDefaultRoute("", ""));
    // The default check answers without failing on this machine, whatever its network.
    RouteOnlineCheck route;
    (void)route.IsOnline();
    EXPECT_EQ(&OnlineCheck(), &OnlineCheck());
}

TEST(SystemUtils, PumpMessagesRunsTheInstalledPump) {
    EXPECT_EQ(PumpMessages(), 0);  // the headless pump does nothing
    struct CountingPump final : IMessagePump {
        int calls = 0;
        void PumpPending() override { ++calls; }
    } pump;
    SetMessagePump(&pump);
    // The return value stays 0 with a pump installed, so the counter is the proof that it ran.
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(PumpMessages(), 0);
    SetMessagePump(nullptr);
    EXPECT_EQ(pump.calls, 2);
}

TEST(SystemUtils, IsThreadRunning) {
    EXPECT_FALSE(IsThreadRunning(nullptr));
    WorkerThread worker;
    EXPECT_FALSE(IsThreadRunning(&worker));  // never started

    // The promise keeps the thread alive until the test lets it go, so the running state can be
    // checked without relying on sleep times.
    std::promise<void> release;
    // A shared future can be copied into the lambda, which a plain future can't.
    auto released = release.get_future().share();
    worker.Start([released] { released.wait(); });
    EXPECT_TRUE(IsThreadRunning(&worker));
    release.set_value();
    while (IsThreadRunning(&worker)) std::this_thread::yield();
    EXPECT_TRUE(worker.Joinable());  // ended, not yet joined: not running
    worker.Join();
    EXPECT_FALSE(IsThreadRunning(&worker));
    EXPECT_FALSE(worker.Joinable());

    // A second start joins the first thread; the destructor joins the last one.
    std::atomic<int> runs{0};
    worker.Start([&] { ++runs; });
    worker.Start([&] { ++runs; });
    // The second body may still be running after Start returns, so the count is read after the
    // join. A result of 2 shows that restarting did not drop the first body.
    worker.Join();
    EXPECT_EQ(runs.load(), 2);
}

// Lines may arrive from several threads, so one mutex guards both vectors and keeps a line and its
// thread id at the same index. The getters return copies, since a reference would be used after
// the lock is released.
class RecordingListBox final : public IListBoxLines {
public:
    void AddLine(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
        threads_.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> threads_;
};

TEST(ListBoxAddLine, AddsOnTheUserInterfaceThread) {
    RecordingListBox box;
    // A null list box and an empty text are both ignored, which lets callers skip these checks.
    ListBoxAddLine(nullptr, "ignored");
    ListBoxAddLine(&box, "");
    EXPECT_TRUE(box.lines().empty());

    QueueDispatcher dispatcher;
    // Marks the test's own thread as the user interface thread. Lines from this thread are then
    // added directly, and those from others go through the dispatcher.
    dispatcher.AdoptCurrentThread();
    ScopedUiDispatcher scope(&dispatcher);
    ListBoxAddLine(&box, "from the UI thread");
    EXPECT_EQ(box.lines().size(), 1u);  // at once

    std::atomic<bool> done{false};
    std::thread worker([&] {
        ListBoxAddLine(&box, "Testing port 443...");
        ListBoxAddLine(&box, "Port 443 is accessible.");
        done = true;
    });
    // The queue has to run on this thread before the join. Joining first would leave nobody to
    // carry out the worker's lines.
    EXPECT_TRUE(dispatcher.RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(box.lines(), (std::vector<std::string>{"from the UI thread", "Testing port 443...",
                                                     "Port 443 is accessible."}));
    // The worker asked for two of the three lines, yet each must have been added by this thread.
    for (const auto& id : box.threads()) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ListBoxAddLine, NothingIsAddedOnceTheDispatcherCloses) {
    RecordingListBox box;
    QueueDispatcher dispatcher;
    dispatcher.AdoptCurrentThread();
    ScopedUiDispatcher scope(&dispatcher);
    // Closing is set before the worker starts, so the late line meets a dispatcher that no longer
    // accepts work.
    dispatcher.SetClosing(true);
    std::thread worker([&] { ListBoxAddLine(&box, "late line"); });
    worker.join();  // the worker never waits on a closing dispatcher
    // Running the queue afterwards proves that the line was dropped and not just left waiting.
    dispatcher.RunPending();
    EXPECT_TRUE(box.lines().empty());
}

TEST(ListBoxAddLine, WithoutDispatcherAddsAtOnce) {
    // With no dispatcher there is no thread to hand the line to, so it is added directly in the
    // calling thread.
    ScopedUiDispatcher scope(nullptr);
    RecordingListBox box;
    ListBoxAddLine(&box, "headless");
    EXPECT_EQ(box.lines(), std::vector<std::string>{"headless"});
}

}  // namespace
}  // namespace missivant
