/*
 * Checks how a contact entry works out its formatted number, display text and property values, and
 * how the wide entry converts and copies them. The tests build entries in memory and read them
 * back through the getters, without opening any store. The country code in the shared settings
 * feeds the number rules, so the fixture sets a known one before each test and clears the settings
 * afterwards.
 */
#include <gtest/gtest.h>

#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

class ContactEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        GetSettingsFile().SetCountryCode("44");
    }
    void TearDown() override { GetSettingsFile().Clear(true); }
};

TEST_F(ContactEntryTest, FormattedNumberIsComputedAndStored) {
    struct Case {
        const char* number;
        bool international;
        const char* code;
        const char* formatted;
    } cases[] = {
        {"07700900123", false, "44", "447700900123"},
        {"+44 (0)7700 900123", true, "44", "4407700900123"},  // digits only; the zero stays
        {"7700 900123", false, "", "447700900123"},           // code taken from the settings
        {"", false, "44", ""},
    };
    for (const auto& c : cases) {
        CContactEntry entry;
        entry.SetCountryCode(c.code);
        entry.SetMobileNumber(c.number);
        entry.SetInternational(c.international);
        // Two rules give the expected numbers. A national number drops its leading zero and takes
        // the code, so 07700900123 with 44 becomes 447700900123, while an international one only
        // loses its non-digits. The country code is read last, when the entry that began with an
        // empty code must report 44 as well.
        EXPECT_EQ(entry.GetFormattedNumber(), c.formatted) << c.number;
        EXPECT_EQ(entry.GetFormattedNumberText(), c.formatted) << c.number;
        EXPECT_EQ(entry.GetCountryCode(), "44") << c.number;
    }
}

TEST_F(ContactEntryTest, DisplayTextFollowsTheOneDisplayRule) {
    CContactEntry plain;
    plain.SetMobileNumber("07700900123");
    EXPECT_EQ(plain.GetDisplayText(), "447700900123");

    CContactEntry ann = plain;
    // Blanks any formatted number the copy took over, so the number in the display text has to be
    // worked out again from the mobile number.
    ann.SetFormattedNumber("");
    ann.SetDisplayName("  Ann ");
    EXPECT_EQ(ann.GetDisplayText(), "Ann (447700900123)");
    EXPECT_EQ(ann.DisplayName(), "Ann");

    CContactEntry named;
    named.SetFirstName("Bob");
    named.SetFormattedNumber("+1555");  // a stored formatted number is used as it is
    EXPECT_EQ(named.GetDisplayText(), "Bob (+1555)");
    EXPECT_EQ(named.DisplayName(), "Bob");

    CContactEntry empty;
    EXPECT_EQ(empty.GetDisplayText(), "");
}

TEST_F(ContactEntryTest, PropertiesNameTheTexts) {
    CContactEntry entry;
    const std::pair<tagQVRX_CONTACT_PROPERTY, const char*> settable[] = {
        {CONTACT_PROPERTY_MOBILE_NO, "0770"}, {CONTACT_PROPERTY_COUNTRY_CODE, "27"},
        {CONTACT_PROPERTY_TITLE, "Dr"},       {CONTACT_PROPERTY_FIRST_NAME, "Ann"},
        {CONTACT_PROPERTY_SURNAME, "Lee"},    {CONTACT_PROPERTY_DISPLAY_NAME, "AL"},
        {CONTACT_PROPERTY_CUSTOM_1, "c1"},    {CONTACT_PROPERTY_CUSTOM_2, "c2"},
        {CONTACT_PROPERTY_CUSTOM_3, "c3"},    {CONTACT_PROPERTY_CUSTOM_4, "c4"},
        {CONTACT_PROPERTY_CUSTOM_5, "c5"},
    };
    for (const auto& [p, v] : settable) entry.SetProperty(p, v);
    // Reads start only after every property is set, so a property that wrote into another one's
    // field would show here.
    for (const auto& [p, v] : settable) EXPECT_EQ(entry.GetProperty(p), v) << p;
    EXPECT_EQ(entry.GetFirstName(), "Ann");
    EXPECT_EQ(entry.GetCustomField(4), "c5");
    // Setting the mobile number leaves the id alone; deriving it takes a call to UpdateContactID.
    EXPECT_EQ(entry.GetContactID(), 0u);  // not recomputed

    entry.SetFormattedNumber("123");
    entry.SetProperty(CONTACT_PROPERTY_FORMATTED_NO, "999");  // read only
    EXPECT_EQ(entry.GetProperty(CONTACT_PROPERTY_FORMATTED_NO), "123");
    EXPECT_EQ(entry.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(0)), "");
    EXPECT_EQ(entry.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(13)), "");
    entry.SetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(13), "x");

    CContactPropertyMap map{{0, CONTACT_PROPERTY_MOBILE_NO}, {3, CONTACT_PROPERTY_SURNAME}};
    EXPECT_EQ(entry.GetProperty(map[3]), "Lee");
}

TEST_F(ContactEntryTest, WideEntryConvertsAndCopiesEverything) {
    CContactEntry contact;
    contact.SetMobileNumber("07700900123");
    contact.UpdateContactID();
    contact.SetFirstName("Zoë");
    contact.SetSurname("Ångström");
    contact.SetTitle("Dr");
    contact.SetCustomField(2, "€5");
    contact.SetFormattedNumber("447700900123");
    contact.SetLinkCode("L1");

    CContactEntryW wide;
    // The base-class assignment copies the narrow entry part, and SetFromContact then fills the
    // wide texts from the same contact.
    static_cast<CContactEntry&>(wide) = contact;
    wide.SetFromContact(contact);
    EXPECT_EQ(wide.firstNameW, u"Zoë");
    EXPECT_EQ(wide.customW[2], u"€5");
    EXPECT_EQ(wide.formattedNumberW, u"447700900123");
    EXPECT_EQ(wide.linkCodeW, u"L1");
    EXPECT_EQ(wide.GetDisplayNameW(), u"Zoë Ångström");

    // A copy keeps the entry part too (contact id, numbers, narrow texts).
    CContactEntryW copy = wide;
    // The id is a 1 followed by the last nine digits of the number: 07700900123 gives 1700900123.
    EXPECT_EQ(copy.GetContactID(), 1700900123u);
    EXPECT_EQ(copy.GetFirstName(), "Zoë");
    EXPECT_EQ(copy.titleW, u"Dr");

    CContactEntryW firstOnly;
    firstOnly.firstNameW = u"Ann";
    // The blank between the names stays even when the surname is empty.
    EXPECT_EQ(firstOnly.GetDisplayNameW(), u"Ann ");
}

}  // namespace
}  // namespace missivant
