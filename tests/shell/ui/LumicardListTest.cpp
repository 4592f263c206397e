// The Lumi-cards list of the main window, through the program's own wiring over a
// profile's Lumi-card store: cards published (and published again from the list)
// show one selected row each; the ribbon's Delete and the Delete key ask the same
// question, counting the selected cards, and delete those cards, their files and
// their rows; the preview follows, and goes blank when the last card goes. A right
// click selects the row under it and shows the list's menu under the pointer, and
// leaves no row renaming in place.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/ControlHelpers.h"
#include "res/Commands.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardStore.h"
#include "richpages/RichPageEditor.h"
#include "shell/RichMessagesModel.h"
#include "shell/ViewIds.h"
#include "shell/ui/MainStatusPanes.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichContent.h"
#include "shell/ui/ViewRichMessages.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Publishes as the program's editor does: the page file is saved and the page is
// registered with the profile's store (which tells the list), then the result is
// handed back. Each run takes the next id (and name, for a new card) of `next`.
class PublishingEditor final : public IRichPageEditor {
public:
    bool IsAvailable() const override { return true; }
    RichPageEditResult Edit(const RichPageEditRequest& request) override {
        requests.push_back(request);
        RichPageEditResult result;
        result.mode = request.mode;
        if (store == nullptr || next.empty()) return result;
        const auto [id, newName] = next.front();
        next.erase(next.begin());
        const std::string name = request.mode == 2 ? GetLumicardNameFromPath(request.pagePath) : newName;
        CLumicard page;
        page.richMessageID = id;
        page.pageHtml = "<p>" + name + " offer</p>";
        page.sentByText = "Demo Shop";
        const std::string path = MakeLumicardPagePath(store->RichMessagesFolder(), name);
        if (!page.SaveToFile(path)) return result;
        const auto replaced =
            static_cast<std::uint32_t>(request.richMessageId != id ? request.richMessageId : 0);
        store->SetName(static_cast<std::uint32_t>(id), name, replaced);
        result.ok = true;
        result.mode = request.mode == 2 ? 3 : 2;
        result.richMessageId = id;
        result.pagePath = path;
        result.name = name;
        return result;
    }

    CLumicardStore* store = nullptr;
    std::vector<std::pair<std::int32_t, std::string>> next;
    std::vector<RichPageEditRequest> requests;
};

class LumicardListTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartService());
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
        editor.store = frameSession->GetLumicardStore();
        ASSERT_NE(editor.store, nullptr);
        installed = RichPageEditorSlot();
        SetRichPageEditor(&editor);
    }
    void TearDown() override {
        SetRichPageEditor(installed);
        MainWindowFixture::TearDown();
    }

    // New Lumi-card from the ribbon, published as `name` with `id`.
    void Publish(std::int32_t id, const std::string& name) {
        editor.next = {{id, name}};
        frame->RunCommand(res::ID_NEW_LUMICARD);
        ASSERT_TRUE(editor.next.empty());
    }
    CViewRichMessages* List() {
        return dynamic_cast<CViewRichMessages*>(frameSession->GetViewManager().GetRichMessagesView());
    }
    CViewRichMessageContent* Preview() {
        return dynamic_cast<CViewRichMessageContent*>(frameSession->GetViewManager().GetRichMessageContentView());
    }
    // Whether the preview pane shows the page of `name` (empty: the blank page).
    bool Previews(const std::string& name) {
        CViewRichMessageContent* pane = Preview();
        if (pane == nullptr) return false;
        const auto shows = [&] {
            const std::string url = pane->GetCurrentUrl();
            return pane->IsNavigationBlocked() &&
                   (name.empty() ? url.find("BLANK.HTM") != std::string::npos
                                 : url.find(name) != std::string::npos && url.find("BLANK.HTM") == std::string::npos);
        };
        return PumpUntil(shows, 30'000, 5);
    }
    bool Enabled(int command) {
        wxUpdateUIEvent update(command);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }
    // The Delete key pressed in the list (its rows' window takes the keys).
    void PressDelete(CViewRichMessages& list) {
        for (wxWindow* child : list.GetChildren()) {
            if (!child->AcceptsFocus()) continue;  // the column headings
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_DELETE;
            key.SetEventObject(child);
            child->GetEventHandler()->ProcessEvent(key);
            return;
        }
        ADD_FAILURE() << "the list has no window for its rows";
    }
    // The window of the list's rows (the column headings take no focus).
    wxWindow* Rows(CViewRichMessages& list) {
        for (wxWindow* child : list.GetChildren())
            if (child->AcceptsFocus()) return child;
        return nullptr;
    }
    // A point inside `row`'s name, in the rows' window's coordinates.
    wxPoint InRow(CViewRichMessages& list, long row) {
        wxRect rect;
        list.GetItemRect(row, rect);
        return Rows(list)->ScreenToClient(list.ClientToScreen(rect.GetPosition() + wxPoint(10, rect.height / 2)));
    }
    // A mouse button pressed at `at` on `window` (the rows' window, or the rename box).
    void Press(wxWindow* window, wxEventType type, const wxPoint& at) {
        wxMouseEvent press(type);
        press.SetPosition(at);
        press.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(press);
    }
    // The list's menus shown: their items' labels, and where (the list's coordinates).
    struct ShownMenu {
        std::vector<std::string> labels;
        wxPoint at;
    };
    void RecordMenus(CViewRichMessages& list) {
        list.presentMenu = [this](wxMenu& menu, const wxPoint& at) {
            ShownMenu shown;
            shown.at = at;
            for (const wxMenuItem* item : menu.GetMenuItems())
                shown.labels.push_back(item->GetItemLabelText().utf8_string());
            menus.push_back(shown);
        };
    }
    bool Renaming(CViewRichMessages& list) { return list.GetEditControl() != nullptr; }
    bool NotRenaming(CViewRichMessages& list) {
        return PumpUntil([&] { return !Renaming(list); }, 10'000);
    }
    std::vector<std::string> SelectedNames(CViewRichMessages& list) {
        std::vector<std::string> names;
        for (long row = list.GetFirstSelected(); row != -1; row = list.GetNextSelected(row))
            names.push_back(list.GetItemText(row).utf8_string());
        return names;
    }
    bool PageExists(const std::string& name) {
        return fs::exists(MakeLumicardPagePath(editor.store->RichMessagesFolder(), name));
    }
    std::string StatusText() {
        return frame->GetStatusPanes().GetBar()->GetStatusText(CMainStatusPanes::kMessage).utf8_string();
    }

    PublishingEditor editor;
    IRichPageEditor* installed = nullptr;
    std::vector<ShownMenu> menus;
};

TEST_F(LumicardListTest, TheRibbonAndTheDeleteKeyAskAboutTheOneSelectedCardAndDeleteIt) {
    ASSERT_NO_FATAL_FAILURE(Publish(501, "Autumn"));
    CViewRichMessages* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame->GetListWindow(), list);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Autumn"});
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_TRUE(Previews("Autumn"));
    EXPECT_TRUE(Enabled(res::ID_DELETE));

    // The ribbon's Delete asks about the one card; No keeps it.
    boxes.answers = {BoxAnswer::No};
    frame->RunCommand(res::ID_DELETE);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{kLumicardDeleteOneText});
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_TRUE(PageExists("Autumn"));

    // The Delete key asks the same, and Yes deletes the card, its file and its row.
    boxes.asked.clear();
    boxes.answers = {BoxAnswer::Yes};
    PressDelete(*list);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{kLumicardDeleteOneText});
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(editor.store->GetName(501), "");
    EXPECT_FALSE(PageExists("Autumn"));
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_FALSE(Enabled(res::ID_DELETE));
    EXPECT_EQ(StatusText(), "0 Items");
    EXPECT_TRUE(Previews(""));
}

TEST_F(LumicardListTest, OpenedCardsKeepOneRowAndDeletingSeveralThenTheLastCountsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(Publish(601, "Alpha"));
    ASSERT_NO_FATAL_FAILURE(Publish(602, "Beta"));
    ASSERT_NO_FATAL_FAILURE(Publish(603, "Gamma"));
    CViewRichMessages* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Gamma"});
    EXPECT_EQ(list->GetSelectedItemCount(), 1);

    // Opened (a double click) and published again under a new id: one row, selected alone.
    list->ClearSelection();
    const long beta = list->FindRow(602);
    ASSERT_GE(beta, 0);
    list->SetItemState(beta, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    editor.next = {{612, ""}};
    wxListEvent open(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    open.SetEventObject(list);
    open.m_itemIndex = beta;
    list->GetEventHandler()->ProcessEvent(open);
    ASSERT_EQ(editor.requests.size(), 4u);
    EXPECT_EQ(editor.requests.back().mode, 2);
    EXPECT_EQ(editor.requests.back().richMessageId, 602);
    EXPECT_EQ(editor.requests.back().pagePath, MakeLumicardPagePath(editor.store->RichMessagesFolder(), "Beta"));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->FindRow(602), -1);
    ASSERT_GE(list->FindRow(612), 0);
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Beta"});
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_TRUE(Previews("Beta"));

    // Two of three selected: the ribbon's Delete counts two and deletes those two.
    list->ClearSelection();
    list->Select(list->FindRow(601));
    list->Select(list->FindRow(612));
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(res::ID_DELETE);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{LumicardDeleteQuestion(2)});
    EXPECT_EQ(LumicardDeleteQuestion(2), "You have selected 2 Lumi-cards for deletion. Continue?");
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(editor.store->ListEntries(), (std::vector<std::pair<std::uint32_t, std::string>>{{603, "Gamma"}}));
    EXPECT_FALSE(PageExists("Alpha"));
    EXPECT_FALSE(PageExists("Beta"));
    EXPECT_TRUE(PageExists("Gamma"));
    // The card left takes the selection and the preview.
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Gamma"});
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_TRUE(Previews("Gamma"));
    EXPECT_EQ(StatusText(), "1 Item");

    // The last card goes with the Delete key: the list is empty and the preview blank.
    boxes.asked.clear();
    boxes.answers = {BoxAnswer::Yes};
    PressDelete(*list);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{kLumicardDeleteOneText});
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(editor.store->ListEntries().empty());
    EXPECT_FALSE(PageExists("Gamma"));
    EXPECT_FALSE(Enabled(res::ID_DELETE));
    EXPECT_EQ(StatusText(), "0 Items");
    EXPECT_TRUE(Previews(""));
}

