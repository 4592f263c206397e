// The two inbox rules dialogs on screen: they open with their captions, columns,
// rows and choice texts, and their buttons reach the rules editor.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <deque>
#include <map>

#include "gateway/ContactGroupStore.h"
#include "gateway/InboxManager.h"
#include "gateway/ui/InboxGroupRulePropertiesDlg.h"
#include "gateway/ui/InboxGroupRulesDlg.h"
#include "platform/UiServices.h"
#include "storage/InboxFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Destroy just queues a top-level window, and idle processing deletes it. Runs while the objects
// the dialogs refer to still exist.
void FinishDestroying() {
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
}

// The event goes to the button directly and travels up to the dialog. It works on a hidden dialog
// and does not check whether the button is enabled, so tests look at that separately.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// A store with two fixed groups, enough for the dialogs to turn ids into names and fill the group
// choice. The contact calls find and add nothing.
class Groups : public IContactGroupStore {
public:
    std::vector<CGroupChoice> groups{{7, "Friends"}, {9, "Work"}};
    bool HasContact(std::uint32_t) override { return false; }
    bool AddContact(const std::string&, bool) override { return false; }
    bool FindGroup(std::uint32_t id, std::string& name) override {
        for (const auto& g : groups)
            if (g.id == id) {
                name = g.name;
                return true;
            }
        // An unknown id leaves the name as the caller had it, so the result has to be checked
        // before the name is used.
        return false;
    }
    bool UpdateGroupMembership(std::uint32_t, std::uint32_t, bool) override { return true; }
    bool ListGroups(std::vector<CGroupChoice>& out) override {
        // Replaces the caller's list rather than adding to it, so asking twice does not double the
        // groups.
        out = groups;
        return true;
    }
};

// Stands in for the message boxes so that no test waits for a user. Notices and yes/no questions
// are kept in separate lists, so a test can tell a question from a result shown afterwards.
class RecordingBoxes : public IMessageBoxes {
public:
    std::vector<std::pair<std::string, BoxIcon>> shown;
    std::deque<BoxAnswer> answers;
    std::vector<std::string> asked;
    void Show(const std::string& text, BoxIcon icon, const std::string&) override {
        shown.emplace_back(text, icon);
    }
    BoxAnswer AskYesNo(const std::string& text, bool, const std::string&) override {
        asked.push_back(text);
        // Without a prepared answer a question counts as refused, so a test has to queue Yes
        // before anything that needs consent goes ahead.
        if (answers.empty()) return BoxAnswer::No;
        const BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
};

// The numbers are the stored values of the rule's choices. For example subject 2, operation 2,
// "4477", action 1 and group 7 read as: if the mobile number begins with '4477' then add mobile
// number to group 'Friends'.
CInboxRule Rule(const std::string& name, std::int32_t subject, std::int32_t op, const std::string& match,
                std::int32_t action, std::int32_t group, bool enabled) {
    CInboxRule r;
    r.name = name;
    r.subject = subject;
    r.op = op;
    r.matchText = match;
    r.action = action;
    r.groupId = group;
    r.enabled = enabled ? 1 : 0;
    return r;
}

class InboxRulesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        // The folder has to be known before Open, which gets just the file name. A temporary
        // folder gives each test its own rules.
        inbox.SetFolder(dir.path().string());
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        inbox.GetRules().AddRule(Rule("Spam", 1, 1, "WIN", 3, 0, true));
        inbox.GetRules().AddRule(Rule("Pals", 2, 2, "4477", 1, 7, false));
        // Saving here puts both rules into the file, which gives the tests a known state on disk
        // to compare with: Spam switched on, Pals switched off.
        ASSERT_TRUE(inbox.SaveRules());
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        inbox.Close();
        // The tests have called Destroy on their dialogs, but the windows still exist. They are
        // deleted here, before the host and the groups they were given go away with the fixture.
        FinishDestroying();
    }
    // Loads the rules file into a new object, so it shows what is on disk and not what the manager
    // or an open dialog holds. A rule that is on gets "+", one that is off "-", as in "Spam+" and
    // "Pals-".
    std::vector<std::string> SavedNames() {
        CInboxRules rules;
        EXPECT_TRUE(rules.Load(inbox.GetRulesPath()));
        std::vector<std::string> out;
        for (const auto& r : rules.GetRules()) out.push_back(r.name + (r.enabled ? "+" : "-"));
        return out;
    }

    // Declared first and so destroyed last, after the manager that has its files in this folder.
    test::TempDir dir;
    Groups groups;
    RecordingBoxes boxes;
    CInboxManager inbox;
    // Refers to the manager and therefore has to be declared after it.
    CInboxManagerRulesHost host{inbox};
};

