// What the transfer-thread tests share: a simulator on 127.0.0.1 with a random
// account, a profile folder with its settings, the three box managers, a
// headless UI dispatcher drained by the test thread, the event list and receive
// schedule, and notices that record what the windows would be told, in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxManager.h"
#include "gateway/SimFixture.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/TransferNotices.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "shell/EventManager.h"
#include "shell/RunPattern.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/SettingsFile.h"

namespace missivant::test {

// Records every notice as a short text, and checks that each arrives on the UI thread.
class RecordingNotices : public ITransferNotices {
public:
    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> log;
    int wrongThread = 0;
    // Runs inside a notice, on the UI thread (tests that act in the middle of a run).
    std::function<void(const std::string&)> onNotice;

    void OnSendProgress(int phase, std::int32_t id) override { Add("send " + N(phase) + " " + N(id)); }
    void OnTransferActivity(int busy, int what) override { Add("activity " + N(busy) + " " + N(what)); }
    void OnOutboxRowSent(const COutboxRow& row) override { Add("outbox-row-sent " + N(row.messageId)); }
    void OnOutboxChanged() override { Add("outbox-changed"); }
    void OnSentStatus(int summary, std::int32_t id) override {
        Add("sent-status " + N(summary) + " " + N(id));
    }
    void OnSentStatusResult(int summary, std::int32_t id) override {
        Add("sent-result " + N(summary) + " " + N(id));
    }
    void OnSecureAccessChanged(bool secure) override { Add(std::string("secure ") + (secure ? "1" : "0")); }
    void OnStatusCheckProgress(int checked, int total) override {
        Add("status-progress " + N(checked) + " " + N(total));
    }

    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }

private:
    static std::string N(std::int64_t v) { return std::to_string(v); }
    void Add(const std::string& text) {
        if (std::this_thread::get_id() != uiThread) ++wrongThread;
        log.push_back(text);
        if (onNotice) onNotice(text);
    }
};

// One recipient of a test message.
struct TestRecipient {
    std::string number;
    std::u16string personalText;  // personalised messages only
};

class TransferTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kNow = 1'750'000'000;  // 2025-06-15 15:06:40 UTC

    void SetUp() override {
        ASSERT_TRUE(Pki().ok) << "the test certificates could not be made with openssl";
        RequestTransferStop(false);
        SetClock(&clock);
        ui.AdoptCurrentThread();
        sim = std::make_unique<sim::ServiceSimulator>(MakeSimOptions());
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;

        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetDataFolder(profile.path().string());
        settings.SetUsername(sim->Options().user);
        settings.SetPassword(sim->Options().password);
        settings.SetLastResponseID(0);
        settings.SetInt(settings_keys::kWarnWhenCreditsLow, 1);
        settings.SetLowCreditWarnLevel(5);
        settings.SetCountryCode("44");
        std::filesystem::create_directories(Messages());

        outbox.SetFolder(profile.path().string());
        sent.SetFolder(profile.path().string());
        inbox.SetFolder(profile.path().string());
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        outbox.SetSentboxManager(&sent);

        environment.events = &events;
        environment.schedule = &schedule;
        environment.notices = &notices;
        // A delivery-status check posts when it asks its first report and at its end
        // only, so that what the windows are told does not depend on timing.
        environment.statusNoticeMs = 3'600'000;
        environment.connectionSettings = [this] { return Connection(); };
        InstallEnvironment();
    }

    // Installs `environment` (again, after a test changed it).
    void InstallEnvironment() {
        scopedEnvironment.reset();
        scopedEnvironment = std::make_unique<ScopedTransferEnvironment>(environment);
    }

    void TearDown() override {
        outbox.JoinThread();
        sent.JoinThread();
        inbox.JoinThread();
        scopedEnvironment.reset();
        RequestTransferStop(false);
        GetSettingsFile().Clear(true);
        SetClock(nullptr);
    }

    virtual sim::SimOptions MakeSimOptions() { return SimOptionsWith(Pki().good); }

    // Plain HTTP to the simulator; every operation on its default port (mapped).
    CInternetSettings Connection() const {
        CInternetSettings settings = SettingsFor(*sim, false);
        settings.port = -1;
        return settings;
    }

    std::string Messages() const { return GetMessagesFolder(profile.path().string()); }

    // Queues a message to `recipients`: its recipient file (or, for a personalised
    // message, its batch file) first, then the Outbox row, as a compose window does.
    COutboxRow Queue(std::int32_t id, const std::string& text, const std::vector<TestRecipient>& recipients,
                     const std::function<void(COutboxRow&)>& adjust = {}) {
        COutboxRow row;
        row.messageId = id;
        row.messageText = text;
        row.timeStamp = clock.Now();
        row.fileBaseName = MakeMessageBaseName(static_cast<std::uint32_t>(id));
        row.recipientCount = static_cast<std::int32_t>(recipients.size());
        for (const auto& r : recipients)
            row.recipientsText += (row.recipientsText.empty() ? "" : "; ") + r.number;
        if (adjust) adjust(row);
        if (row.batchFlag != 0) {
            CBatchFile file;
            EXPECT_TRUE(file.Open(Messages(), MakeBatchFileName(row.fileBaseName)));
            for (const auto& r : recipients) {
                CBatchEntryW entry;
                entry.number = std::u16string(r.number.begin(), r.number.end());
                entry.text = r.personalText;
                EXPECT_TRUE(file.AddEntryW(entry));
            }
            file.Close();
        } else if (!recipients.empty()) {
            CRecipientFile file;
            EXPECT_TRUE(file.Open(Messages(), MakeRecipientFileName(row.fileBaseName)));
            for (const auto& r : recipients) {
                CRecipientRecord record;
                record.key = 1;
                record.number = r.number;
                EXPECT_TRUE(file.AddRecipient(record));
            }
            file.Close();
        }
        EXPECT_TRUE(outbox.AddRow(row));
        return row;
    }

    // The recipient statuses of a message's recipient file, in file order.
    std::vector<std::pair<std::string, int>> RecipientStatuses(std::int32_t id) const {
        std::vector<std::pair<std::string, int>> out;
        CRecipientFile file;
        if (!file.OpenExisting(Messages(), MakeRecipientFileName(MakeMessageBaseName(id)), true)) return out;
        CRecipientRecord record;
        for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record))
            out.emplace_back(record.number, record.status);
        return out;
    }

    // Starts `routine(param)` on `manager`'s thread and runs the UI tasks until it ends.
    void RunThread(CThreadManager& manager, CThreadManager::ThreadRoutine routine, void* param) {
        ASSERT_TRUE(manager.StartThread(routine, param));
        ASSERT_TRUE(ui.RunUntil([&] { return !manager.IsRunning(); }, 60'000));
        manager.JoinThread();
        ui.RunPending();  // what the thread posted (never waited for) before it ended
    }

    std::vector<CEventItem> Events() {
        std::vector<CEventItem> out;
        CEventItem item;
        for (bool ok = events.GetFirst(item); ok; ok = events.GetNext(item)) out.push_back(item);
        return out;
    }

    // Every Sent Items row of the file, in file order.
    std::vector<CSentboxRow> SentRows() {
        std::vector<CSentboxRow> rows;
        auto lock = sent.LockFile();
        CSentboxRow row;
        for (bool ok = sent.GetFile().ReadFirstRow(row); ok; ok = sent.GetFile().ReadNextRow(row))
            rows.push_back(row);
        return rows;
    }

    std::vector<CInboxRow> InboxRows() {
        std::vector<CInboxRow> rows;
        auto lock = inbox.LockFile();
        CInboxRow row;
        for (bool ok = inbox.GetFile().ReadFirstRow(row); ok; ok = inbox.GetFile().ReadNextRow(row))
            rows.push_back(row);
        return rows;
    }

    COutboxRow QueuedRow(std::int32_t id) {
        COutboxRow row;
        EXPECT_TRUE(outbox.GetQueue().Lookup(static_cast<std::uint32_t>(id), row)) << id;
        return row;
    }

    TempDir profile;
    FixedClock clock{kNow};
    QueueDispatcher ui;
    ScopedUiDispatcher scopedUi{&ui};
    std::unique_ptr<sim::ServiceSimulator> sim;
    CEventManager events;
    CRunPattern schedule;
    RecordingNotices notices;
    CTransferEnvironment environment;
    std::unique_ptr<ScopedTransferEnvironment> scopedEnvironment;
    // Declared last: destroyed (and joined) first.
    CSentboxManager sent;
    COutboxManager outbox;
    CInboxManager inbox;
};

}  // namespace missivant::test
