#include "gateway/ContactLookup.h"

#include "storage/TextUtils.h"

namespace missivant {

CNullContactLookup& CNullContactLookup::Instance() {
    static CNullContactLookup instance;
    return instance;
}

std::string ContactName(const CContactEntry& entry) {
    CContactEntry copy = entry;
    // A contact with a first name and no surname gives no trailing blank.
    return TrimBlanks(copy.GetDisplayName());
}

std::string ContactDisplayText(const CContactEntry& entry) {
    const std::string name = ContactName(entry);
    const std::string& number =
        entry.GetFormattedNumberText().empty() ? entry.GetMobileNumber() : entry.GetFormattedNumberText();
    if (name.empty()) return number;
    if (number.empty()) return name;
    return name + " (" + number + ")";
}

}  // namespace missivant
