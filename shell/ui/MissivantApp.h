// The application object: installs the UI dispatcher and the progress display,
// and creates the main frame.
#pragma once

#include <memory>

#include <wx/app.h>

#include "platform/ui/WxDispatcher.h"
#include "shell/ui/ProgressDisplay.h"

namespace missivant {

class CMainFrame;

class CMissivantApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return mainFrame_; }

private:
    std::unique_ptr<WxDispatcher> dispatcher_;
    CProgressDisplay progress_;  // the one progress display, installed for the engine
    CMainFrame* mainFrame_ = nullptr;
};

}  // namespace missivant
