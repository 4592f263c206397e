/*
 * Turns activation, ticks and window end into Start or Stop for the caller's timer. running_
 * remembers the last state, so the two answers alternate and a repeated event gives None.
 */
#include "compose/ComposeIdleUpdate.h"

namespace missivant {

CComposeIdleUpdate::Step CComposeIdleUpdate::Apply(bool wanted) {
    if (wanted == running_) return Step::None;
    running_ = wanted;
    return wanted ? Step::Start : Step::Stop;
}

CComposeIdleUpdate::Step CComposeIdleUpdate::OnActivate(bool active, bool mainHidden) {
    return Apply(active && mainHidden);
}

CComposeIdleUpdate::Step CComposeIdleUpdate::OnTick(bool mainHidden) {
    if (!running_ || mainHidden) return Step::None;
    return Apply(false);
}

CComposeIdleUpdate::Step CComposeIdleUpdate::OnEnd() {
    return Apply(false);
}

}  // namespace missivant
