// The row preview window: rows from the engine's list, the status panel and its
// link, the two exclusive filters, and what its buttons ask of the owner.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "compose/ui/ComposeExtMsgPreviewDlg.h"
#include "kit/ui/ExtendedControls.h"

namespace missivant {
namespace {

// Counts the requests and does not act on them, so a test has to play the owner's part itself, for
// example by enabling the controls again after a rebuild.
struct FakeOwner : IRowPreviewOwner {
    int sends = 0, refreshes = 0, closed = 0;
    std::vector<std::uint32_t> edited;
    void OnPreviewSend() override { ++sends; }
    void OnPreviewRefresh() override { ++refreshes; }
    void OnPreviewClosed() override { ++closed; }
    bool EditContact(std::uint32_t id) override {
        edited.push_back(id);
        return true;
    }
};

// The id becomes the last digit of the number, so it has to be 0 to 9: id 2 gives 44770090002.
ComposeRow Row(std::uint32_t id, const std::u16string& name, RowState state, const std::u16string& text) {
    ComposeRow r;
    r.contactId = id;
    r.name = name;
    r.number = u"4477009000" + std::u16string(1, static_cast<char16_t>(u'0' + id));
    r.text = text;
    r.shownLength = text.size();
    r.state = state;
    return r;
}

class PreviewDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "owner");
        dlg = new CComposeExtMsgPreviewDlg(frame, &owner);
        rows = {Row(1, u"Anna", RowState::Valid, u"Hi Anna"),
                Row(2, u"Ben", RowState::MissingField, u"Hi [???]"),
                Row(3, u"Cara", RowState::Valid, u"Hi Cara")};
        // Set by hand and not derived from the rows: a change to the rows needs a matching change
        // here, since the expected status line quotes these figures.
        counts.valid = 2;
        counts.invalid = 1;
        counts.missing = 1;
        counts.unique = 3;
        counts.listed = 3;
        counts.longest = 10;
    }
    // Destroy may put off the deletion, so an idle pass follows while owner, which the dialog
    // points to, still exists. The dialog pointer is null when a test has closed the window
    // itself.
    void TearDown() override {
        if (dlg != nullptr) dlg->Destroy();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Hands the event straight to the dialog, so a disabled button does not hold it back; the
    // enabled state needs a check of its own.
    void Click(int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dlg->FindWindow(id));
        dlg->ProcessWindowEvent(event);
    }
    void Tick(int id, bool value) {
        auto* box = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id));
        // SetValue raises no event in wx, so one is built by hand; the box is set first for a
        // handler that reads it, and SetInt carries the same state.
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(value ? 1 : 0);
        event.SetEventObject(box);
        dlg->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    CComposeExtMsgPreviewDlg* dlg = nullptr;
    FakeOwner owner;
    std::vector<ComposeRow> rows;
    RowCounts counts;
};

