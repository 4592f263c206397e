#include "gateway/ContactLookup.h"

#include "storage/TextUtils.h"

namespace missivant {

CNullContactLookup& CNullContactLookup::Instance() {
    static CNullContactLookup instance;
    return instance;
}

std::string ContactName(const CContactEntry& entry) {
    // The name part of the entry's one display rule (GetDisplayText): the trimmed
    // display name, else first name and surname, with no trailing blank.
    CContactEntry copy = entry;
    copy.GetDisplayText();
    return copy.DisplayName();
}

std::string ContactDisplayText(const CContactEntry& entry) {
    CContactEntry copy = entry;
    return copy.GetDisplayText();
}

}  // namespace missivant
