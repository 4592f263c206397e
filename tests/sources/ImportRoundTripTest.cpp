// Numbers that already carry their own country code keep it wherever the country
// rule runs: the import with "Auto Format" on, the contact dialog's preview and
// save, the compose resolver; national numbers of the chosen country still get its
// dialling code. A spreadsheet cell holding a number is read as its digits. An
// export imported again with Best Guess gives every contact back as it was.
#include <gtest/gtest.h>
#include <zip.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "../contacts/ContactsFixture.h"
#include "compose/RecipientResolving.h"
#include "contacts/ContactPropertiesForm.h"
#include "sources/ExportWriters.h"
#include "sources/FieldMapping.h"
#include "sources/ImportEngine.h"
#include "storage/PhoneNumbers.h"
#include "storage/TextUtils.h"

namespace missivant::test {
namespace {

// One number under one chosen country. Where the number carries another country's code, the last
// two fields differ from the first two: in the first row 44 and GB are chosen, but 33 and FR are
// stored.
struct NumberCase {
    const char* code;      // the chosen country's dialling code
    const char* iso;       // and its country code
    const char* number;    // as the user stored it
    const char* expected;  // the number messages go to
    const char* country;   // the dialling code the import stores with the contact
    const char* isoOfNumber;
};

// The numbers of an export made with the United Kingdom chosen, and a national
// number of each of their countries, with that country chosen.
const NumberCase kCases[] = {
    {"44", "GB", "33612345678", "33612345678", "33", "FR"},
    {"44", "GB", "46701234567", "46701234567", "46", "SE"},
    {"44", "GB", "4520123456", "4520123456", "45", "DK"},
    {"44", "GB", "84912345678", "84912345678", "84", "VN"},
    {"44", "GB", "48601234567", "48601234567", "48", "PL"},
    {"44", "GB", "2348031234567", "2348031234567", "234", "NG"},
    {"44", "GB", "447700900123", "447700900123", "44", "GB"},
    {"44", "GB", "07700900123", "447700900123", "44", "GB"},
    {"44", "GB", "7911123456", "447911123456", "44", "GB"},
    {"33", "FR", "0612345678", "33612345678", "33", "FR"},
    {"33", "FR", "612345678", "33612345678", "33", "FR"},
    {"46", "SE", "0701234567", "46701234567", "46", "SE"},
    {"45", "DK", "20123456", "4520123456", "45", "DK"},
    {"84", "VN", "0912345678", "84912345678", "84", "VN"},
    {"48", "PL", "601234567", "48601234567", "48", "PL"},
    {"234", "NG", "08031234567", "2348031234567", "234", "NG"},
    // A valid national number wins: 33612345678 is an Italian number too.
    {"39", "IT", "33612345678", "3933612345678", "39", "IT"},
};

class ForeignNumbersTest : public ContactsFixture {
protected:
    // Walks the contact file and keys the live contacts by id. Entries flagged as deleted are left
    // out, and two entries with one id would fall together, so the size counts distinct live
    // contacts.
    std::map<std::uint32_t, CContactEntry> Stored() {
        std::map<std::uint32_t, CContactEntry> out;
        CContactEntry e;
        for (bool ok = contacts().GetFile().GetFirstContact(e); ok;
             ok = contacts().GetFile().GetNextContact(e))
            if (!e.IsDeleted()) out[e.GetContactID()] = e;
        return out;
    }
    // Sets both values because a dialling code alone does not settle the country: 44 is shared by
    // the United Kingdom and Jersey, for example.
    void UseCountry(const NumberCase& c) {
        GetSettingsFile().SetCountryCode(c.code);
        GetSettingsFile().SetValue(settings_keys::kCountryShortCode, c.iso);
    }
};

// Picks no candidate and counts how often it was asked, so a test can prove that the resolver
// found its contact without a question.
class NoChooser final : public IRecipientChooser {
public:
    std::optional<RecipientCandidate> Choose(const std::string&, const std::vector<RecipientCandidate>&,
                                             bool) override {
        ++asked;
        return std::nullopt;
    }
    int asked = 0;
};

TEST(PhoneNumbersTest, NationalAndInternationalValidity) {
    EXPECT_TRUE(IsValidNationalNumber("44", "7911123456"));
    // The validity check takes the number without the leading 0 used inside the country:
    // 7911123456 passes for 44, while 07911123456 does not. An empty dialling code matches
    // nothing.
    EXPECT_FALSE(IsValidNationalNumber("44", "33612345678"));
    EXPECT_FALSE(IsValidNationalNumber("", "7911123456"));
    EXPECT_FALSE(IsValidNationalNumber("44", "07911123456"));
    std::string iso;
    // The country code comes back through the optional second argument, which the calls below
    // omit. Input that is too short or holds a letter gives an empty string, not an error.
    EXPECT_EQ(InternationalDiallingCode("2348031234567", &iso), "234");
    EXPECT_EQ(iso, "NG");
    EXPECT_EQ(InternationalDiallingCode("12"), "");
    EXPECT_EQ(InternationalDiallingCode("x33612345678"), "");
    EXPECT_EQ(MainCountryOfDiallingCode("44"), "GB");
    EXPECT_EQ(MainCountryOfDiallingCode("999"), "");
    // The same digits give both answers. Under 44 they are no valid national number, so the
    // leading 33 counts as their own code. Under 39 they are a valid Italian number, and the
    // national reading wins.
    EXPECT_TRUE(CarriesOwnCountryCode("44", "33612345678"));
    EXPECT_FALSE(CarriesOwnCountryCode("39", "33612345678"));
}

TEST_F(ForeignNumbersTest, TheCountryRuleKeepsNumbersThatCarryTheirOwnCode) {
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.number);
        // The country is passed in, so no setting is needed here. With 44, 07700900123 loses its 0
        // and becomes 447700900123, 7911123456 just gets 44 in front, and 33612345678 stays as it
        // is.
        EXPECT_EQ(NormalizeMobileNumber(c.code, c.number), c.expected);
    }
}

