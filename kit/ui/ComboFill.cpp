/*
 * Copies ready-made combo content into a wx control and reads item data back. The two public fill
 * functions check their arguments, have the content built, and hand it to Fill, which appends and
 * then selects.
 */
#include "kit/ui/ComboFill.h"

#include <wx/ctrlsub.h>

namespace missivant {
namespace {

void Fill(wxItemContainer* combo, const ComboContent& content) {
    for (const ComboItem& item : content.items)
        combo->Append(wxString::FromUTF8(item.text),
                      reinterpret_cast<void*>(static_cast<wxIntPtr>(item.data)));
    // The search is case-sensitive and takes the first match, so an item already in the combo with
    // the same text would be selected instead.
    if (content.selection >= 0)
        combo->SetSelection(
            combo->FindString(wxString::FromUTF8(content.items[content.selection].text), true));
}

}  // namespace

void FillCountryCombo(const std::string& fileName, wxItemContainer* combo, const std::string& diallingCode,
                      const std::string& shortCode, const ListFolders& folders) {
    if (fileName.empty() || !combo) return;
    Fill(combo, MakeCountryComboContent(fileName, folders, diallingCode, shortCode));
}

bool FillTimeZoneCombo(const std::string& fileName, wxItemContainer* combo, const std::string& select,
                       const ListFolders& folders) {
    if (fileName.empty() || !combo) return false;
    Fill(combo, MakeTimeZoneComboContent(fileName, folders, select));
    // Counts items that were in the combo before the call too.
    return combo->GetCount() > kCompleteTimeZoneItems;
}

long GetComboItemData(const wxItemContainer* combo, unsigned int index) {
    // A 0 can also be a stored value, so it does not prove the index was bad.
    if (!combo || index >= combo->GetCount()) return 0;
    return static_cast<long>(reinterpret_cast<wxIntPtr>(combo->GetClientData(index)));
}

}  // namespace missivant