TEST_F(PreviewDlgTest, ShowsTheRowsAndTheirStatus) {
    dlg->ShowBuild(rows, counts, "Available characters (based on longest row): 150");
    dlg->ShowNearOwner();
    EXPECT_EQ(dlg->GetTitle(), "Compose Row Preview");
    EXPECT_EQ(dlg->GetSize(), wxSize(560, 310));
    EXPECT_EQ(dlg->GetRowCount(), 3u);
    auto* model = dlg->GetRowList()->GetModel();
    wxVariant value;
    // Item ids of wx's index-based list models count from one, as a null id means no item; column
    // 2 holds the message text.
    model->GetValue(value, wxDataViewItem(reinterpret_cast<void*>(2)), 2);  // the second row
    EXPECT_EQ(value.GetString(), "Hi [???]");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg->FindWindow(CComposeExtMsgPreviewDlg::IDC_COUNTS))->GetLabel(),
              "3 Rows Displayed. (Total=3, valid=2, invalid=1)");
    EXPECT_EQ(
        dynamic_cast<wxStaticText*>(dlg->FindWindow(CComposeExtMsgPreviewDlg::IDC_AVAILABLE))->GetLabel(),
        "Available characters (based on longest row): 150");
    // Neither line is cut beside the filters.
    for (int id : {CComposeExtMsgPreviewDlg::IDC_COUNTS, CComposeExtMsgPreviewDlg::IDC_AVAILABLE}) {
        wxWindow* line = dlg->FindWindow(id);
        // A label narrower than its best size would be cut, and one that crosses a filter's
        // rectangle would overlap it.
        EXPECT_GE(line->GetSize().x, line->GetBestSize().x) << id;
        for (int filter : {CComposeExtMsgPreviewDlg::IDC_ONLY_INVALID, CComposeExtMsgPreviewDlg::IDC_SKIP_INVALID})
            EXPECT_FALSE(dlg->FindWindow(filter)->GetRect().Intersects(line->GetRect())) << id;
    }
    ASSERT_EQ(dlg->GetStatusMarkup().size(), 1u);
    const std::string& status = dlg->GetStatusMarkup()[0];
    EXPECT_NE(status.find("This message has one or more blank personalized fields."), std::string::npos);
    EXPECT_NE(status.find("href=\"_skipfailedrows_\""), std::string::npos);
    EXPECT_TRUE(dlg->FindWindow(CComposeExtMsgPreviewDlg::IDC_SKIP_INVALID)->IsShown());
    // The build is current, so there is nothing to refresh; a changed filter shows the button in
    // the next test.
    EXPECT_FALSE(dlg->FindWindow(CComposeExtMsgPreviewDlg::IDC_REFRESH)->IsShown());

    dlg->ShowMessageBar("TAGLINE DISCOUNT DISABLED", "This message will cost an additional 25%");
    EXPECT_EQ(dlg->GetMessageBar()->GetShownTitle(), "TAGLINE DISCOUNT DISABLED");
}

TEST_F(PreviewDlgTest, FiltersAreExclusiveAndRebuild) {
    dlg->ShowBuild(rows, counts, "");
    Tick(CComposeExtMsgPreviewDlg::IDC_SKIP_INVALID, true);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_TRUE(dlg->IsSkipInvalid());
    EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsEnabled());  // until the rebuild succeeds
    EXPECT_TRUE(dlg->FindWindow(CComposeExtMsgPreviewDlg::IDC_REFRESH)->IsShown());
    // Clearing the other box must not ask for a second rebuild: the count goes from 1 to 2, not 3.
    Tick(CComposeExtMsgPreviewDlg::IDC_ONLY_INVALID, true);
    EXPECT_FALSE(dlg->IsSkipInvalid());
    EXPECT_TRUE(dlg->IsOnlyInvalid());
    EXPECT_EQ(owner.refreshes, 2);

    // The status link skips the invalid rows.
    dlg->OnStatusLink("_skipfailedrows_");
    EXPECT_TRUE(dlg->IsSkipInvalid());
    EXPECT_FALSE(dlg->IsOnlyInvalid());
    EXPECT_EQ(owner.refreshes, 3);
    // Takes the place of the successful rebuild that the fake owner does not make.
    dlg->EnableControls(true);
    Click(wxID_OK);
    EXPECT_EQ(owner.sends, 1);
    Click(CComposeExtMsgPreviewDlg::IDC_REFRESH);
    EXPECT_EQ(owner.refreshes, 4);
}

TEST_F(PreviewDlgTest, CancelTellsTheOwnerOnce) {
    dlg->ShowBuild(rows, counts, "");
    dlg->EnableControls(false);  // a refused build: the close box still works
    dlg->Close();
    // Without this the tear-down would call Destroy on a window already being deleted.
    dlg = nullptr;  // destroyed by itself
    wxTheApp->ProcessIdle();
    EXPECT_EQ(owner.closed, 1);
}

}  // namespace
}  // namespace missivant