TEST_F(ForeignNumbersTest, ImportWithAutoFormatStoresTheNumberAndItsCountry) {
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.number);
        UseCountry(c);
        // A new engine for each case, so the settings and the inserted count do not carry over
        // from the case before.
        CImportEngine engine(contacts(), groups());
        auto& s = engine.Settings();
        s.importType = IMPORT_TYPE_TEXT;
        s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
        s.autoFormat = true;
        s.diallingCode = c.code;
        s.isoCountryCode = c.iso;
        // One data row without a heading row: column 0 is the name and column 1 the number, as
        // mapped above.
        s.filePath = dir.Write("in.csv", std::string("Ann,") + c.number + "\n").string();
        // The import asks for confirmation before it stores anything here, and this is the reply
        // it gets. The list of questions is emptied so that the later check sees this run's
        // question alone.
        boxes.answers = {BoxAnswer::Yes};
        boxes.asked.clear();
        ASSERT_TRUE(engine.RunImport());
        EXPECT_EQ(engine.Inserted(), 1);
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), 1u);
        CContactEntry contact = stored.begin()->second;
        EXPECT_EQ(contact.GetMobileNumber(), c.number);  // the stored format stays
        EXPECT_EQ(contact.GetFormattedNumberText(), c.expected);
        // The country follows the number and not the choice: with 44 chosen, 2348031234567 is
        // stored under 234 and NG.
        EXPECT_EQ(contact.GetCountryCode(), c.country);
        EXPECT_EQ(contact.GetCountryShortCode(), c.isoOfNumber);
        EXPECT_FALSE(contact.IsInternational());
        // The confirmation names a number the import formats, with the example.
        ASSERT_EQ(boxes.asked.size(), 1u);
        // True when formatting alters the digits. 07700900123 becomes 447700900123, so the
        // sentence must be there; 33612345678 stays the same, so it must be missing. Comparing
        // with this flag tests both directions.
        const bool changes = DigitsOnly(c.number) != c.expected;
        EXPECT_EQ(
            boxes.asked[0].find("1 mobile number will be formatted with the country's dialling code, for "
                                "example " +
                                std::string(c.number) + " \u2192 " + c.expected + ".\n") != std::string::npos,
            changes)
            << boxes.asked[0];
        // Each case expects exactly one stored contact, so the store has to be empty before the
        // next one.
        ASSERT_TRUE(contacts().DeleteAll());
    }
}

