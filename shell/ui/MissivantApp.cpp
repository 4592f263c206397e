#include "shell/ui/MissivantApp.h"

#include "shell/ui/MainFrame.h"

namespace missivant {

bool CMissivantApp::OnInit() {
    dispatcher_ = std::make_unique<WxDispatcher>();
    SetUiDispatcher(dispatcher_.get());
    SetProgressDisplay(&progress_);
    mainFrame_ = new CMainFrame();
    mainFrame_->Show();
    return true;
}

int CMissivantApp::OnExit() {
    progress_.Close();
    SetProgressDisplay(nullptr);
    dispatcher_->SetClosing(true);
    SetUiDispatcher(nullptr);
    return wxApp::OnExit();
}

}  // namespace missivant
