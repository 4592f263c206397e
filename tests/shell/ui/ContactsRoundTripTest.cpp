// Export Contacts, Delete All Contacts and an import of the exported file with Best
// Guess, through the program's own wiring (the frame's commands, the wizards it opens,
// a file dropped on the Contacts view): every contact comes back as it was, foreign
// numbers, accents, quotes, commas and line breaks included, in the CSV and the text
// export alike; a personalised message to the imported contacts then reaches the
// simulator with the numbers as they were stored.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/filepicker.h>
#include <wx/timer.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "contacts/ui/ContactViewFactory.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewManager.h"
#include "sources/ImportSettings.h"
#include "sources/ImportWizardFlow.h"
#include "sources/ui/ExportWizardDlg.h"
#include "sources/ui/ImportWizardDlg.h"
#include "sources/ui/ImportWizardPages.h"
#include "sources/ui/MapFieldsDlg.h"
#include "support/TestSupport.h"
#include "tools/service-sim/SimAccount.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Returns the dialog of type T that is running modally now, or null if there is none. A dialog
// that exists but is not inside ShowModal does not count. With several matches the last in wx's
// window list wins.
template <class T>
T* OpenModal() {
    T* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) found = dialog;
    return found;
}

// Works the wizards a command opens as a user would, one step per tick of a timer
// (the wizards run modal): the export wizard to `exportFile` with `exportType`, the
// import wizard through the mapping (Ignore First Row, Best Guess, OK) to its Done page.
class WizardDriver : public wxEvtHandler {
public:
    // The driver is its own timer's handler. Ticks are delivered only while an event loop runs,
    // and a modal dialog runs one, so the driver can work a wizard while the call that opened it
    // has yet to return.
    WizardDriver() : timer_(this) {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        timer_.Start(10);
    }
    // Ends the ticks with the driver's scope, so that no step touches a dialog opened later in the
    // test.
    ~WizardDriver() override { timer_.Stop(); }

    // Set before the command that opens the export wizard; Step reads it on the output page.
    fs::path exportFile;
    int exportType = 0;  // the item of the output page's file type list
    // The trace printed when a check fails: "map" for the mapping dialog, "export N" or "import N"
    // for a wizard page, one entry per step taken.
    std::vector<std::string> steps;
    // Stays false if the final options page was never reached or its box was not found, so a true
    // value also shows that the page was visited.
    bool autoFormatOn = false;

private:
    // What opens a modal dialog or runs long is done after the tick (a timer does not
    // fire again while its own tick runs).
    void Later(std::function<void()> action) {
        // Holds back further ticks until the queued action starts. Without it the next tick could
        // queue a second Next for the same page and skip one.
        pending_ = true;
        CallAfter([this, action = std::move(action)] {
            // Cleared before the action, not after it: MapFields opens a modal dialog inside the
            // action, and Step must be free to work that dialog or the action would never return.
            pending_ = false;
            action();
        });
    }
    // One tick does at most one thing to the topmost dialog it knows, and does nothing when no
    // wizard is open. The page is read afresh on each tick, so the driver follows wherever the
    // wizard went.
    void Step() {
        if (pending_) return;
        // Looked for first, because the import wizard stays modal underneath while its mapping
        // dialog is open; the other order would press Next on the covered wizard.
        if (auto* map = OpenModal<CDlgMapFieldsByRow>()) {
            steps.push_back("map");
            auto* ignore = dynamic_cast<wxCheckBox*>(map->FindWindow(CDlgMapFieldsByRow::kIgnoreFirstRowId));
            ignore->SetValue(true);
            // SetValue sends no checkbox event, so the handler is called by hand. It comes before
            // BestGuess, so that the guess is made with the header row already set aside.
            map->IgnoreFirstRowClicked();
            map->BestGuess();
            // Sends the OK button's event through the dialog, as a click would, so the dialog's
            // own handling of OK runs.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(map->FindWindow(wxID_OK));
            map->ProcessWindowEvent(ok);
            return;
        }
        if (auto* wizard = OpenModal<CDlgExportWizard>()) {
            const int page = wizard->GetCurrentPage();
            steps.push_back("export " + std::to_string(page));
            if (page == EXPORT_PAGE_OUTPUT) {
                // A selection set in code sends no event either, hence the direct call to
                // FileTypeChanged. The path is set last, so nothing done for the type change can
                // replace it before Next.
                wizard->OutputPage()->fileType_->SetSelection(exportType);
                wizard->OutputPage()->FileTypeChanged();
                wizard->OutputPage()->file_->SetPath(wxString::FromUTF8(exportFile.string()));
            }
            if (page == EXPORT_PAGE_DONE)
                wizard->Finish();
            else
                Later([wizard] { wizard->Next(); });
        } else if (auto* wizard = OpenModal<CDlgIWizMainDlg>()) {
            const int page = wizard->GetCurrentPage();
            steps.push_back("import " + std::to_string(page));
            // This page takes two visits: the first opens the mapping dialog, and once its OK has
            // set fieldsMapped a later tick falls through to Next. The trace therefore holds this
            // page's number at least twice, with "map" in between.
            if (page == IMPORT_PAGE_MAP_FIELDS && !wizard->Settings().fieldsMapped) {
                Later([wizard] {
                    static_cast<CDlgIWizMapFields*>(wizard->GetPage(IMPORT_PAGE_MAP_FIELDS))->MapFields();
                });
                return;
            }
            if (page == IMPORT_PAGE_FINAL_OPTIONS) {
                auto* options = wizard->GetPage(IMPORT_PAGE_FINAL_OPTIONS);
                // Only read, never changed: the test wants to know how the wizard itself set the
                // box. It must be read before Next leaves the page.
                auto* box =
                    dynamic_cast<wxCheckBox*>(options->FindWindow(CDlgIWizFinalOptions::kAutoFormatId));
                autoFormatOn = box != nullptr && box->GetValue();
            }
            if (page == IMPORT_PAGE_DONE)
                wizard->FinishOrCancel();
            else
                Later([wizard] { wizard->Next(); });
        }
    }