TEST_F(ForeignNumbersTest, ContactDialogPreviewsAndSavesTheNumberSentTo) {
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.number);
        UseCountry(c);
        CContactEntry entry;
        CContactPropertiesForm form(stores, entry);
        form.m_bNewContact = true;
        CContactFormValues v = form.InitialValues();
        // The preview text starts with a space, which belongs to the expected value.
        EXPECT_EQ(form.Preview(c.number, c.code, true), std::string(" ") + c.expected);
        v.firstName = "Ann";
        v.mobile = c.number;
        v.diallingCode = c.code;
        v.countryShortCode = c.iso;
        v.autoFormat = true;
        // The callback answers a duplicate with cancel. The store is emptied after each case, so
        // Saved is expected without a duplicate getting in the way.
        ASSERT_EQ(form.Save(v, [](const CContactEntry&) { return kDuplicateCancel; }),
                  CContactPropertiesForm::SaveResult::Saved);
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), 1u);
        CContactEntry saved = stored.begin()->second;
        // The number stays as typed, while the formatted one is worked out from it: 0612345678 is
        // kept and 33612345678 is used for sending.
        EXPECT_EQ(saved.GetMobileNumber(), c.number);
        EXPECT_EQ(saved.GetFormattedNumber(), c.expected);
        ASSERT_TRUE(contacts().DeleteAll());
    }
}

TEST_F(ForeignNumbersTest, ComposeResolverSendsToTheNumberAsStored) {
    NoChooser chooser;
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.number);
        UseCountry(c);
        // A contact as the contact dialog stores it with "Auto format" ticked.
        CContactEntry entry;
        entry.SetMobileNumber(c.number);
        entry.SetDisplayName("Ann");
        // The chosen country is stored even when the number belongs to another: 33612345678 is
        // saved under 44. The rule must therefore recognise the number's own code when it is read
        // back, or 44 would be put in front.
        entry.SetCountryCode(c.code);
        entry.SetInternational(false);
        ASSERT_TRUE(contacts().AddContact(entry, true));
        // The line to resolve is the number exactly as stored, such as 07700900123, while the text
        // that comes back shows the formatted one, as in "Ann (447700900123); ".
        const ResolvedLine line = ResolveToLine(stores, c.number, chooser);
        ASSERT_EQ(line.ids, std::vector<std::uint32_t>{entry.GetContactID()});
        CContactEntry found;
        ASSERT_TRUE(contacts().FindContactByID(line.ids[0], found, false));
        EXPECT_EQ(found.GetFormattedNumber(), c.expected);
        EXPECT_EQ(line.text, std::string("Ann (") + c.expected + "); ");
        ASSERT_TRUE(contacts().DeleteAll());
    }
    // Checked once after all the cases: a single match is taken directly, without asking the user
    // to choose.
    EXPECT_EQ(chooser.asked, 0);
}

// An .ods cell holding the number 2348031234567 (shown as "2.34803E+12"), imported
// with the United Kingdom chosen.
TEST_F(ForeignNumbersTest, ANumericSpreadsheetCellIsReadAsItsDigits) {
    // An .ods file is a zip archive, so the test builds a small one by hand. The number cell has
    // its full value in office:value and a rounded text in the paragraph, so the two can be told
    // apart.
    const std::string path = (dir / "book.ods").string();
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"People\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>name</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>mobile</text:p></table:table-cell>"
        "</table:table-row><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>Ade</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"2348031234567\">"
        "<text:p>2.34803E+12</text:p></table:table-cell>"
        "</table:table-row><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>Bea</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"7911123456\">"
        "<text:p>7911123456</text:p></table:table-cell>"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    const std::string mime = "application/vnd.oasis.opendocument.spreadsheet";
    for (const auto& [name, data] : {std::pair{"mimetype", &mime}, std::pair{"content.xml", &content}}) {
        // The last argument 0 leaves the memory with the caller. libzip reads the buffer when the
        // archive is closed, so both strings have to live until then; they do, as they are
        // declared outside the loop.
        zip_source_t* source = zip_source_buffer(zip, data->data(), data->size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(zip, name, source, ZIP_FL_OVERWRITE), 0);
    }
    // libzip writes the file to disk at this point, so the import can run only after a successful
    // close.
    ASSERT_EQ(zip_close(zip), 0);

    CImportEngine engine(contacts(), groups());
    auto& s = engine.Settings();
    s.importType = IMPORT_TYPE_WORKBOOK;
    s.filePath = path;
    s.firstRowHoldsNames = true;
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    s.autoFormat = true;
    s.diallingCode = "44";
    s.isoCountryCode = "GB";
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine.RunImport());
    // The sheet has three rows, but the first holds the column names and is not imported.
    EXPECT_EQ(engine.Inserted(), 2);
    std::map<std::string, CContactEntry> byName;
    for (auto& [id, contact] : Stored()) byName[contact.GetFirstName()] = contact;
    // Reading the shown text 2.34803E+12 would lose the last digits. The full number proves that
    // the cell's value was used.
    EXPECT_EQ(byName["Ade"].GetMobileNumber(), "2348031234567");
    EXPECT_EQ(byName["Ade"].GetFormattedNumberText(), "2348031234567");
    // The number carries 234 itself, so the chosen 44 is not stored with it. Bea's 7911123456 is
    // national and does get 44 in front.
    EXPECT_EQ(byName["Ade"].GetCountryCode(), "234");
    EXPECT_EQ(byName["Bea"].GetMobileNumber(), "7911123456");
    EXPECT_EQ(byName["Bea"].GetFormattedNumberText(), "447911123456");
}

