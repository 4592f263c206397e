// The view manager installed as the inbox manager's views (as the application
// does once the frame exists): the unread count reaches the folder tree, a new
// row restarts the receive schedule and reaches the conversation windows by its
// record position although no Inbox list was filled; with the null views back,
// nothing reaches the windows any more.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <filesystem>
#include <memory>

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "platform/Dispatcher.h"
#include "platform/ui/WxDispatcher.h"
#include "shell/IncomingMessageNotice.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/SplitterViewHost.h"
#include "shell/ui/ViewManager.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class Conversations final : public IConversationWindows {
public:
    int GetWindowCount() override { return 1; }
    void AddItem(const CConversationItem& item) override { items.push_back(item); }
    void UpdateItemStatus(std::int32_t, int) override {}
    std::vector<CConversationItem> items;
};

TEST(BoxViewsWiring, TheInboxManagerReachesTheTreeAndTheConversationWindows) {
    WxDispatcher dispatcher;
    ScopedUiDispatcher scope(&dispatcher);
    test::TempDir dir;
    const auto profile = dir.path() / "anna";
    std::filesystem::create_directory(profile);
    CSettingsFile& settings = GetSettingsFile();
    settings.Clear(true);
    settings.SetDataFolder(profile.string());
    settings.SetProfileOpenCheck([] { return true; });

    auto* frame = new wxFrame(nullptr, wxID_ANY, "wiring");
    CSplitterViewHost host(frame);
    auto manager = std::make_unique<CViewManager>(host);
    auto* pane = new CShortcutPaneMail(frame, manager.get());
    manager->SetNavigationPane(pane);
    CInboxManager inbox;
    Conversations windows;
    int resets = 0;
    manager->GetIncomingNotice().SetScheduleReset([&] { ++resets; });
    manager->GetIncomingNotice().SetConversationWindows(&windows);
    manager->GetIncomingNotice().SetRowReader([&](std::int32_t position, std::int32_t id, CInboxRow& row) {
        return ReloadInboxRow(inbox, position, id, row);
    });
    inbox.SetFolder(profile.string());
    inbox.SetViews(manager.get());
    ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));

    CInboxRow row;
    row.messageId = 77;
    row.messageText = "hi";
    row.senderNumber = "27821234567";
    row.encoding = 7;
    ASSERT_TRUE(inbox.AddIncomingRow(row));
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(windows.items.size(), 1u);
    EXPECT_EQ(windows.items[0].messageId, 77);
    EXPECT_EQ(windows.items[0].text, "hi");

    inbox.AddNewMessages(1);
    inbox.UpdateCaption(0);
    const FolderItemId inboxItem = pane->GetModel().GetChildren(pane->GetModel().GetRoot())[6];
    EXPECT_EQ(pane->GetTree()->GetItemText(pane->GetTreeItem(inboxItem)), "Inbox (1)");

    // Before the frame goes, the null views come back.
    inbox.SetViews(nullptr);
    CInboxRow later = row;
    later.messageId = 78;
    ASSERT_TRUE(inbox.AddIncomingRow(later));
    EXPECT_EQ(windows.items.size(), 1u);
    EXPECT_EQ(resets, 1);

    inbox.Close();
    manager.reset();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    settings.SetProfileOpenCheck(nullptr);
    settings.Clear(true);
}

}  // namespace
}  // namespace missivant
