// The conversation view's two costs:
//  - LoadConversation: the items of one contact in a profile of 100,000 sent and
//    100,000 received messages (every sent row has its recipient file), as a ratio
//    of one bare read of both folder files and of every sent row's recipient file
//    ("ratio_to_bare_read", goal at most 2);
//  - Layout50: the layout of 50 bubbles with a fixed measurer (goal under 1 ms).
// The profile is made on the first run and kept for later ones, in
// <MISSIVANT_BENCH_DIR or the temporary folder>/missivant-conversation-fixture-1.
//
//   build/bench/ConversationBench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "platform/Dispatcher.h"
#include "kit/ConversationLayout.h"
#include "kit/ConversationLoader.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/RecipientRecord.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

// A finished fixture is reused as it stands, so changing these counts or the row contents below
// needs a new folder name as well. Otherwise the old files are measured, and BareRead, which
// counts up to kSent, no longer matches them.
constexpr int kSent = 100'000;
constexpr int kReceived = 100'000;
constexpr std::int32_t kContact = 77;

// Made once and kept (100,000 recipient files take minutes to remove): later runs
// reuse it.
struct Profile {
    bench::KeptFixtureDir dir{"missivant-conversation-fixture-1"};
    std::string messages;

    // The messages path is set before the early return because a reused fixture needs it too.
    // MarkReady is the last step, after both folder files are closed, so that a build cut short is
    // not taken for a complete one.
    Profile() {
        messages = GetMessagesFolder(dir.str());
        if (dir.Ready()) return;
        std::filesystem::create_directories(messages);
        std::vector<CSentboxRow> sent;
        CSentboxFile sentFile;
        sentFile.Open(dir.str(), CSentboxFile::kFileName);
        for (int i = 1; i <= kSent; ++i) {
            CSentboxRow row;
            row.messageId = i;
            // Links the two folders: a received row carries the server id of the sent message it
            // answers, so both sides must use the same base of 1,000,000.
            row.serverMessageId = 1'000'000 + static_cast<std::uint32_t>(i);
            row.messageText = "Message number " + std::to_string(i);
            row.timeStamp = 1'700'000'000 + i;
            sentFile.AddRow(row);
            // One recipient each; every 1,000th message goes to the contact as well.
            std::string image;
            // Message 1000 gets the keys 5 and 77, message 1001 just 5. Over 100,000 messages the
            // contact is a recipient of 100.
            for (const std::int32_t key :
                 i % 1000 == 0 ? std::vector<std::int32_t>{5, kContact} : std::vector<std::int32_t>{5}) {
                CRecipientRecord record;
                record.key = key;
                record.number = "4477009" + std::to_string(key);
                record.status = 8;
                // The file is the plain sequence of fixed-size records, so a message with two
                // recipients has a file of twice kRecordSize.
                image.append(reinterpret_cast<const char*>(record.ToRecord()), CRecipientRecord::kRecordSize);
            }
            const std::string path = messages + "/" + MakeRecipientFileName(row.SideFileBaseName());
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                (void)!::write(fd, image.data(), image.size());
                ::close(fd);
            }
        }
        sentFile.Close();
        CInboxFile inboxFile;
        inboxFile.Open(dir.str(), CInboxFile::kFileName);
        for (int i = 1; i <= kReceived; ++i) {
            CInboxRow row;
            row.messageId = i;
            // Spreads the answers over the sent messages in a scattered order. As 7 and 100,000
            // share no factor, each message is answered exactly once: i = 1 answers message 8, and
            // i = 100,000 answers message 1. The largest product, 700,000, fits an int.
            const int answered = (i * 7) % kSent + 1;
            row.serverMessageId = 1'000'000 + static_cast<std::uint32_t>(answered);
            // An answer to a message that also went to the contact comes from the contact's
            // number, "447700977". For example, i = 857 gives 5999 + 1 = 6000, a multiple of
            // 1,000. This makes 100 received rows from the contact.
            row.senderNumber = answered % 1000 == 0 ? "4477009" + std::to_string(kContact) : "447700905";
            row.messageText = "Answer " + std::to_string(i);
            inboxFile.AddRow(row);
        }
        inboxFile.Close();
        dir.MarkReady();
    }
};

// The profile is built or found on the first call, so a run limited to Layout50 never pays for it.
// BM_LoadConversation calls this before its timed loop.
Profile& Shared() {
    static Profile profile;
    return profile;
}

using bench::ReadAll;

// Returns the seconds one pass over the files takes. The recipient file names are spelled out here
// and must agree with those MakeRecipientFileName gives when the profile is built. The byte total
// exists to keep the reads from being optimized away.
double BareRead(const Profile& profile) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = ReadAll(profile.dir.str() + "/" + CSentboxFile::kFileName);
    bytes += ReadAll(profile.dir.str() + "/" + CInboxFile::kFileName);
    for (int i = 1; i <= kSent; ++i)
        bytes += ReadAll(profile.messages + "/msg_" + std::to_string(i) + ".rlst");
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadConversation(benchmark::State& state) {
    Profile& profile = Shared();
    // The dispatcher and its scope are declared before the managers, so they are destroyed after
    // them and stay in place while the managers exist.
    QueueDispatcher ui;
    ui.AdoptCurrentThread();
    ScopedUiDispatcher scope(&ui);
    CSettingsFile& settings = GetSettingsFile();
    settings.SetDataFolder(profile.dir.str());
    settings.SetProfileOpenCheck([] { return true; });
    CSentboxManager sent;
    CInboxManager inbox;
    // The folder is set first because Open is given just a file name.
    sent.SetFolder(profile.dir.str());
    inbox.SetFolder(profile.dir.str());
    sent.Open(CSentboxFile::kFileName);
    inbox.Open(CInboxFile::kFileName);
    double bare = 0;
    double load = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The yardstick runs right before each load, so both read the same files under similar
        // cache conditions. It is paused out of the reported time, which is therefore the load's
        // own.
        bare += BareRead(profile);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ConversationLoadResult result = LoadConversationItems(sent, inbox, profile.messages, kContact);
        load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        items = result.items.size();
    }
    sent.Close();
    inbox.Close();
    // The settings object outlives this function, so the check installed above is taken out again.
    settings.SetProfileOpenCheck(nullptr);
    state.counters["items"] = static_cast<double>(items);
    state.counters["ratio_to_bare_read"] = load / bare;
}
// A fixed count, because the unmeasured bare read of over 100,000 files also runs in each round,
// and a count chosen from the measured time alone would ignore that cost.
BENCHMARK(BM_LoadConversation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Layout50(benchmark::State& state) {
    std::vector<ConversationEntry> items;
    for (int i = 0; i < 50; ++i)
        items.push_back(ConversationEntry::Make(
            i % 3 == 0 ? kConversationIncoming : kConversationOutgoing,
            "A message of a few words that wraps over two or three lines " + std::to_string(i),
            "Thr 2026/12/17 10:20:30", i, 8));
    CConversationLayout layout;
    // The items are set once, outside the loop, so each round times Layout alone, over the same 17
    // incoming and 33 outgoing bubbles at the same width.
    layout.SetItems(items);
    CFixedTextMeasurer measurer(7, 16);
    for (auto _ : state) {
        layout.Layout(600, measurer);
        benchmark::DoNotOptimize(layout.Shown().data());
    }
    state.counters["shown"] = static_cast<double>(layout.Shown().size());
}
BENCHMARK(BM_Layout50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