// Contacts as the contact dialog and the import store them, with the texts an export
// must carry whole.
std::vector<CContactEntry> RoundTripContacts() {
    struct Row {
        const char* mobile;
        const char* code;
        const char* iso;
        const char* title;
        const char* first;
        const char* surname;
        const char* custom1;
        const char* custom2;
    };
    // The custom texts hold commas, quotes, tabs and both kinds of line break, the characters that
    // separate fields and rows in delimited text; the names add letters outside ASCII. The
    // Vietnamese number is stored under 44 with a plus sign and spaces, so neither its spelling
    // nor its stored country may be tidied on the way.
    const Row rows[] = {
        {"07700 900123", "44", "GB", "Mr", "Ann", "Lee", "Smith, Jones & Co", ""},
        {"33612345678", "33", "FR", "", "Zo\u00eb", "O\"Neil", "Line one\r\nline two", "\"quoted\""},
        {"46701234567", "46", "SE", "Dr", "\u00c5sa", "Str\u00f6m", "a\tb", "x,y"},
        {"4520123456", "45", "DK", "", "S\u00f8ren", "Kierkegaard", "one\ntwo", ""},
        {"+84 91 234 5678", "44", "GB", "Ms", "Lan", "Nguy\u1ec5n", "", "caf\u00e9"},
        {"48601234567", "48", "PL", "", "\u0141ukasz", "W\u00f3jcik", "\"a, b\"", "tab\tend"},
        {"2348031234567", "234", "NG", "Chief", "Ade", "Bello", "Lagos\nNigeria", ""},
        {"7911123456", "44", "GB", "", "Bea", "Hill", "", ""},
    };
    std::vector<CContactEntry> out;
    for (const Row& r : rows) {
        CContactEntry c;
        c.SetMobileNumber(r.mobile);
        c.SetCountryCode(r.code);
        c.SetCountryShortCode(r.iso);
        c.SetInternational(false);
        c.SetTitle(r.title);
        c.SetFirstName(r.first);
        c.SetSurname(r.surname);
        c.SetDisplayName(std::string(r.first) + " " + r.surname);
        c.SetCustomField(0, r.custom1);
        c.SetCustomField(1, r.custom2);
        // Called once the fields are set. The round trip finds each contact under the same id
        // after an import into an empty store, so the id has to come out the same from the same
        // data.
        c.UpdateContactID();
        c.GetFormattedNumber();
        out.push_back(c);
    }
    return out;
}

