/*
 * Drives the template list view over a template store kept in a temporary folder. Setup stores
 * three templates, marks the middle one deleted and loads the view, so each test begins with two
 * rows. The tests then send label-edit and delete events to the view's own handler, without a user
 * or an open editor, and check the rows, the selected template and the questions asked. Scripted
 * answers must be set before a delete event is sent, since the handler asks while it runs.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>

#include "platform/UiServices.h"
#include "kit/ListIds.h"
#include "kit/TemplateRows.h"
#include "shell/ui/ViewTemplates.h"
#include "storage/TemplateEntry.h"
#include "storage/TemplateManager.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class TemplatesViewTest : public testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        templates.SetDataFolder(dir.path().string());
        ASSERT_TRUE(templates.Open());
        for (const char* name : {"First", "Gone", "Second"}) {
            CTemplateEntry e;
            e.SetName(name);
            e.SetText(std::string("text of ") + name);
            ASSERT_TRUE(templates.AddTemplate(e));
            // The deleted entry sits between the other two, so the list has to close the gap:
            // "Second" is stored third but must appear as row 1.
            if (std::string(name) == "Gone") {
                e.SetDeleted(true);
                ASSERT_TRUE(templates.UpdateTemplate(e));
            }
        }
        frame = new wxFrame(nullptr, wxID_ANY, "templates");
        view = new CViewTemplates(frame, templates);
        view->LoadTemplates();
    }
    void TearDown() override {
        frame->Destroy();
        templates.Close();
        SetMessageBoxes(nullptr);
    }
    std::string Text(long row, int column) { return view->GetItemText(row, column).utf8_string(); }

    test::TempDir dir;
    test::ScriptedBoxes boxes;
    CTemplateManager templates;
    wxFrame* frame = nullptr;
    CViewTemplates* view = nullptr;
};

TEST_F(TemplatesViewTest, FillsInFileOrderWithItsColumnTexts) {
    ASSERT_EQ(view->GetItemCount(), 2);
    ASSERT_EQ(view->GetColumnCount(), 2);
    EXPECT_EQ(Text(0, 0), "First");
    EXPECT_EQ(Text(0, 1), "text of First");
    EXPECT_EQ(Text(1, 0), "Second");
    EXPECT_TRUE(view->HasFlag(wxLC_EDIT_LABELS));
    EXPECT_TRUE(view->IsLoaded());
}

TEST_F(TemplatesViewTest, RenameInPlaceWritesTheTemplate) {
    wxListEvent end(wxEVT_LIST_END_LABEL_EDIT, view->GetId());
    end.SetEventObject(view);
    end.m_itemIndex = 1;
    end.m_item.SetId(1);
    end.m_item.SetText("Renamed");
    view->GetEventHandler()->ProcessEvent(end);
    EXPECT_EQ(Text(1, 0), "Renamed");
    // Reads the template through the selection as well, since the cell text alone would not show
    // that the entry took the new name.
    view->SelectOnly(1);
    CTemplateEntry e;
    ASSERT_TRUE(view->GetSelectedTemplate(e));
    EXPECT_EQ(e.GetName(), "Renamed");

    wxListEvent cancel(wxEVT_LIST_END_LABEL_EDIT, view->GetId());
    cancel.SetEventObject(view);
    cancel.m_itemIndex = 1;
    cancel.m_item.SetText("Nope");
    // A cancelled edit can still carry a text, here "Nope", and that text must not reach the row.
    cancel.SetEditCanceled(true);
    view->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(Text(1, 0), "Renamed");
}

TEST_F(TemplatesViewTest, DeleteAsksAndDeletes) {
    view->SelectOnly(0);
    // Refusing must leave both rows in place, which also gives the second round its two templates
    // to delete.
    boxes.answers = {BoxAnswer::No};
    wxCommandEvent del(wxEVT_MENU, listids::kCmdDelete);
    view->GetEventHandler()->ProcessEvent(del);
    EXPECT_EQ(view->GetItemCount(), 2);
    view->SelectAll();
    boxes.answers = {BoxAnswer::Yes};
    view->GetEventHandler()->ProcessEvent(del);
    // Questions add up over both rounds: one row selected gives the singular wording, two rows the
    // wording with the count.
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0], "The selected Template is about to be deleted. Continue?");
    EXPECT_EQ(boxes.asked[1], "You have selected 2 Templates for deletion. Continue?");
    EXPECT_EQ(view->GetItemCount(), 0);
    // Loading again from the store shows that the templates are gone there too, not merely removed
    // from the list.
    view->LoadTemplates();
    EXPECT_EQ(view->GetItemCount(), 0);
}

}  // namespace
}  // namespace missivant
