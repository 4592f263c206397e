/*
 * Turns the contents of a contact form into one stored contact record. InitialValues must run
 * before Save, because it records in previousId_ the id that Save compares with the id of the
 * typed number. Save works on a copy of the entry, settles a collision through the chooser, then
 * adds or rewrites the record. Only after that does it assign the copy to the caller's entry,
 * remove the record under the old id and apply the group ticks. Each SaveResult::Stay is returned
 * before that assignment.
 */
#include "contacts/ContactPropertiesForm.h"

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// `text` cut to at most `chars` UTF-8 characters.
std::string CutChars(const std::string& text, std::size_t chars) {
    // Counts only bytes that begin a character, skipping UTF-8 continuation bytes, so a cut never
    // splits a character. "Zoë" cut to 2 stops at the first byte of "ë" and gives "Zo"; a text of
    // exactly `chars` characters comes back whole.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count++ == chars) return text.substr(0, i);
    }
    return text;
}

// A collection of one internal contact (for the one-by-one delete).
class OneContact final : public IQVRXContactCollection {
public:
    explicit OneContact(const CContactEntry& entry) : entry_(entry) {}
    bool GetFirstContact(CContactEntry& out) override {
        if (gone_) return false;
        out = entry_;
        return true;
    }
    bool GetNextContact(CContactEntry&) override { return false; }
    int GetContactCount() override { return gone_ ? 0 : 1; }
    // Once removed, the contact is no longer handed out and the count drops to 0.
    bool RemoveContact(const CContactEntry&) override {
        gone_ = true;
        return true;
    }

private:
    CContactEntry entry_;
    bool gone_ = false;
};

// The placeholders must match the arguments in Save: a C string, then two ints, which is why the
// digit limits are cast there.
const char* const kInvalidMobileNumber =
    "The number %s is not a valid mobile number.\n\nWith its country code a mobile number has %d to %d "
    "digits. Check the number and the country, then try again.";
const char* const kUnableToUpdate =
    "Missivant was unable to update the Contact. You should run File | Compact Folders, then try again.";

}  // namespace

const std::vector<std::string>& CContactPropertiesForm::Titles() {
    static const std::vector<std::string> titles{"Dr.", "Miss.", "Mr.", "Mrs.", "Ms.", "Prof."};
    return titles;
}

CContactPropertiesForm::CContactPropertiesForm(CContactStores& stores, CContactEntry& entry)
    : stores_(stores), entry_(entry) {}

CContactFormValues CContactPropertiesForm::InitialValues() {
    CContactFormValues v;
    v.title = entry_.GetTitle();
    v.firstName = entry_.GetFirstName();
    v.surname = entry_.GetSurname();
    v.displayName = entry_.DisplayName();
    v.mobile = entry_.GetMobileNumber();
    v.autoFormat = !entry_.IsInternational();
    v.countryShortCode = entry_.GetCountryShortCode();
    v.diallingCode = entry_.GetCountryCode();
    for (int i = 0; i < 5; ++i) v.custom[static_cast<std::size_t>(i)] = entry_.GetCustomField(i);
    // Kept apart from the entry because Preview writes the typed number into that entry while the
    // form is open.
    previousId_ = entry_.GetContactID();
    autoName_ = true;
    return v;
}

// A missing or empty title falls back to its 1-based number, so index 0 becomes "Custom 1:".
std::array<std::string, 5> CContactPropertiesForm::CustomCaptions() {
    const auto titles = CContactsManager::GetCustomFieldTitles();
    std::array<std::string, 5> captions;
    for (std::size_t i = 0; i < captions.size(); ++i)
        captions[i] =
            (i < titles.size() && !titles[i].empty() ? titles[i] : "Custom " + std::to_string(i + 1)) + ":";
    return captions;
}

// Changes the caller's entry, not a copy, even if the form is never saved. The formatted number is
// emptied after its inputs are set, so text made from the earlier number is not kept.
std::string CContactPropertiesForm::Preview(const std::string& mobile, const std::string& diallingCode,
                                            bool autoFormat) {
    entry_.SetMobileNumber(mobile);
    entry_.SetCountryCode(diallingCode);
    entry_.SetInternational(!autoFormat);
    entry_.SetFormattedNumber({});
    return " " + entry_.GetFormattedNumber();
}