TEST_F(InboxRulesDlgTest, ListDialogShowsItsColumnsRowsAndButtons) {
    auto* dlg = new CInboxGroupRulesDlg(nullptr, host, &groups);
    EXPECT_EQ(dlg->GetTitle(), "Incoming Message Rules");
    EXPECT_EQ(dlg->GetId(), 1049);
    wxListCtrl* list = dlg->GetList();
    ASSERT_EQ(list, dlg->FindWindow(2519));
    ASSERT_EQ(list->GetColumnCount(), 3);
    wxListItem column;
    const char* names[] = {"  ", "Rule Name", "Description"};
    for (int i = 0; i < 3; ++i) {
        // wxWidgets fills in just the fields named in the mask, so without it the column text
        // would not be read.
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(i, column);
        EXPECT_EQ(column.GetText(), names[i]);
    }
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), "Spam");
    // The description is put together from the stored numbers, and group 7 is looked up in the
    // store to get its name.
    EXPECT_EQ(list->GetItemText(1, 2),
              "If the mobile number begins with '4477' then add mobile number to group 'Friends'");
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
    const std::map<int, const char*> buttons = {{628, "New"},          {1604, "Edit"},   {631, "Delete"},
                                                {637, "Duplicate"},    {634, "Move up"}, {639, "Move down"},
                                                {642, "Run Rules Now"}};
    for (const auto& [id, label] : buttons) {
        auto* button = dynamic_cast<wxButton*>(dlg->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetLabel(), label);
    }
    EXPECT_FALSE(dlg->FindWindow(1604)->IsEnabled());  // nothing selected
    dlg->SelectRow(0);
    EXPECT_TRUE(dlg->FindWindow(1604)->IsEnabled());
    // The first row cannot move up, but it can move down because a second one follows.
    EXPECT_FALSE(dlg->FindWindow(634)->IsEnabled());
    EXPECT_TRUE(dlg->FindWindow(639)->IsEnabled());
    dlg->Destroy();
}

TEST_F(InboxRulesDlgTest, ButtonsChangeTheRowsAndOkSavesThem) {
    auto* dlg = new CInboxGroupRulesDlg(nullptr, host, &groups);
    // Takes the place of the properties dialog, which would wait for a user when New is clicked.
    // Returning true accepts the changed rule.
    dlg->SetRuleEditor([](wxWindow*, CInboxRule& rule) {
        rule.name = "Hello";
        rule.matchText = "HI";
        rule.action = CInboxRule::kActionDelete;
        return true;
    });
    dlg->SelectRow(0);
    Click(dlg, 639);  // Move down
    // The selection goes along with the moved rule, so another click on Move down would act on the
    // same one.
    EXPECT_EQ(dlg->GetSelectedRow(), 1);
    EXPECT_EQ(dlg->GetList()->GetItemText(1, 1), "Spam");
    EXPECT_TRUE(dlg->GetList()->IsItemChecked(1));  // the check moves with the row
    Click(dlg, 628);                                // New
    ASSERT_EQ(dlg->GetList()->GetItemCount(), 3);
    // A new rule is added at the end: the rows are now Pals, Spam, Hello.
    EXPECT_EQ(dlg->GetList()->GetItemText(2, 1), "Hello");
    dlg->GetList()->CheckItem(0, true);  // the user ticks "Pals"
    EXPECT_TRUE(dlg->GetEditor().IsChanged());
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Spam+", "Pals-"}));  // nothing saved yet
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    // The file now has the order of the rows and the ticks as shown. Hello is on although the
    // editor function never set that, so a new rule starts switched on.
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Pals+", "Spam+", "Hello+"}));
    dlg->Destroy();
}

