// The fixture of the compose window tests: a profile folder with its settings,
// contact stores, Outbox and templates, the message boxes scripted, and the
// openers' window factory making the windows over them.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/window.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "compose/ComposeOpeners.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "contacts/ContactStores.h"
#include "gateway/OutboxManager.h"
#include "platform/UiServices.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {

class CSenderIDManager;

// Sends a control's event (a click by default) as the control would.
inline void Click(wxWindow* window, int id, wxEventType type = wxEVT_BUTTON) {
    wxWindow* control = window->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

// A profile folder "tester" in `dir`, made the settings' data folder (the
// settings cleared first) for the user "tester"; its path.
inline std::string MakeTestProfile(const test::TempDir& dir) {
    CSettingsFile& settings = GetSettingsFile();
    settings.Clear(true);
    const std::string data = (dir.path() / "tester").string();
    std::filesystem::create_directories(GetMessagesFolder(data));
    settings.SetDataFolder(data);
    settings.SetUsername("tester");
    return data;
}

class ComposeWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        data = MakeTestProfile(dir);
        ConfigureSettings(GetSettingsFile());
        SetMessageBoxes(&boxes);
        ASSERT_TRUE(stores.Open(data));
        outbox.SetFolder(data);
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        templates.SetDataFolder(data);
        ASSERT_TRUE(templates.Open());
        SetComposeWindowFactory(&windows);
    }
    // The windows still open are closed by the tests' own TearDown before this.
    void TearDown() override {
        wxTheApp->ProcessIdle();
        SetComposeWindowFactory(nullptr);
        templates.Close();
        outbox.Close();
        stores.Close();
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }
    // The profile's settings beyond its folder and user name.
    virtual void ConfigureSettings(CSettingsFile&) {}

    // A contact with a mobile number (`withFirstName`: the name is its first name too).
    std::uint32_t AddContact(const std::string& name, const std::string& number, bool withFirstName = false) {
        CContactEntry entry;
        if (withFirstName) entry.SetFirstName(name);
        entry.SetDisplayName(name);
        entry.SetMobileNumber(number);
        entry.SetInternational(true);
        entry.UpdateContactID();
        return stores.Contacts().AddContact(entry, true) ? entry.GetContactID() : 0;
    }
    // The window open counts among the open compose windows until it is closed
    // (nothing unsaved: no question).
    static void ExpectCountedUntilClosed(CComposeWindowBase* window, int before) {
        EXPECT_EQ(ComposeFrame().GetOpenComposeCount(), before + 1);
        EXPECT_TRUE(window->RequestClose());
        wxTheApp->ProcessIdle();
        EXPECT_EQ(ComposeFrame().GetOpenComposeCount(), before);
    }
    // With a frame whose main window is hidden installed, the window activated
    // runs its idle-update timer until it ends; the frame is taken away after.
    static void ExpectTheEndStopsTheIdleTimer(CComposeWindowBase* window) {
        window->OnActivated(true);
        ASSERT_TRUE(window->IsIdleTimerRunning());
        EXPECT_TRUE(window->RequestClose());
        EXPECT_FALSE(window->IsIdleTimerRunning());
        wxTheApp->ProcessIdle();
        SetComposeFrame(nullptr);
    }
    ComposeServices Services() {
        ComposeServices s;
        s.outbox = &outbox;
        s.stores = &stores;
        s.templates = &templates;
        s.dataFolder = data;
        s.senderIds = senderIds;
        return s;
    }

    test::TempDir dir;
    std::string data;
    test::ScriptedBoxes boxes;
    CContactStores stores;
    COutboxManager outbox;
    CTemplateManager templates;
    CSenderIDManager* senderIds = nullptr;
    CComposeWindows windows{nullptr, [this]() -> std::optional<ComposeServices> { return Services(); }};
};

}  // namespace missivant
