#include "shell/ui/MissivantApp.h"

#include "shell/ui/MainFrame.h"

namespace missivant {

bool CMissivantApp::OnInit() {
    dispatcher_ = std::make_unique<WxDispatcher>();
    SetUiDispatcher(dispatcher_.get());
    mainFrame_ = new CMainFrame();
    mainFrame_->Show();
    return true;
}

int CMissivantApp::OnExit() {
    dispatcher_->SetClosing(true);
    SetUiDispatcher(nullptr);
    return wxApp::OnExit();
}

}  // namespace missivant
