// CContactPropertiesForm: what the contact properties dialog ("Contact Properties")
// does, without a window: the values it shows, the number preview, the automatic
// display name, and the save against the contact and group stores, with the
// duplicate contact choice asked through a callback.
//
// The save stores before it removes: a new record (a new contact, or a number
// changed to a free number) or the rewrite of the stored one comes first; only when
// that succeeded is the previous record flagged deleted, dropped from every group
// and the group ticks applied to the contact's current id. When the store refuses,
// the dialog stays open and the previous record is unchanged. Closing the duplicate
// dialog without a choice counts as its Cancel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/ContactEntry.h"

namespace missivant {

class CContactStores;

// The texts and choices of the dialog's controls.
struct CContactFormValues {
    std::string title;
    std::string firstName;
    std::string surname;
    std::string displayName;
    std::string mobile;
    bool autoFormat = true;
    std::string countryShortCode;  // the code in brackets of the chosen country; empty for none
    std::string diallingCode;
    std::array<std::string, 5> custom;
    struct GroupTick {
        std::uint32_t groupId = 0;
        std::string name;
        bool ticked = false;
    };
    std::vector<GroupTick> groups;
};

// The duplicate contact dialog's answers.
enum : int {
    kDuplicateOverwrite = 2501,
    kDuplicateMerge = 2502,
    kDuplicateCancel = 2503,
};

class CContactPropertiesForm {
public:
    static constexpr std::size_t kTitleChars = 10;
    static constexpr std::size_t kNameChars = 20;
    static constexpr std::size_t kDisplayNameChars = 50;
    static constexpr std::size_t kCustomChars = 20;
    static const std::vector<std::string>& Titles();  // the six titles of the list

    CContactPropertiesForm(CContactStores& stores, CContactEntry& entry);

    bool m_bNewContact = false;
    bool m_bReadOnly = false;
    bool m_bDisableAddGroup = false;
    std::uint32_t m_nPresetGroupID = 0;

    // The controls' first values (the group list is filled by the window); remembers
    // the previous contact id and switches the automatic display name on.
    CContactFormValues InitialValues();
    // The custom field captions ("Custom 1:" ... or the names set in the settings).
    static std::array<std::string, 5> CustomCaptions();

    // The preview: one space and the formatted number (the entry takes the number,
    // the dialling code and the international flag).
    std::string Preview(const std::string& mobile, const std::string& diallingCode, bool autoFormat);
    // First name or surname changed: the display name to show while the automatic
    // display name is on (empty optional-like: `changed` false).
    bool AutoDisplayName(const std::string& first, const std::string& surname,
                         std::string& displayName) const;
    // The display name edit gained or lost the focus.
    void DisplayNameFocus(const std::string& displayName) { autoName_ = displayName.empty(); }
    bool IsAutoDisplayName() const { return autoName_; }

    enum class SaveResult { Saved, Stay };
    enum class Focus { None, Mobile };
    // The duplicate dialog: the stored contact the number collides with; answers
    // kDuplicateOverwrite, kDuplicateMerge, kDuplicateCancel (or anything else when
    // closed without a choice, taken as Cancel).
    using DuplicateChooser = std::function<int(const CContactEntry& stored)>;
    SaveResult Save(const CContactFormValues& values, const DuplicateChooser& chooser);
    // Where the window puts the focus after a Stay.
    Focus GetFocus() const { return focus_; }
    std::uint32_t GetPreviousContactID() const { return previousId_; }

private:
    bool StoreEntry(bool changed, bool duplicateShown);
    void RemovePrevious();
    void ApplyGroups(const CContactFormValues& values);

    CContactStores& stores_;
    CContactEntry& entry_;
    std::uint32_t previousId_ = 0;
    bool autoName_ = true;
    Focus focus_ = Focus::None;
};

}  // namespace missivant
