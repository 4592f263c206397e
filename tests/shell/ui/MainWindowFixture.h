// The main frame with a profile session, as the application wires them, over a
// "demo" profile in fresh XDG folders against the service simulator: what the
// window tests of the whole program share.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "account/AccountTestSupport.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "platform/ui/WxDispatcher.h"
#include "res/Commands.h"
#include "shell/ShellTestSupport.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"

namespace missivant::test {

// Runs the UI until `done` holds, at most `ceilingMs`.
inline bool PumpUntil(const std::function<bool()>& done, int ceilingMs = 60'000, int stepMs = 2) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(stepMs);
    }
    return true;
}

class MainWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* kInboxSender = "447700900123";
    static constexpr const char* kInboxText = "Hello from the service";

    // Simulator options with `count` messages from kInboxSender waiting in the inbox,
    // numbered above the id a new client asks after.
    static sim::SimOptions WaitingInbox(int count) {
        sim::SimOptions options;
        options.firstInboxId = sim::kDemoFirstInboxId;
        sim::InboxMessage message;
        message.sender = kInboxSender;
        message.text = kInboxText;
        message.time = sim::SimAccount::NowText();
        options.seedInbox.assign(static_cast<std::size_t>(count), message);
        return options;
    }
    // The simulator with `options` for user "demo" with a fresh password, the service
    // reached through it and on line, scripted message boxes, and the "demo" profile
    // written with its password remembered, plus `more` settings.
    void StartService(sim::SimOptions options = {}, const CSettingsFile::Map& more = {}) {
        options.user = "demo";
        options.password = RandomToken("pw");
        simulator = std::make_unique<sim::ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->Start(&error)) << error;
        setenv(kServiceUrlVariable, ("http://127.0.0.1:" + std::to_string(simulator->HttpPort())).c_str(), 1);
        GetServiceContext().Reset();
        GetServiceContext().SetSource(&source);
        online.online = true;
        SetOnlineCheck(&online);
        SetMessageBoxes(&boxes);
        CSettingsFile::Map settings = {{"Username", "demo"},
                                       {"Password", options.password},
                                       {"RememberPassword", "1"},
                                       {"FirstTime", "1"},
                                       {"CountryCode", "44"}};
        for (const auto& [name, value] : more) settings.insert_or_assign(name, value);
        WriteSettings(Folder(), settings);
    }
    // The profiles found, "demo" among them, and the frame with its session shown;
    // `beforeShow` wires what the test needs before the frame shows.
    void MakeFrame(const std::function<void()>& beforeShow = {}) {
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.LoadProfiles());
        index = profiles.FindProfile("demo");
        ASSERT_GE(index, 0);
        frame = CreateMainWindow(session, &frameSession);  // as the application wires it
        if (beforeShow) beforeShow();
        frame->Show();
        wxTheApp->Yield(true);
    }
    // The frame, and the profile opened through it once the threads of the opening ended.
    void OpenProfile() {
        ASSERT_NO_FATAL_FAILURE(MakeFrame());
        ASSERT_TRUE(frameSession->OpenProfile(index));
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));  // the sender-ID retrieval of the opening
    }
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            wxTheApp->ProcessIdle();
        }
        if (session.IsOpen()) session.CloseProfile();
        SetOnlineCheck(nullptr);
        SetMessageBoxes(nullptr);
        GetServiceContext().SetSource(nullptr);
        unsetenv(kServiceUrlVariable);
        GetServiceContext().Reset();
    }
    // Send/Receive once, then waits until the Inbox holds `count` messages, the frame
    // announced them, nothing waits to be sent and no transfer thread runs. (Running
    // Send/Receive again before the announcement would start a new retrieval and put
    // the announcement off.)
    void ReceiveInbox(int count) {
        frame->RunCommand(res::ID_SEND_RECEIVE);
        CInboxManager& inbox = session.GetInbox();
        const auto stored = [&] {
            auto lock = inbox.LockFile();
            return inbox.GetFile().IsOpen() ? inbox.GetFile().GetRowCount() : 0;
        };
        const auto received = [&] {
            return Idle() && stored() >= count && inbox.GetNewMessageCount() == 0 &&
                   session.GetOutbox().IsSendPending() == 0;
        };
        ASSERT_TRUE(PumpUntil(received, 120'000))
            << stored() << " stored, " << inbox.GetNewMessageCount() << " not announced, "
            << session.GetOutbox().IsSendPending() << " to send";
    }
    std::filesystem::path Folder() const { return home.ProfilesRoot() / "demo"; }
    // No transfer thread runs.
    bool Idle() {
        return !session.GetOutbox().IsRunning() && !session.GetSentbox().IsRunning() &&
               !session.GetInbox().IsRunning() && !session.GetSenderIds().IsRunning();
    }

    ScopedXdgHome home;
    std::unique_ptr<sim::ServiceSimulator> simulator;
    ProfileServiceContextSource source;
    SwitchableOnlineCheck online;
    ScriptedBoxes boxes;
    WxDispatcher dispatcher;
    ScopedUiDispatcher scopedUi{&dispatcher};
    CProfileManager profiles;
    CProfileSession session{profiles};
    CMainFrame* frame = nullptr;
    CFrameSession* frameSession = nullptr;
    int index = -1;
};

}  // namespace missivant::test
