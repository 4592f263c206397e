// The application object: installs the UI dispatcher, the progress display, the
// message pump and the on-line check, and creates the main frame.
#pragma once

#include <wx/app.h>

#include <memory>

#include "gateway/ServiceContextSource.h"
#include "platform/GioOnlineCheck.h"
#include "platform/ui/WxDispatcher.h"
#include "platform/ui/WxMessageBoxes.h"
#include "shell/kit/ui/ProgressDisplay.h"
#include "shell/kit/ui/WxPumpMessages.h"

namespace missivant {

class CMainFrame;

class CMissivantApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return mainFrame_; }

private:
    std::unique_ptr<WxDispatcher> dispatcher_;
    ProfileServiceContextSource serviceSource_;  // the service context reads settings and resources here
    CProgressDisplay progress_;                  // the one progress display, installed for the engine
    std::unique_ptr<WxMessageBoxes> boxes_;
    std::unique_ptr<WxMessagePump> pump_;
    std::unique_ptr<GioOnlineCheck> onlineCheck_;
    CMainFrame* mainFrame_ = nullptr;
};

}  // namespace missivant