TEST_F(InboxRulesDlgTest, RunRulesNowAsksFirst) {
    auto* dlg = new CInboxGroupRulesDlg(nullptr, host, &groups);
    // No answer is queued, so the question counts as refused.
    Click(dlg, 642);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"Run rules against Inbox now?"});
    EXPECT_TRUE(boxes.shown.empty());  // answered No
    dlg->Destroy();
}

TEST_F(InboxRulesDlgTest, PropertiesDialogShowsTheRuleAndItsChoices) {
    // Uses group 9, the second in the store, so the choice has to be selected by id; falling back
    // to the first entry would show "Friends".
    auto* dlg = new CInboxGroupRulePropertiesDlg(nullptr, &groups, Rule("Pals", 2, 2, "4477", 1, 9, true));
    EXPECT_EQ(dlg->GetTitle(), "Incoming Message Rule Properties");
    EXPECT_EQ(dlg->GetId(), 1050);
    auto* name = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(2510));
    auto* subject = dynamic_cast<wxChoice*>(dlg->FindWindow(1884));
    auto* op = dynamic_cast<wxChoice*>(dlg->FindWindow(1881));
    // The same number is the Edit button in the list dialog. Ids are unique within one dialog
    // only, so the lookup has to start from the right one.
    auto* match = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1604));
    auto* action = dynamic_cast<wxChoice*>(dlg->FindWindow(1882));
    auto* group = dynamic_cast<wxChoice*>(dlg->FindWindow(1883));
    auto* enabled = dynamic_cast<wxCheckBox*>(dlg->FindWindow(1506));
    // A wrong id or control type gives a null pointer, so the seven are checked together before
    // the first use.
    ASSERT_TRUE(name && subject && op && match && action && group && enabled);
    EXPECT_EQ(name->GetValue(), "Pals");
    EXPECT_EQ(subject->GetStringSelection(), "if the mobile number");
    EXPECT_EQ(op->GetStringSelection(), "starts with");
    EXPECT_EQ(match->GetValue(), "4477");
    EXPECT_EQ(action->GetStringSelection(), "add the mobile number to the group");
    EXPECT_EQ(group->GetCount(), 2u);
    EXPECT_EQ(group->GetStringSelection(), "Work");
    EXPECT_EQ(enabled->GetLabel(), "Turn this rule on");
    EXPECT_TRUE(enabled->GetValue());
    // The placeholder takes index 0, so the position in the list equals the stored number of the
    // action: index 3 gives action 3 below.
    EXPECT_EQ(action->GetString(0), "< select an action >");
    EXPECT_EQ(op->GetString(1), "is equal to");

    // Choosing the delete action hides the group choice.
    dlg->Show();
    // SetSelection does not send an event, so the dialog would not notice the new choice; the
    // event a user would cause is sent by hand.
    action->SetSelection(3);
    wxCommandEvent changed(wxEVT_CHOICE, 1882);
    changed.SetEventObject(action);
    action->ProcessWindowEvent(changed);
    EXPECT_FALSE(group->IsShown());

    // An empty match text with the delete action is valid: OK takes the rule.
    match->ChangeValue("");
    Click(dlg, wxID_OK);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg->GetRule().action, 3);
    // Subject and operation keep the values the dialog was opened with, although action and match
    // text were changed.
    EXPECT_EQ(dlg->GetRule().subject, 2);
    EXPECT_EQ(dlg->GetRule().op, 2);
    dlg->Destroy();
}

TEST_F(InboxRulesDlgTest, PropertiesDialogRefusesAnIncompleteNewRule) {
    // A new rule has neither an action nor a match text, so validation finds two faults at once.
    auto* dlg = new CInboxGroupRulePropertiesDlg(nullptr, &groups, CInboxRulesEditor::MakeNewRule());
    EXPECT_TRUE(dlg->FindWindow(1883)->IsShown());  // no action yet: the group choice shows
    Click(dlg, wxID_OK);
    // Both faults are collected into one box, a line for each, rather than shown one after the
    // other.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Validation failed. Please correct, then try again:\n\nInvalid action command.\nMatch criteria not "
        "specified\n");
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Information);
    // The refused OK does not end the dialog as accepted, so the user can correct the rule and try
    // again.
    EXPECT_NE(dlg->GetReturnCode(), wxID_OK);
    dlg->Destroy();
}

}  // namespace
}  // namespace missivant