    wxTimer timer_;
    bool pending_ = false;
};

// One row of the table below, as plain string literals; an empty string leaves that field of the
// contact blank.
struct Person {
    // Written as a user might type it: national with or without the leading 0, with the country
    // code in front, or with + or 00 before the code.
    const char* mobile;
    // The contact's own dialling code, which need not agree with the number: the +33 and 0046
    // numbers below are stored under 44 and GB.
    const char* code;
    const char* iso;
    const char* title;
    const char* first;
    const char* surname;
    // The two custom texts carry most of what a delimited file must quote or escape: delimiters,
    // quotes, tabs and both kinds of line break.
    const char* custom1;
    const char* custom2;
};

// Twenty contacts as the contact dialog and the import store them.
const Person kPeople[] = {
    {"07700 900123", "44", "GB", "Mr", "Ann", "Lee", "Smith, Jones & Co", ""},
    {"33612345678", "33", "FR", "", "Zo\u00eb", "O\"Neil", "Line one\r\nline two", "\"quoted\""},
    {"46701234567", "46", "SE", "Dr", "\u00c5sa", "Str\u00f6m", "a\tb", "x,y"},
    {"4520123456", "45", "DK", "", "S\u00f8ren", "Kierkegaard", "one\ntwo", ""},
    {"84912345678", "84", "VN", "Ms", "Lan", "Nguy\u1ec5n", "", "caf\u00e9"},
    {"48601234567", "48", "PL", "", "\u0141ukasz", "W\u00f3jcik", "\"a, b\"", "tab\tend"},
    {"2348031234567", "234", "NG", "Chief", "Ade", "Bello", "Lagos\nNigeria", ""},
    {"7911123456", "44", "GB", "", "Bea", "Hill", "", ""},
    {"+33 6 98 76 54 32", "44", "GB", "Mme", "Ren\u00e9e", "Dupont", "Paris", ""},
    {"0046 70 987 65 43", "44", "GB", "", "Bj\u00f6rn", "Ek", "", "\u00e5\u00e4\u00f6"},
    {"4540123456", "45", "DK", "Hr", "M\u00e6rsk", "M\u00f8ller", "K\u00f8benhavn", ""},
    {"84987654321", "84", "VN", "", "Th\u1ea3o", "Tr\u1ea7n", "H\u00e0 N\u1ed9i", ""},
    {"48512345678", "48", "PL", "Pani", "Zofia", "Nowak", "", "Krak\u00f3w"},
    {"2348098765432", "234", "NG", "", "Ngozi", "Okafor", "\"Abuja\"", ""},
    {"07700 900456", "44", "GB", "Prof", "Ian", "Marsh, Jr", "Line\r\nbreak", "x"},
    {"447700900789", "44", "GB", "", "Cat", "D'Arcy", "a \"b\" c", ""},
    {"33123456789", "33", "FR", "", "Fran\u00e7ois", "L\u00e9vy", "", "\u00e9t\u00e9"},
    {"46812345678", "46", "SE", "", "Karin", "Lindstr\u00f6m", "G\u00f6teborg", ""},
    {"07911 654321", "44", "GB", "Rev", "Owen", "Price", "", "one,two\nthree"},
    {"84281234567", "84", "VN", "", "Minh", "Ph\u1ea1m", "S\u00e0i G\u00f2n", ""},
};

