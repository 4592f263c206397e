#include "shell/ui/MissivantApp.h"

#include "gateway/ServiceContext.h"
#include "shell/ui/MainFrame.h"

namespace missivant {

bool CMissivantApp::OnInit() {
    dispatcher_ = std::make_unique<WxDispatcher>();
    SetUiDispatcher(dispatcher_.get());
    SetProgressDisplay(&progress_);
    GetServiceContext().SetSource(&serviceSource_);
    pump_ = std::make_unique<WxMessagePump>();
    SetMessagePump(pump_.get());
    onlineCheck_ = std::make_unique<GioOnlineCheck>();  // on this thread, whose main loop keeps it current
    SetOnlineCheck(onlineCheck_.get());
    mainFrame_ = new CMainFrame();
    mainFrame_->Show();
    return true;
}

int CMissivantApp::OnExit() {
    GetServiceContext().SetSource(nullptr);
    progress_.Close();
    SetProgressDisplay(nullptr);
    dispatcher_->SetClosing(true);
    SetUiDispatcher(nullptr);
    SetOnlineCheck(nullptr);
    SetMessagePump(nullptr);
    return wxApp::OnExit();
}

}  // namespace missivant
