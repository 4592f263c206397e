// CheckCreditBalance: reads the account's credit balance after every send and
// receive run, stores it in the settings and warns once per drop of five
// credits below the warning level (kind-1 event). The warning is re-armed by a
// top-up and stays off while the user has turned credit warnings off
// (`WarnWhenCreditsLow` 0). Runs on the calling worker thread.
#pragma once

namespace missivant {

class CTransferReporter;

// Steps of the low-credit threshold.
inline constexpr int kCreditWarningStep = 5;

// With the installed transfer environment.
void CheckCreditBalance();
void CheckCreditBalance(const CTransferReporter& reporter);

}  // namespace missivant
