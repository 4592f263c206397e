/*
 * Drives the saving logic of the contact dialog without a window. A test fills the form values as
 * a user would, calls Save with a canned answer to the duplicate question, and then checks the
 * result, the focus, the boxes shown and the stored record. Save also updates the entry handed to
 * the form, which is how the tests learn the id of a new or renumbered contact. Disk checks close
 * and reopen the stores, so they see what was written and not what the maps still hold.
 */
#include <gtest/gtest.h>

#include "contacts/ContactPropertiesForm.h"
#include "contacts/ContactsFixture.h"
#include "storage/ContactsFile.h"

namespace missivant::test {
namespace {

using Result = CContactPropertiesForm::SaveResult;

class ContactPropertiesFormTest : public ContactsFixture {
protected:
    // The record on disk for `id`, read afresh from contacts_fs2.dat.
    bool OnDisk(std::uint32_t id, CContactEntry& out) {
        // The stores are closed while a separate CContactsFile reads the file, and are opened
        // again before returning because the tests go on using contacts() and groups().
        stores.Close();
        CContactsFile file;
        bool found = false;
        if (file.Open(folder(), CContactsFile::kFileName)) {
            CContactEntry e;
            for (bool ok = file.GetFirstContact(e); ok; ok = file.GetNextContact(e))
                if (e.GetContactID() == id && !e.IsDeleted()) {
                    // Deleted records are passed over, so a contact whose old record is only
                    // flagged as deleted counts as gone. With no match, out keeps its former
                    // content.
                    out = e;
                    found = true;
                }
            file.Close();
        }
        EXPECT_TRUE(stores.Open(folder()));
        return found;
    }
    CContactFormValues Values(CContactPropertiesForm& form, const std::string& mobile) {
        // Starting from the form's own initial values means that only the fields a test sets
        // differ from an untouched dialog.
        CContactFormValues v = form.InitialValues();
        v.mobile = mobile;
        return v;
    }
    int chooserCalls = 0;
    CContactPropertiesForm::DuplicateChooser Answer(int choice) {
        // The chooser ignores the contact it is offered and gives the fixed choice. It captures
        // this to count the calls, so it must not outlive the test.
        return [this, choice](const CContactEntry&) {
            ++chooserCalls;
            return choice;
        };
    }
};

TEST_F(ContactPropertiesFormTest, NewContactIsStoredWithItsGroups) {
    const std::uint32_t g = AddGroup("Friends");
    CContactEntry entry;
    CContactPropertiesForm form(stores, entry);
    form.m_bNewContact = true;
    CContactFormValues v = Values(form, "07700 900123");
    v.firstName = "Ann";
    v.displayName = "Ann";
    v.groups = {{g, "Friends", true}};
    // A Cancel answer would turn the result into Stay, so Saved together with zero chooser calls
    // shows that no duplicate was found.
    ASSERT_EQ(form.Save(v, Answer(kDuplicateCancel)), Result::Saved);
    EXPECT_EQ(chooserCalls, 0);
    CContactEntry disk;
    ASSERT_TRUE(OnDisk(entry.GetContactID(), disk));
    EXPECT_EQ(disk.GetFirstName(), "Ann");
    EXPECT_EQ(Members(g), (std::vector<std::uint32_t>{entry.GetContactID()}));
}

TEST_F(ContactPropertiesFormTest, EmptyOrDigitlessNumberKeepsTheDialogOpen) {
    for (const char* number : {"", "   ", "abc"}) {
        // Boxes are cleared for each number so that the count of one below belongs to this case
        // alone.
        boxes.shown.clear();
        CContactEntry entry;
        CContactPropertiesForm form(stores, entry);
        form.m_bNewContact = true;
        EXPECT_EQ(form.Save(Values(form, number), nullptr), Result::Stay) << number;
        EXPECT_EQ(form.GetFocus(), CContactPropertiesForm::Focus::Mobile);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, "Please enter the Mobile telephone number of this contact.");
    }
    EXPECT_EQ(contacts().GetIndex().GetCount(), 0);
}

TEST_F(ContactPropertiesFormTest, ANumberTooShortOrTooLongKeepsTheDialogOpen) {
    const struct {
        const char* number;
        bool autoFormat;
        const char* formatted;
    } cases[] = {
        {"12", true, "4412"},
        {"12", false, "12"},
        {"1234567890123456", false, "1234567890123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        boxes.shown.clear();
        CContactEntry entry;
        CContactPropertiesForm form(stores, entry);
        form.m_bNewContact = true;
        CContactFormValues v = Values(form, c.number);
        v.diallingCode = "44";
        v.autoFormat = c.autoFormat;
        // With 44 and automatic formatting, 12 becomes 4412, which has 4 digits and is under the
        // minimum of 7. The last case has 16 digits, one over the maximum of 15. The box quotes
        // the formatted number, not the typed one.
        EXPECT_EQ(form.Save(v, nullptr), Result::Stay);
        EXPECT_EQ(form.GetFocus(), CContactPropertiesForm::Focus::Mobile);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, std::string("The number ") + c.formatted +
                                            " is not a valid mobile number.\n\nWith its country code a mobile "
                                            "number has 7 to 15 digits. Check the number and the country, then "
                                            "try again.");
    }
    EXPECT_EQ(contacts().GetIndex().GetCount(), 0);
}

TEST_F(ContactPropertiesFormTest, UnchangedEditRewritesInPlace) {
    const std::uint32_t id = Add("07700900123", "Old");
    CContactEntry entry;
    ASSERT_TRUE(contacts().FindContactByID(id, entry, false));
    // The position is noted before saving. Finding the same one afterwards proves that the record
    // was overwritten where it stood, not deleted and appended.
    const std::int32_t position = entry.GetFilePosition();
    CContactPropertiesForm form(stores, entry);
    CContactFormValues v = Values(form, "07700900123");
    v.displayName = "New";
    ASSERT_EQ(form.Save(v, Answer(kDuplicateCancel)), Result::Saved);
    // The number is unchanged, so the contact's own record must not be taken for a duplicate of
    // itself.
    EXPECT_EQ(chooserCalls, 0);
    CContactEntry disk;
    ASSERT_TRUE(OnDisk(id, disk));
    EXPECT_EQ(disk.DisplayName(), "New");
    EXPECT_EQ(disk.GetFilePosition(), position);
    EXPECT_EQ(contacts().GetIndex().GetCount(), 1);
}

TEST_F(ContactPropertiesFormTest, NumberChangedToAFreeNumberMovesRecordAndMemberships) {
    const std::uint32_t oldId = Add("07700900123", "Old");
    const std::uint32_t g = AddGroup("G");
    ASSERT_TRUE(groups().UpdateGroupMembership(g, oldId, true));
    CContactEntry entry;
    ASSERT_TRUE(contacts().FindContactByID(oldId, entry, false));
    CContactPropertiesForm form(stores, entry);
    // The last nine digits change from 700900123 to 700900999, so the contact gets a new id and
    // its record and memberships must follow.
    CContactFormValues v = Values(form, "07700900999");
    v.groups = {{g, "G", true}};
    ASSERT_EQ(form.Save(v, Answer(kDuplicateCancel)), Result::Saved);
    const std::uint32_t newId = entry.GetContactID();
    EXPECT_NE(newId, oldId);
    CContactEntry disk;
    EXPECT_FALSE(OnDisk(oldId, disk));
    ASSERT_TRUE(OnDisk(newId, disk));
    // Comparing the whole member list checks both halves of the move: the new id is in and the old
    // one is out.
    EXPECT_EQ(Members(g), (std::vector<std::uint32_t>{newId}));
    EXPECT_FALSE(contacts().HasContact(oldId));
}

TEST_F(ContactPropertiesFormTest, FailedStoreOfAChangedNumberKeepsTheOldRecord) {
    const std::uint32_t oldId = Add("07700900123", "Old");
    const std::uint32_t g = AddGroup("G");
    ASSERT_TRUE(groups().UpdateGroupMembership(g, oldId, true));
    CContactEntry entry;
    ASSERT_TRUE(contacts().FindContactByID(oldId, entry, false));
    const std::string before = ReadFile(dir / CContactsFile::kFileName);
    CContactPropertiesForm form(stores, entry);
    CContactFormValues v = Values(form, "07700900999");
    v.groups = {{g, "G", true}};
    // Closing only the file under the store leaves the contact map and the groups usable, so what
    // is tested is a failing write and not a missing contact.
    contacts().GetFile().Close();  // the store refuses every write now
    EXPECT_EQ(form.Save(v, nullptr), Result::Stay);
    // The caller's entry must carry its old id again, or a second attempt would start from a
    // contact that was never stored.
    EXPECT_EQ(entry.GetContactID(), oldId);
    EXPECT_EQ(ReadFile(dir / CContactsFile::kFileName), before);
    EXPECT_EQ(Members(g), (std::vector<std::uint32_t>{oldId}));
    EXPECT_TRUE(contacts().HasContact(oldId));
}

TEST_F(ContactPropertiesFormTest, DuplicateOverwriteMergeAndCancel) {
    struct Case {
        int choice;
        Result result;
        std::string first, display, custom;
    } cases[] = {
        {kDuplicateOverwrite, Result::Saved, "Typed", "Typed T", "c-typed"},
        {kDuplicateMerge, Result::Saved, "Kept", "Kept K",
         "c-typed"},  // only the blank field takes the typed one
        {kDuplicateCancel, Result::Stay, "Kept", "Kept K", ""},
        {0, Result::Stay, "Kept", "Kept K", ""},  // closed without a choice
    };
    for (const Case& c : cases) {
        // Each choice starts from a fresh contacts file. The stores must let go of the file before
        // it is removed, and opening them again drops the contact of the previous round.
        stores.Close();
        fs::remove(dir / CContactsFile::kFileName);
        ASSERT_TRUE(stores.Open(folder()));
        CContactEntry kept = Contact("07700900123", "Kept K");
        kept.SetFirstName("Kept");
        ASSERT_TRUE(contacts().AddContact(kept, true));
        CContactEntry entry;
        CContactPropertiesForm form(stores, entry);
        form.m_bNewContact = true;
        // Both spellings end in 700900123, so they lead to the same id and Save has to ask.
        CContactFormValues v = Values(form, "+44 7700 900123");  // the same last nine digits
        v.firstName = "Typed";
        v.displayName = "Typed T";
        v.custom[0] = "c-typed";
        chooserCalls = 0;
        EXPECT_EQ(form.Save(v, Answer(c.choice)), c.result) << c.choice;
        EXPECT_EQ(chooserCalls, 1);
        CContactEntry disk;
        ASSERT_TRUE(OnDisk(kept.GetContactID(), disk));
        EXPECT_EQ(disk.GetFirstName(), c.first) << c.choice;
        EXPECT_EQ(disk.DisplayName(), c.display) << c.choice;
        EXPECT_EQ(disk.GetCustomField(0), c.custom) << c.choice;
        // Whatever the answer, one contact remains: overwriting and merging reuse the kept record,
        // and the other two answers add nothing.
        EXPECT_EQ(contacts().GetIndex().GetCount(), 1);
    }
}

TEST_F(ContactPropertiesFormTest, AutomaticDisplayNameFollowsTheFocus) {
    CContactEntry entry;
    CContactPropertiesForm form(stores, entry);
    form.InitialValues();
    std::string display;
    ASSERT_TRUE(form.AutoDisplayName("Ann", "", display));
    // The separating blank is there even without a surname.
    EXPECT_EQ(display, "Ann ");
    ASSERT_TRUE(form.AutoDisplayName("Ann", "Lee", display));
    EXPECT_EQ(display, "Ann Lee");
    // A filled display name at this point stops the automatic naming, so the next call returns
    // false. An empty one switches it on again.
    form.DisplayNameFocus("Ann Lee");
    EXPECT_FALSE(form.AutoDisplayName("Bob", "Lee", display));
    form.DisplayNameFocus("");
    EXPECT_TRUE(form.AutoDisplayName("Bob", "Lee", display));
    EXPECT_TRUE(form.AutoDisplayName(std::string(40, 'a'), std::string(40, 'b'), display));
    // 40 letters, a blank and 40 more make 81 characters, which are cut to 50.
    EXPECT_EQ(display.size(), 50u);
}

TEST_F(ContactPropertiesFormTest, PreviewFollowsAutoFormat) {
    CContactEntry entry;
    CContactPropertiesForm form(stores, entry);
    EXPECT_EQ(form.Preview("07700 900123", "44", true), " 447700900123");
    EXPECT_EQ(form.Preview("07700 900123", "44", false), " 07700900123");
    // Preview writes to the entry as well: the call without automatic formatting leaves it marked
    // as international.
    EXPECT_TRUE(entry.IsInternational());
}

}  // namespace
}  // namespace missivant::test
