#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <thread>

#include "platform/Dispatcher.h"
#include "platform/ui/WxMessageBoxes.h"

namespace missivant {
namespace {

TEST(WxMessageBoxes, MapsIconsAndAnswers) {
    EXPECT_EQ(WxMessageBoxes::IconStyle(BoxIcon::Warning), wxICON_WARNING);
    EXPECT_EQ(WxMessageBoxes::IconStyle(BoxIcon::Error), wxICON_ERROR);
    EXPECT_EQ(WxMessageBoxes::IconStyle(BoxIcon::Information), wxICON_INFORMATION);
    EXPECT_EQ(WxMessageBoxes::IconStyle(BoxIcon::None), wxICON_NONE);
    EXPECT_EQ(WxMessageBoxes::AnswerOf(wxID_YES), BoxAnswer::Yes);
    EXPECT_EQ(WxMessageBoxes::AnswerOf(wxID_NO), BoxAnswer::No);
    EXPECT_EQ(WxMessageBoxes::AnswerOf(wxID_OK), BoxAnswer::Ok);
    EXPECT_EQ(WxMessageBoxes::AnswerOf(wxID_CANCEL), BoxAnswer::Cancel);
}

// A box belongs to the window the user is in: the dialog that holds the focus, not the
// main window behind it.
TEST(WxMessageBoxes, ABoxBelongsToTheWindowWithTheFocus) {
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main");
    wxTheApp->SetTopWindow(main);
    main->Show();
    auto* compose = new wxDialog(main, wxID_ANY, "Compose");
    auto* body = new wxTextCtrl(compose, wxID_ANY);
    compose->Show();
    EXPECT_EQ(BoxOwnerFor(body), compose);
    EXPECT_EQ(BoxOwnerFor(compose), compose);
    EXPECT_EQ(BoxOwnerFor(main), main);
    {
        // While the compose window disables the others (building a message), the main
        // window it covers owns no box, wherever the focus was left.
        wxWindowDisabler building(compose);
        EXPECT_EQ(BoxOwnerFor(main), compose);
        EXPECT_EQ(BoxOwnerFor(nullptr), compose);
    }
    // A closed (hidden) window owns no box.
    compose->Hide();
    EXPECT_NE(BoxOwnerFor(body), compose);
    compose->Destroy();
    main->Destroy();
    wxTheApp->SetTopWindow(nullptr);
    wxTheApp->ProcessIdle();
}

TEST(WxMessageBoxes, WorkerQuestionWhileClosingAnswersWithoutShowingABox) {
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    ui.SetClosing(true);
    WxMessageBoxes boxes("Missivant");
    BoxAnswer yesNo = BoxAnswer::Yes, ync = BoxAnswer::Yes, okCancel = BoxAnswer::Ok;
    std::thread worker([&] {
        yesNo = boxes.AskYesNo("Send the unsent messages now?");
        ync = boxes.AskYesNoCancel("Save the changes?");
        okCancel = boxes.AskOkCancel("Continue?");
        boxes.Show("A notice", BoxIcon::Information);
    });
    worker.join();
    EXPECT_EQ(yesNo, BoxAnswer::No);
    EXPECT_EQ(ync, BoxAnswer::Cancel);
    EXPECT_EQ(okCancel, BoxAnswer::Cancel);
}

}  // namespace
}  // namespace missivant