class ContactsRoundTripTest : public MainWindowFixture {
protected:
    void SetUp() override {
        // A profile of the United Kingdom, as the setup wizard writes it.
        ASSERT_NO_FATAL_FAILURE(StartService({}, {{"CountryShortCode", "GB"}}));
        // Reached only if the service started, since a fatal failure in the line above returns
        // from SetUp.
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
    }
    void TearDown() override {
        // Destroy on a top-level window only marks it for deletion at idle time, so the list can
        // be walked while windows are destroyed. ProcessIdle then deletes them before the base
        // fixture takes down what they use.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CComposeWindowBase*>(window) != nullptr) window->Destroy();
        wxTheApp->ProcessIdle();
        MainWindowFixture::TearDown();
    }
    CContactStores& Stores() { return session.GetContactStores().Stores(); }
    // Every stored contact's record, by contact id.
    std::map<std::uint32_t, CContactEntry> Stored() {
        std::map<std::uint32_t, CContactEntry> out;
        CContactsManager& contacts = Stores().Contacts();
        CContactEntry e;
        // The file's cursor walk also returns records marked as deleted; these are left out, so
        // the map is empty after Delete All Contacts even if such records remain in the file.
        for (bool ok = contacts.GetFile().GetFirstContact(e); ok; ok = contacts.GetFile().GetNextContact(e))
            if (!e.IsDeleted()) out[e.GetContactID()] = e;
        return out;
    }
    // The file dropped on the Contacts view, as the user drops an export on it.
    void DropOnContacts(const fs::path& file) {
        CViewManager& views = frameSession->GetViewManager();
        // The Contacts view is brought up first, because the drop target is taken from it.
        views.SwitchAppView(view_id::kContacts);
        wxWindow* view = frameSession->GetContactViews().GetContactsView();
        ASSERT_NE(view, nullptr);
        auto* target = dynamic_cast<wxFileDropTarget*>(view->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString files;
        files.Add(wxString::FromUTF8(file.string()));
        // Calls the target directly in place of a mouse drag. The import wizard it leads to is
        // worked by the WizardDriver, which the caller must have created before this call.
        target->OnDropFiles(1, 1, files);
        wxTheApp->ProcessIdle();
    }
    void DeleteAllContacts() {
        CViewManager& views = frameSession->GetViewManager();
        views.SwitchAppView(view_id::kContacts);
        views.LoadView(view_id::kContacts, {});
        // The command asks its questions while it runs, so the answers are queued beforehand, one
        // Yes for each of up to two questions.
        boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
        frame->RunCommand(res::ID_DELETE_ALL_CONTACTS);
        wxTheApp->ProcessIdle();
    }

    TempDir dir;
};

// Both formats run one after the other on the same profile: the text round exports what the CSV
// round imported. Each result is compared with the contacts recorded before the first export, so a
// change made in either round shows.
TEST_F(ContactsRoundTripTest, ExportDeleteAllAndImportGiveEveryContactBackAndTheSendReachesTheirNumbers) {
    for (const Person& p : kPeople) {
        CContactEntry c;
        c.SetMobileNumber(p.mobile);
        c.SetCountryCode(p.code);
        c.SetCountryShortCode(p.iso);
        c.SetInternational(false);
        c.SetTitle(p.title);
        c.SetFirstName(p.first);
        c.SetSurname(p.surname);
        c.SetDisplayName(std::string(p.first) + " " + p.surname);
        c.SetCustomField(0, p.custom1);
        c.SetCustomField(1, p.custom2);
        // Stored() keys its map by this id. The comparison further down finds each contact by the
        // same id, so the import has to arrive at the id the contact had before it was deleted.
        c.UpdateContactID();
        c.GetFormattedNumber();
        ASSERT_TRUE(Stores().Contacts().AddContact(c, true)) << p.first;
    }
    const auto before = Stored();
    // As the map holds one entry per id, the equal count also proves that no two people in the
    // table share an id.
    ASSERT_EQ(before.size(), std::size(kPeople));
    std::set<std::string> sendTo;
    // Formatting turns "+33 6 98 76 54 32" into 33698765432, "0046 70 987 65 43" into 46709876543,
    // and both "07700 900123" and "7911123456" into numbers starting with 44. 33612345678 stays as
    // it is.
    for (auto [id, c] : before) sendTo.insert(c.GetFormattedNumber());
    // The numbers as the user stored them: none with a second country code in front.
    for (const char* n : {"33612345678", "46701234567", "4520123456", "84912345678", "48601234567",
                          "2348031234567", "33698765432", "46709876543", "447700900123", "447911123456"})
        EXPECT_EQ(sendTo.count(n), 1u) << n;

    // The first value picks the item in the export wizard's file type list, the second names the
    // file.
    for (const auto& [type, name] :
         std::vector<std::pair<int, std::string>>{{0, "all.csv"}, {1, "all.txt"}}) {
        SCOPED_TRACE(name);
        {
            // Both fields can be set after construction because no tick arrives until the wizard's
            // event loop runs. The block ends the driver before the contacts are deleted.
            WizardDriver driver;
            driver.exportFile = dir.path() / name;
            driver.exportType = type;
            frame->RunCommand(res::ID_EXPORT_CONTACTS);
            ASSERT_TRUE(fs::exists(dir.path() / name)) << ::testing::PrintToString(driver.steps);
        }
        DeleteAllContacts();
        ASSERT_TRUE(Stored().empty()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
        // Drops the questions of the deletion, so the last one asked below belongs to the import.
        boxes.asked.clear();
        {
            WizardDriver driver;
            boxes.answers = {BoxAnswer::Yes};  // "Complete the Import?"
            DropOnContacts(dir.path() / name);
            EXPECT_TRUE(driver.autoFormatOn) << ::testing::PrintToString(driver.steps);
        }
        ASSERT_FALSE(boxes.asked.empty());
        // The 20 is the size of kPeople, and the 4 below counts its numbers without a country
        // code: 07700 900123, 7911123456, 07700 900456 and 07911 654321. A change to the table has
        // to be carried into both texts.
        EXPECT_NE(boxes.asked.back().find("20 Contacts are ready to be imported.\n"), std::string::npos)
            << boxes.asked.back();
        // Only the national numbers are formatted, and the question says so.
        EXPECT_NE(
            boxes.asked.back().find("\n4 mobile numbers will be formatted with the country's dialling code, "
                                    "for example 07"),
            std::string::npos)
            << boxes.asked.back();
        const auto after = Stored();
        ASSERT_EQ(after.size(), before.size());
        // Taken by value, so calls on the entry leave the recorded `before` map unchanged for the
        // next round and for the final check.
        for (auto [id, was] : before) {
            SCOPED_TRACE(was.GetFirstName());
            ASSERT_EQ(after.count(id), 1u);
            CContactEntry now = after.at(id);
            // Walks the property numbers in sequence and prints the number on a mismatch. The two
            // values checked after the loop are read through their own getters.
            for (int p = CONTACT_PROPERTY_FORMATTED_NO; p <= CONTACT_PROPERTY_CUSTOM_5; ++p)
                EXPECT_EQ(now.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(p)),
                          was.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(p)))
                    << p;
            EXPECT_EQ(now.GetCountryShortCode(), was.GetCountryShortCode());
            EXPECT_EQ(now.IsInternational(), was.IsInternational());
        }
    }

