/*
 * Asks the service for the balance, updates the stored credit figures under the settings lock and
 * raises a low-credit event once the lock is released. The stored lower level works as a moving
 * threshold: a warning lowers it by one step and a risen balance resets it.
 */
#include "gateway/CreditCheck.h"

#include <string>

#include "gateway/EventItem.h"
#include "gateway/ServiceApi.h"
#include "gateway/TransferReporter.h"
#include "gateway/TransferTexts.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

void CheckCreditBalance() {
    CheckCreditBalance(CTransferReporter());
}

void CheckCreditBalance(const CTransferReporter& reporter) {
    CSettingsFile& settings = GetSettingsFile();
    float balance = 0;
    const CServerStatus status = ApiGetCredits(reporter.Environment().ConnectionSettings(),
                                               settings.GetUsername(), settings.GetPassword(), balance);
    // Without a valid answer the stored balance and levels stay as they were.
    if (status.GetCode() != 0) return;

    bool warn = false;
    {
        auto lock = settings.Lock();
        settings.SetInt(settings_keys::kCreditCountValid, 1);
        const bool warningsOn = settings.GetInt(settings_keys::kWarnWhenCreditsLow) != 0;
        // A top-up arms the warning again, unless the user turned warnings off.
        if (balance > settings.GetAvailableCredits() && warningsOn)
            settings.SetLowerCreditLevel(settings.GetLowCreditWarnLevel());
        // Must follow the top-up comparison above, which needs the previous balance.
        settings.SetAvailableCredits(balance);
        if (balance > static_cast<float>(settings.GetUpperCreditLevel()))
            settings.SetUpperCreditLevel(static_cast<std::int32_t>(balance));
        // With the level at 20, a balance of 18 warns and lowers the level to 15, so a later 16 is
        // silent and 14 warns again. A balance of 0 or less does not warn.
        if (warningsOn && balance > 0 && balance < static_cast<float>(settings.GetLowerCreditLevel())) {
            settings.SetLowerCreditLevel(settings.GetLowerCreditLevel() - kCreditWarningStep);
            warn = true;
        }
    }
    if (!warn) return;
    std::string description = transfer_texts::kLowCreditDescription;
    // The description text must contain "%s": replacing at a position that was not found throws.
    description.replace(description.find("%s"), 2, FormatAmount(balance));
    reporter.Raise(kEventNotification, 0, transfer_texts::kTypeNotification, description,
                   transfer_texts::kLowCreditAdvice, false);
}

}  // namespace missivant