// Leaves `displayName` untouched when it returns false, which happens once DisplayNameFocus has
// seen a non-empty name.
bool CContactPropertiesForm::AutoDisplayName(const std::string& first, const std::string& surname,
                                             std::string& displayName) const {
    if (!autoName_) return false;
    displayName = CutChars(first + " " + surname, kDisplayNameChars);
    return true;
}

CContactPropertiesForm::SaveResult CContactPropertiesForm::Save(const CContactFormValues& values,
                                                                const DuplicateChooser& chooser) {
    focus_ = Focus::None;
    CContactsManager& contacts = stores_.Contacts();
    // Ids 0 and 1 are refused along with a blank number, before any further check.
    if (TrimBlanks(values.mobile).empty() || ContactIdFromNumber(values.mobile) < 2) {
        MessageBoxes().Show("Please enter the Mobile telephone number of this contact.",
                            BoxIcon::Information);
        focus_ = Focus::Mobile;
        return SaveResult::Stay;
    }
    CContactEntry work = entry_;  // the caller's entry changes only when something was stored
    work.SetMobileNumber(values.mobile);
    work.SetCountryShortCode(values.countryShortCode);
    work.SetCountryCode(values.diallingCode);
    work.SetInternational(!values.autoFormat);
    if (!work.HasValidMobileNumber()) {
        MessageBoxes().Show(FormatText(kInvalidMobileNumber, work.GetFormattedNumberText().c_str(),
                                       static_cast<int>(kMinMobileDigits), static_cast<int>(kMaxMobileDigits)),
                            BoxIcon::Information);
        focus_ = Focus::Mobile;
        return SaveResult::Stay;
    }
    const std::uint32_t newId = work.UpdateContactID();
    // A previousId_ of 0 means there is no earlier record to replace, so `changed` stays false and
    // nothing is removed later.
    bool changed = previousId_ != 0 && previousId_ != newId;
    bool isNew = m_bNewContact;
    bool duplicateShown = false;
    bool merged = false;

    CContactEntry stored;
    // Looks for a collision only when the id is new to this form; saving a contact under its own
    // unchanged number asks nothing. A record flagged deleted does not count as a duplicate.
    if ((isNew || changed) && contacts.GetContacts().Lookup(newId, stored) && !stored.IsDeleted()) {
        // The number already has a record, so from here the save rewrites that record instead of
        // adding one.
        isNew = false;
        duplicateShown = true;
        const int choice = chooser ? chooser(stored) : kDuplicateCancel;
        if (choice == kDuplicateOverwrite) {
            // With an earlier record, two become one: if contact 100 is given the number of
            // contact 200, record 200 is rewritten and record 100 is then removed.
            changed = previousId_ != 0;
        } else if (choice == kDuplicateMerge) {
            changed = previousId_ != 0;
            merged = true;
            // In a merge the stored value wins and the typed one only fills gaps: stored surname
            // "Smith" beats typed "Smyth", while an empty stored title takes the typed "Dr.".
            auto pick = [](const std::string& kept, const std::string& typed) {
                return kept.empty() ? typed : kept;
            };
            work.SetTitle(pick(stored.GetTitle(), CutChars(values.title, kTitleChars)));
            work.SetFirstName(pick(stored.GetFirstName(), CutChars(values.firstName, kNameChars)));
            work.SetSurname(pick(stored.GetSurname(), CutChars(values.surname, kNameChars)));
            work.SetDisplayName(pick(stored.DisplayName(), CutChars(values.displayName, kDisplayNameChars)));
            for (int i = 0; i < 5; ++i)
                work.SetCustomField(i,
                                    pick(stored.GetCustomField(i),
                                         CutChars(values.custom[static_cast<std::size_t>(i)], kCustomChars)));
        } else {
            return SaveResult::Stay;  // Cancel, or closed without a choice
        }
    }
    if (!merged) {
        work.SetTitle(CutChars(values.title, kTitleChars));
        work.SetFirstName(CutChars(values.firstName, kNameChars));
        work.SetSurname(CutChars(values.surname, kNameChars));
        work.SetDisplayName(CutChars(values.displayName, kDisplayNameChars));
        for (int i = 0; i < 5; ++i)
            work.SetCustomField(i, CutChars(values.custom[static_cast<std::size_t>(i)], kCustomChars));
    }
    // Applies to a merge as well: the number, country and formatting choice come from the form,
    // not from the stored duplicate.
    work.SetInternational(!values.autoFormat);
    work.SetAddressBookMarker(0);
    work.SetOutlookMarker(0);
    work.SetDeleted(false);
    work.SetFormattedNumber({});

    // Second guard for a new contact: the lookup above found no live record, yet the store may
    // still report the id as present.
    if (isNew && contacts.HasContact(newId)) {
        CContactEntry existing;
        std::string text = "A contact with this mobile number already exists. Duplicates not permitted.\n\n";
        if (contacts.FindContactByID(newId, existing, false))
            text += existing.GetDisplayText();
        else
            text += "Unable to retrieve existing contact. Please report this message to technical support.";
        MessageBoxes().Show(text, BoxIcon::Information);
        return SaveResult::Stay;
    }

    // Store first.
    if (isNew || (changed && !duplicateShown)) {
        work.SetFilePosition(-1);
        if (!contacts.AddContact(work, true)) {
            MessageBoxes().Show(kUnableToUpdate, BoxIcon::Warning);
            return SaveResult::Stay;
        }
    } else {
        if (duplicateShown) {
            std::int32_t position = -1;
            // The copy still carries the file position of the entry the form was opened on. The
            // rewrite has to land on the duplicate's record, so its position is fetched by the new
            // id.
            if (!contacts.GetIndex().Lookup(newId, position)) {
                MessageBoxes().Show("Unable to save all changes\n\nCannot get a file pointer to the Contact.",
                                    BoxIcon::Information);
                return SaveResult::Stay;
            }
            work.SetFilePosition(position);
        }
        if (!contacts.UpdateContact(work, true)) {
            MessageBoxes().Show(kUnableToUpdate, BoxIcon::Warning);
            return SaveResult::Stay;
        }
        contacts.RefreshContactViews(work);
    }
    // Has to precede the group update, which reads the contact id from the entry.
    entry_ = work;
    // Only now the previous record goes (flagged, out of every group, the maps and
    // the views), then the ticks are applied to the current id.
    if (changed) RemovePrevious();
    ApplyGroups(values);
    // Updated last because RemovePrevious still needs the old id; a further Save then compares
    // against the id just stored.
    previousId_ = entry_.GetContactID();
    return SaveResult::Saved;
}

