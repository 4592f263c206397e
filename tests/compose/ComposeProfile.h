// A signed-in profile for the compose tests that queue and send: the simulator
// user's own folder with its Messages folder, the settings kept there, scripted
// message boxes and the contact stores, and the Outbox as the send thread sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ComposeStores.h"
#include "compose/ComposeExtMsgLogic.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "support/ScriptedBoxes.h"

namespace missivant::test {

class ComposeProfileTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        SetMessageBoxes(&boxes);
        GetServiceContext().SetSource(&contextSource);  // the settings' long-message limits
        // Message ids are saved with the settings, which go only into the user's own folder.
        data = (profile.path() / sim->Options().user).string();
        std::filesystem::create_directories(GetMessagesFolder(data));
        GetSettingsFile().SetDataFolder(data);
        ASSERT_TRUE(stores.Open(data));
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        GetServiceContext().SetSource(nullptr);
        TransferTest::TearDown();
    }

    // Runs the send thread over the Outbox until it is done.
    void RunSend() { RunThread(outbox, SendOutboxThreadRoutine, &outbox); }
    // The send queue, in order.
    std::vector<COutboxRow> Queued() {
        std::vector<COutboxRow> rows;
        COutboxRow row;
        for (bool ok = outbox.GetQueue().GetFirst(row); ok; ok = outbox.GetQueue().GetNext(row))
            rows.push_back(row);
        return rows;
    }
    // The records of message `id`'s recipient file (none when it has no file).
    std::vector<CRecipientRecord> RecipientRecords(std::uint32_t id) const {
        std::vector<CRecipientRecord> out;
        CRecipientFile file;
        if (!file.OpenExisting(GetMessagesFolder(data), MakeRecipientFileName(MakeMessageBaseName(id)), true))
            return out;
        CRecipientRecord record;
        for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record))
            out.push_back(record);
        return out;
    }
    // The numbers of message `id`'s recipient file with their keys.
    std::vector<std::pair<std::string, int>> Recipients(std::uint32_t id) const {
        std::vector<std::pair<std::string, int>> out;
        for (const CRecipientRecord& record : RecipientRecords(id))
            out.emplace_back(record.number, record.key);
        return out;
    }

    std::string data;
    ProfileServiceContextSource contextSource;
    ScriptedBoxes boxes;
    ComposeStores stores;
};

// The profile with its templates open, and what a compose window has around it.
class ComposeWindowTest : public ComposeProfileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComposeProfileTest::SetUp());
        templates.SetDataFolder(data);
        ASSERT_TRUE(templates.Open());
    }
    void TearDown() override {
        templates.Close();
        ComposeProfileTest::TearDown();
    }
    ComposeServices Services() {
        return ComposeServices{.outbox = &outbox,
                               .sentbox = &sent,
                               .stores = &stores.Stores(),
                               .templates = &templates,
                               .dataFolder = data};
    }

    CTemplateManager templates;
};

}  // namespace missivant::test
