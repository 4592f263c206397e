// Fills the country and time-zone drop-down lists of the settings pages and
// wizards from the list logic (storage/CountryList): a thin wx adapter. The
// items are appended (nothing is emptied first) with their item data as
// untyped client data, and the chosen item is selected by its text, so a
// sorted combo box selects the right item too. Use on the UI thread.
#pragma once

#include <string>

#include "storage/CountryList.h"

class wxItemContainer;

namespace missivant {

// Appends "<select your country>" and one "name (short code)" item per country
// (dialling code as item data) and selects the country given by `shortCode`,
// or without one by `diallingCode`. Does nothing when `fileName` is empty.
void FillCountryCombo(const std::string& fileName, wxItemContainer* combo, const std::string& diallingCode,
                      const std::string& shortCode, const ListFolders& folders);

// Appends "<select your time zone>" and one item per time zone and selects
// `select` (the prompt when it is not listed). True when the combo holds more
// than 288 items afterwards; false, doing nothing, when `fileName` is empty.
bool FillTimeZoneCombo(const std::string& fileName, wxItemContainer* combo, const std::string& select,
                       const ListFolders& folders);

// The item data of item `index` as the fill functions stored it.
long GetComboItemData(const wxItemContainer* combo, unsigned int index);

}  // namespace missivant
