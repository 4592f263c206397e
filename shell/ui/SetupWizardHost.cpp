/*
 * Forwards the wizard's requests to the frame session, which the host only borrows and which must
 * outlive it.
 */
#include "shell/ui/SetupWizardHost.h"

#include "shell/ui/FrameSession.h"

namespace missivant {

bool CFrameWizardHost::OpenProfile(int index) {
    return session_.OpenProfile(index);
}

IEventSink* CFrameWizardHost::GetEventSink() {
    return session_.GetEventSink();
}

}  // namespace missivant