TEST_F(ForeignNumbersTest, AnExportImportedAgainWithBestGuessGivesEveryContactBack) {
    for (CContactEntry c : RoundTripContacts()) ASSERT_TRUE(contacts().AddContact(c, true));
    std::map<std::uint32_t, CContactEntry::Record> before;
    for (auto& [id, c] : Stored()) before[id] = c.ToRecord();
    // Equal sizes show that the rows all have different ids. A clash would hide one contact from
    // the comparisons below.
    ASSERT_EQ(before.size(), RoundTripContacts().size());

    // The second format starts from the contacts that the first one imported again, but both are
    // compared with the records taken before any export.
    for (const int type : {EXPORT_FILE_CSV, EXPORT_FILE_TEXT}) {
        SCOPED_TRACE(type);
        CExportOutput out;
        out.fieldMap = CExportOutput::DefaultColumnNames();
        out.filePath = (dir / (type == EXPORT_FILE_CSV ? "all.csv" : "all.txt")).string();
        std::string error;
        ASSERT_TRUE(out.ExportContacts(contacts().GetContacts(), type, error)) << error;

        // Imported over the stored contacts: nothing changes, nothing counts as updated.
        const auto import = [&] {
            CImportEngine engine(contacts(), groups());
            auto& s = engine.Settings();
            s.importType = IMPORT_TYPE_TEXT;
            s.filePath = out.filePath;
            s.firstRowHoldsNames = true;
            s.autoFormat = true;
            s.diallingCode = "44";
            s.isoCountryCode = "GB";
            // With updating switched on, a contact that differed in any way could be counted as
            // updated. An unchanged one must be counted as skipped.
            s.updateExisting = true;
            const PreviewTable preview = LoadTextPreview(out.filePath, 0, true);
            // The mapping is guessed from the heading row alone, so the names written by the
            // export have to be ones that the guess knows. The result goes into the engine's
            // column map, which must be filled before the import runs.
            const std::vector<int> headers = BestGuess(preview.columnNames, {}, {});
            EXPECT_EQ(CollectMapping(headers, preview.columnCount, false, s.columnMap), MappingCheck::Ok);
            boxes.answers = {BoxAnswer::Yes};
            boxes.asked.clear();
            EXPECT_TRUE(engine.RunImport());
            // Only the one national number is formatted.
            EXPECT_EQ(boxes.asked.size(), 1u);
            // The lambda returns a value, so the fatal ASSERT macros cannot be used in it. This
            // test keeps an empty list from being indexed after the check above has failed.
            if (!boxes.asked.empty()) {
                const std::string& q = boxes.asked[0];
                // The two are 07700 900123 and 7911123456, the national numbers under 44. Either
                // may serve as the example, so the check does not depend on the order of the
                // contacts in the file.
                const std::string line =
                    "\n2 mobile numbers will be formatted with the country's dialling code, for "
                    "example ";
                EXPECT_TRUE(q.find(line + "07700 900123 \u2192 447700900123.\n") != std::string::npos ||
                            q.find(line + "7911123456 \u2192 447911123456.\n") != std::string::npos)
                    << q;
            }
            // The order is inserted, updated, skipped, failed; the expected arrays below follow
            // it.
            return std::array<int, 4>{engine.Inserted(), engine.Updated(), engine.Skipped(), engine.Failed()};
        };
        const int n = static_cast<int>(before.size());
        // The store still holds every contact, so all n rows are skipped and none is inserted.
        EXPECT_EQ(import(), (std::array<int, 4>{0, 0, n, 0}));
        // Into an empty store: every contact back, byte for byte.
        ASSERT_TRUE(contacts().DeleteAll());
        // The same file and settings now meet an empty store, so the n rows move from skipped to
        // inserted.
        EXPECT_EQ(import(), (std::array<int, 4>{n, 0, 0, 0}));
        std::map<std::uint32_t, CContactEntry::Record> after;
        for (auto& [id, c] : Stored()) after[id] = c.ToRecord();
        ASSERT_EQ(after.size(), before.size());
        for (auto& [id, record] : before) {
            SCOPED_TRACE(id);
            // Stops the test if the id is gone. Otherwise after[id] would quietly add an empty
            // record and compare that.
            ASSERT_EQ(after.count(id), 1u);
            CContactEntry was, now;
            was.FromRecord(record);
            now.FromRecord(after[id]);
            // Goes through the properties by their enum values, first to last, so a difference is
            // reported with the number of its property. The record comparison at the end covers
            // the whole contact but only tells whether it is equal.
            for (int p = CONTACT_PROPERTY_FORMATTED_NO; p <= CONTACT_PROPERTY_CUSTOM_5; ++p)
                EXPECT_EQ(now.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(p)),
                          was.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(p)))
                    << p;
            EXPECT_EQ(now.GetCountryShortCode(), was.GetCountryShortCode());
            EXPECT_TRUE(after[id] == record);
        }
    }
}

}  // namespace
}  // namespace missivant::test
