// What a large profile adds to the start-up: CProfileSession::OpenProfile of a profile
// with N Inbox and N Sent Items rows against the same profile with empty folders, and
// the Open of the three box managers alone on the same files:
//   SessionOpen/0      opening the profile with empty folders (the fixed cost)
//   SessionOpen/N      in each repetition, opening the profile with N Inbox and N Sent
//                      Items rows and opening COutboxManager, CSentboxManager and
//                      CInboxManager alone on its files, in turns (which goes first
//                      alternates), so that both meet the machine in the same state
// "ratio_to_managers" (also printed after the runs) is the median over the repetitions
// of (session - SessionOpen/0) / managers: what the session adds over the managers'
// own work should stay small (at most 1.2 with N = 100,000). Each case runs a fixed
// few times: every open is followed by a close (threads joined, files synced) that is
// not timed, so a time-driven count of runs would never end.
//
//   build-bench/bench/StartupBench [--benchmark_filter=/1000$]
//   MISSIVANT_BENCH_DIR=/some/disk/folder to keep the files on another file system than /tmp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "account/ProfileManager.h"
#include "account/SignOnLogic.h"
#include "bench/BenchSupport.h"
#include "bench/BoxFixtures.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "shell/ProfileSession.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

using bench::BenchDir;
using bench::WriteInbox;
using bench::WriteSentbox;

// The median seconds of the empty profile's open, and the median ratio of each case
// by its row count.
double emptySeconds = 0;
std::map<std::int64_t, double> ratios;

// A signed-on profile in a home of its own (XDG folders in the scratch folder) whose
// Inbox and Sent Items hold `rows` rows each. Environment and settings are put back
// when it goes.
class Profile {
public:
    explicit Profile(int rows) {
        Save("HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_CONFIG_HOME");
        setenv("HOME", dir_.str().c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        GetSettingsFile().Clear(true);
        if (!profiles_.FindProfilesRoot() || !profiles_.CreateProfilesRoot()) return;
        std::string error;
        index_ = CSignOnLogic::CreateSignedOnProfile(profiles_, "bench", "pw", true, error);
        CProfileEntry entry;
        if (index_ < 0 || !profiles_.GetProfile(index_, entry)) {
            index_ = -1;
            return;
        }
        folder_ = entry.path;
        CSettingsFile& settings = GetSettingsFile();
        settings.SetValue(settings_keys::kAutoCompact, "0");  // no compaction in the measured open
        settings.Save(true);
        WriteInbox(folder_, rows);
        WriteSentbox(folder_, rows);
    }
    ~Profile() {
        GetSettingsFile().Clear(true);
        GetSettingsFile().SetProfilesRoot("");
        for (const auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    bool Ok() const { return index_ >= 0; }
    int Index() const { return index_; }
    const std::string& Folder() const { return folder_; }
    CProfileManager& Profiles() { return profiles_; }

private:
    void Save(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, std::make_pair(v != nullptr, v ? std::string(v) : std::string()));
    }
    BenchDir dir_{"missivant-startup-bench-"};
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
    CProfileManager profiles_;
    int index_ = -1;
    std::string folder_;
};

// Seconds of one session open of `profile` (closed again, untimed); negative when
// it did not open.
double TimeSessionOpen(CProfileSession& session, Profile& profile) {
    const auto start = std::chrono::steady_clock::now();
    const bool opened = session.OpenProfile(profile.Index(), true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    session.CloseProfile();
    return opened ? seconds : -1;
}

// Seconds of the three box managers' own Open on the profile's files (closed again,
// untimed); negative when they did not open with every row.
double TimeManagersOpen(Profile& profile, int rows) {
    COutboxManager outbox;
    CSentboxManager sent;
    CInboxManager inbox;
    outbox.SetFolder(profile.Folder());
    sent.SetFolder(profile.Folder());
    inbox.SetFolder(profile.Folder());
    const auto start = std::chrono::steady_clock::now();
    const bool opened = outbox.Open(COutboxFile::kFileName) && sent.Open(CSentboxFile::kFileName) &&
                        inbox.Open(CInboxFile::kFileName);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool whole = opened && inbox.GetMessageCount() == rows;
    outbox.Close();
    sent.Close();
    inbox.Close();
    return whole ? seconds : -1;
}

void SessionOpen(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Profile profile(rows);
    if (!profile.Ok()) {
        state.SkipWithError("the profile could not be made");
        return;
    }
    CProfileSession session(profile.Profiles());
    std::vector<double> sessions, managers, toManagers;
    bool managersFirst = false;
    for (auto _ : state) {
        double s = 0, m = 0;
        if (managersFirst && rows > 0) m = TimeManagersOpen(profile, rows);
        s = TimeSessionOpen(session, profile);
        if (!managersFirst && rows > 0) m = TimeManagersOpen(profile, rows);
        managersFirst = !managersFirst;
        if (s < 0 || m < 0) {
            state.SkipWithError(s < 0 ? "the profile did not open" : "the managers did not open");
            return;
        }
        sessions.push_back(s);
        if (rows == 0) continue;
        managers.push_back(m);
        toManagers.push_back((s - emptySeconds) / m);
    }
    state.counters["session_ms"] = bench::Median(sessions) * 1e3;
    if (rows == 0) {
        emptySeconds = bench::Median(sessions);
        return;
    }
    state.counters["managers_ms"] = bench::Median(managers) * 1e3;
    state.counters["ratio_to_managers"] = ratios[rows] = bench::Median(toManagers);
}

BENCHMARK(SessionOpen)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
}  // namespace missivant

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [rows, ratio] : missivant::ratios)
        std::printf("%lld rows: (session - empty %.2f ms) / managers = %.3f, the median of paired runs (goal <= 1.2)\n",
                    static_cast<long long>(rows), missivant::emptySeconds * 1e3, ratio);
    return 0;
}
