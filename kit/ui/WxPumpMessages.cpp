#include "kit/ui/WxPumpMessages.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include "platform/Dispatcher.h"

namespace missivant {

void WxMessagePump::PumpPending() {
    if (!wxTheApp || !wxIsMainThread()) return;
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive(); active && active->IsYielding())
        return;  // already pumping further up the stack
    {
        wxEventLoopGuarantor loop;  // before the main loop runs, a temporary one
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
    }
    // A filtered yield leaves wx's own queued events alone; the tasks that
    // workers hand to the UI thread are run here directly.
    if (auto* dispatcher = dynamic_cast<QueueDispatcher*>(GetUiDispatcher());
        dispatcher && dispatcher->IsUiThread())
        dispatcher->RunPending();
}

}  // namespace missivant
