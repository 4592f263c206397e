// CInboxRulesEditor: what the "Incoming Message Rules" dialog does, without the
// window. It keeps the rows the dialog shows (a working copy of the inbox
// manager's rules, each with its check box), changes them as the buttons ask,
// and writes them back to the live rule list and inboxrules.dat only when the
// user saves (OK, or Run Rules Now after changes); Cancel drops every change.
// Owned by the dialog; used on the UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gateway/InboxRules.h"

namespace missivant {

class CInboxManager;
class IContactGroupStore;

namespace inbox_rules_texts {
inline constexpr char kLoadFailed[] =
    "Warning. An error occurred while loading inbox rules. Please report to support if errors persist.";
inline constexpr char kSaveBeforeRun[] = "Changes to rules need to be saved before continuing.\n\nContinue?";
inline constexpr char kRunNow[] = "Run rules against Inbox now?";
inline constexpr char kNothingMatched[] =
    "Rules have been applied.\n\nNo messages matched any rules. No changes were made.";
inline constexpr char kColumnCheck[] = "  ";
inline constexpr char kColumnName[] = "Rule Name";
inline constexpr char kColumnDescription[] = "Description";
}  // namespace inbox_rules_texts

// What the rules editor needs of the inbox manager: the live rule list, saving
// it to inboxrules.dat and running it over the Inbox.
class IInboxRulesHost {
public:
    virtual ~IInboxRulesHost() = default;
    virtual CInboxRules& GetRules() = 0;
    virtual bool SaveRules() = 0;
    // Runs the rules over the Inbox; `report` receives the summary.
    virtual bool ApplyRules(std::string& report) = 0;
};

// The inbox manager as the host of the rules editor.
class CInboxManagerRulesHost final : public IInboxRulesHost {
public:
    explicit CInboxManagerRulesHost(CInboxManager& manager) : manager_(manager) {}
    CInboxRules& GetRules() override;
    bool SaveRules() override;
    bool ApplyRules(std::string& report) override;

private:
    CInboxManager& manager_;
};

// One row of the rules list: the rule and its check box (the enabled flag the
// rule gets when the rows are saved).
struct CInboxRuleRow {
    CInboxRule rule;
    bool checked = false;
};

// Which buttons of the rules list are enabled.
struct CInboxRulesButtons {
    bool edit = false;
    bool remove = false;
    bool duplicate = false;
    bool moveUp = false;
    bool moveDown = false;
    bool operator==(const CInboxRulesButtons&) const = default;
};

// "If the %s %s '%s' then %s '%s'": subject, operator, match text, action and the
// name of the rule's group (empty when `groups` has no group of that id).
std::string DescribeInboxRule(const CInboxRule& rule, IContactGroupStore* groups);

class CInboxRulesEditor {
public:
    // `groups` names the groups in the descriptions; it may be null.
    CInboxRulesEditor(IInboxRulesHost& host, IContactGroupStore* groups);

    // The rows of the live list, in order; not changed afterwards.
    void Load();

    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    const CInboxRuleRow& GetRow(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    std::string GetDescription(int row) const;
    bool IsChanged() const { return changed_; }

    // The rule the properties dialog starts from for New: the message text,
    // "contains", no action yet, turned on.
    static CInboxRule MakeNewRule();
    // Appends a row for a rule the properties dialog accepted; returns its index.
    int AddRule(const CInboxRule& rule);
    // A copy of the row's rule with the row's check state as its enabled flag.
    CInboxRule GetRuleForEdit(int row) const;
    // Puts an edited rule into its row (check state from its enabled flag).
    bool ReplaceRule(int row, const CInboxRule& rule);
    // Appends a copy of the row; returns the new row's index (-1: no such row).
    int Duplicate(int row);
    bool Delete(int row);
    // Move the row one place; return its new index, or -1 when it cannot move
    // (the first row up, the last row down, no such row).
    int MoveUp(int row);
    int MoveDown(int row);
    // The user ticked or cleared a row's check box.
    bool SetChecked(int row, bool checked);

    // The button states while `selectedRow` is selected (-1: none).
    CInboxRulesButtons GetButtons(int selectedRow) const;

    // Makes the rows the live list (each rule's enabled flag from its check box)
    // and saves inboxrules.dat. On failure the live list is as it was and the
    // rows stay changed. The result is the save's.
    bool Save();

    // Run Rules Now: saves first when the rows changed and the user agrees, asks
    // whether to run, runs the rules over the Inbox (`busy` is told around the
    // run, for the wait cursor) and shows the summary. True when the rules ran.
    bool RunRulesNow(const std::function<void(bool busy)>& busy = {});

private:
    bool Valid(int row) const { return row >= 0 && row < GetRowCount(); }

    IInboxRulesHost& host_;
    IContactGroupStore* groups_;
    std::vector<CInboxRuleRow> rows_;
    bool changed_ = false;
};

}  // namespace missivant
