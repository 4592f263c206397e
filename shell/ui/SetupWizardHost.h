// The setup wizard's way into the application: it opens the profile that the
// wizard made through the frame session, and keeps the wizard's notice in the
// main window's event list. "Network Settings..." stays with the wizard.
#pragma once

#include "account/SetupWizardFinish.h"

namespace missivant {

class CFrameSession;

class CFrameWizardHost final : public ISetupWizardHost {
public:
    explicit CFrameWizardHost(CFrameSession& session) : session_(session) {}
    bool OpenProfile(int index) override;
    IEventSink* GetEventSink() override;

private:
    CFrameSession& session_;
};

}  // namespace missivant