TEST_F(LumicardListTest, ARightClickSelectsTheRowShowsTheListsMenuAndLeavesNoRowRenaming) {
    ASSERT_NO_FATAL_FAILURE(Publish(701, "Alpha"));
    ASSERT_NO_FATAL_FAILURE(Publish(702, "Beta"));
    CViewRichMessages* list = List();
    ASSERT_NE(list, nullptr);
    RecordMenus(*list);
    wxWindow* rows = Rows(*list);
    ASSERT_NE(rows, nullptr);
    wxTheApp->Yield(true);  // the rows laid out
    const long alpha = list->FindRow(701);
    const long beta = list->FindRow(702);
    ASSERT_GE(alpha, 0);
    ASSERT_GE(beta, 0);
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Beta"});
    EXPECT_EQ(GetColumnHeading(list, 0), "Lumi-card Name");
    EXPECT_EQ(GetColumnHeading(list, 1), "ID");
    const std::vector<std::string> partMenu = {"Create a new Lumi-card...", "Edit...", "Rename...",
                                               "Attach and Send...", "", "Delete..."};

    // A right click on a row selects it alone and shows the list's menu under the pointer.
    const wxPoint onAlpha = InRow(*list, alpha);
    Press(rows, wxEVT_RIGHT_DOWN, onAlpha);
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Alpha"});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].labels, partMenu);
    EXPECT_EQ(menus[0].at, list->ScreenToClient(rows->ClientToScreen(onAlpha)));
    EXPECT_TRUE(Previews("Alpha"));

    // The rename the list starts by itself a moment after a click on a selected row
    // (its timer edits the current row) is refused once the right button went down.
    list->EditLabel(alpha);
    EXPECT_FALSE(Renaming(*list));
    if (Renaming(*list)) list->EndEditLabel(true);
    ASSERT_TRUE(NotRenaming(*list));

    // The menu's Rename renames in place; left as it was, the name stays, unasked.
    list->RunCommand(CViewRichMessages::kRenameCommand);
    ASSERT_TRUE(Renaming(*list));
    list->EndEditLabel(false);
    ASSERT_TRUE(NotRenaming(*list));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(list->GetItemText(alpha), "Alpha");

    // A right click on another row while renaming drops the rename and shows the menu there.
    list->RunCommand(CViewRichMessages::kRenameCommand);
    ASSERT_TRUE(Renaming(*list));
    list->GetEditControl()->ChangeValue("Typed");
    Press(rows, wxEVT_RIGHT_DOWN, InRow(*list, beta));
    ASSERT_TRUE(NotRenaming(*list));
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Beta"});
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].labels, partMenu);
    EXPECT_EQ(editor.store->GetName(701), "Alpha");
    EXPECT_EQ(list->GetItemText(alpha), "Alpha");

    // A click on the selected row may still start renaming it; a right click on that
    // box drops the rename and shows the list's menu, not the box's own.
    Press(rows, wxEVT_LEFT_DOWN, InRow(*list, beta));
    list->EditLabel(beta);  // as the list's timer does
    ASSERT_TRUE(Renaming(*list));
    wxTheApp->Yield(true);
    wxTextCtrl* box = list->GetEditControl();
    ASSERT_NE(box, nullptr);
    Press(box, wxEVT_RIGHT_DOWN, wxPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return menus.size() == 3u; }, 10'000));
    EXPECT_FALSE(Renaming(*list));
    EXPECT_EQ(menus[2].labels, partMenu);
    EXPECT_EQ(SelectedNames(*list), std::vector<std::string>{"Beta"});
    EXPECT_EQ(editor.store->GetName(702), "Beta");
    EXPECT_TRUE(boxes.asked.empty());
}

}  // namespace
}  // namespace missivant::test
