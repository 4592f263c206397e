// The application object: installs the UI dispatcher and creates the main frame.
#pragma once

#include <memory>

#include <wx/app.h>

#include "platform/ui/WxDispatcher.h"

namespace missivant {

class CMainFrame;

class CMissivantApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return mainFrame_; }

private:
    std::unique_ptr<WxDispatcher> dispatcher_;
    CMainFrame* mainFrame_ = nullptr;
};

}  // namespace missivant
