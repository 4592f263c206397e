#include "shell/ui/MissivantApp.h"

#include <wx/taskbar.h>

#include <cstdlib>
#include <cstring>

#include "gateway/ServiceContext.h"
#include "res/StringTable.h"
#include "shell/FrameTexts.h"
#include "shell/kit/ui/WxPromptBoxes.h"
#include "shell/ui/MainFrame.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

bool CMissivantApp::OnInit() {
    dispatcher_ = std::make_unique<WxDispatcher>();
    SetUiDispatcher(dispatcher_.get());
    SetProgressDisplay(&progress_);
    // Questions and notices with a check box show the kit's prompt dialog.
    boxes_ = std::make_unique<WxPromptBoxes>(GetResourceLibrary().LoadString(res::IDS_PRODUCT_TITLE));
    SetMessageBoxes(boxes_.get());
    GetServiceContext().SetSource(&serviceSource_);
    pump_ = std::make_unique<WxMessagePump>();
    SetMessagePump(pump_.get());
    onlineCheck_ = std::make_unique<GioOnlineCheck>();  // on this thread, whose main loop keeps it current
    SetOnlineCheck(onlineCheck_.get());
    mainFrame_ = new CMainFrame();
    mainFrame_->Show();
    // The tray icon; a desktop without a tray is no failure (the window then iconises
    // instead of hiding), only a tray that refuses the icon is reported.
    if (!mainFrame_->CreateTrayIcon() && wxTaskBarIcon::IsAvailable())
        MessageBoxes().Show(FrameTexts::kTrayFailed, BoxIcon::Information);
    // Start-up check for automated tests: the program comes up, then closes its window.
    if (const char* quit = std::getenv("MISSIVANT_QUIT_AFTER_START"); quit && std::strcmp(quit, "1") == 0)
        CallAfter([this] { mainFrame_->Close(true); });
    return true;
}

int CMissivantApp::OnExit() {
    GetServiceContext().SetSource(nullptr);
    progress_.Close();
    SetProgressDisplay(nullptr);
    SetMessageBoxes(nullptr);
    dispatcher_->SetClosing(true);
    SetUiDispatcher(nullptr);
    SetOnlineCheck(nullptr);
    SetMessagePump(nullptr);
    CResourceLibrary::Free();
    return wxApp::OnExit();
}

}  // namespace missivant