// Does nothing when the old record is already gone, cannot be read or has a source index other
// than -1. Success is judged by asking the store again afterwards; if the id is still there the
// user is warned, but the save still counts as done.
void CContactPropertiesForm::RemovePrevious() {
    CContactEntry previous;
    if (!stores_.Contacts().HasContact(previousId_) ||
        !stores_.Contacts().FindContactByID(previousId_, previous, false) || previous.GetSourceIndex() != -1)
        return;
    OneContact one(previous);
    stores_.Contacts().DeleteContacts(&one);
    if (stores_.Contacts().HasContact(previousId_))
        MessageBoxes().Show("Warning. Unable to remove the previous contact ID from all groups.",
                            BoxIcon::Information);
}

// Passes unticked rows too, so clearing a tick takes the contact out of that group. A failing
// group gets its own warning and the loop goes on; the stored contact is not rolled back.
void CContactPropertiesForm::ApplyGroups(const CContactFormValues& values) {
    for (const auto& row : values.groups) {
        if (stores_.Groups().UpdateGroupMembership(row.groupId, entry_.GetContactID(), row.ticked)) continue;
        MessageBoxes().Show("Missivant was unable to update the " + row.name +
                                " Group.\n\nThis contact may not have been added/removed as required. Please "
                                "contact support if errors persist.",
                            BoxIcon::Warning);
    }
}

}  // namespace missivant