    // A personalised message to a group of the imported contacts.
    CGroupsManager& groups = Stores().Groups();
    CGroupEntry group;
    group.SetGroupID(groups.NextGroupID());
    group.SetName("Round trip");
    ASSERT_TRUE(groups.AddGroup(group));
    // Runs after AddGroup and uses the ids now in the store, which are those of the text import.
    for (auto [id, c] : Stored()) ASSERT_TRUE(groups.UpdateGroupMembership(group.GetGroupID(), id, true));
    frame->RunCommand(res::ID_NEW_PERSONALIZED);
    CComposeMsgPersDlg* compose = nullptr;
    // The compose window is not modal, so RunCommand has returned and the window is found among
    // the top-level ones, passing over any that has already ended.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<CComposeMsgPersDlg*>(window); found && !found->IsEnded())
            compose = found;
    ASSERT_NE(compose, nullptr);
    // The group's name alone is entered as recipient; the preview below must expand it to one row
    // per member, 20 in all.
    compose->GetGroupLine()->SetValue("Round trip");
    compose->GetBody()->SetValue("Hi {First Name}");
    compose->GetBody()->SetFocus();
    compose->OnPreview();
    ASSERT_EQ(compose->GetRowCount(), std::size(kPeople))
        << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    compose->OnSend();
    ASSERT_TRUE(compose->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxTheApp->ProcessIdle();
    frame->RunCommand(res::ID_SEND_RECEIVE);
    // Waits for the simulator to hold a batch and for the program to be idle, so the batch is not
    // read while sending is still going on.
    ASSERT_TRUE(PumpUntil([&] { return !simulator->Account().Batches().empty() && Idle(); }));
    // Sets of number and text, so the order in which recipients were sent does not matter.
    std::set<std::pair<std::string, std::string>> sent, expected;
    const auto batches = simulator->Account().Batches();
    for (const sim::SentRecipient& r : batches.back().recipients) sent.emplace(r.number, r.text);
    // Expected values come from the contacts as first entered, for example 447700900123 with "Hi
    // Ann", so a number or name altered by either import fails here.
    for (auto [id, c] : before) expected.emplace(c.GetFormattedNumber(), "Hi " + c.GetFirstName());
    EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace missivant::test
