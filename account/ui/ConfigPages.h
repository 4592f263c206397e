// The pages of the settings dialog: thin panels over the page logic of
// account/ConfigPageLogic.h. Each copies its controls into the logic's form; the
// controls carry the page's control ids, so tests find them with FindWindow.
#pragma once

#include <wx/event.h>

#include <memory>
#include <string>
#include <vector>

#include "account/ProfileManager.h"
#include "account/ui/ConfigMainDlg.h"

// Declares nine panels of the settings dialog, each a final subclass of CConfigPagePanel with its
// own LoadSettings, ValidateSettings and CommitSettings. Eight of them keep a form_ of their
// page's logic class between calls; the sender ID page holds a logic object instead and implements
// two interfaces over its controls. The controls are raw pointers to child windows, which
// wxWidgets deletes together with their parent. They are only forward declared here, so code that
// uses them must include the wx control headers itself.
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxButton;

namespace missivant {

// The page of `page` made by this folder (null for the pages that live elsewhere).
CConfigPagePanel* MakeBuiltInConfigPage(ConfigPageId page, wxWindow* parent, CConfigMainDlg& dialog);
// Whether this folder makes the page of `page`.
bool IsBuiltInConfigPage(ConfigPageId page);

class CConfigGeneralDlg final : public CConfigPagePanel {
public:
    CConfigGeneralDlg(wxWindow* parent, CConfigMainDlg& dialog);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;
    // Returns a copy: changing it changes neither form_ nor the controls.
    CConfigGeneralLogic::Form GetForm() const;

private:
    void RefreshFormatted();
    void RefreshHost();
    // A reference, so the page can't be moved to another dialog and must not be used once this
    // dialog is gone.
    CConfigMainDlg& dialog_;
    wxTextCtrl *username_, *password_, *confirm_, *code_, *mobile_, *formatted_;
    wxChoice* country_;
    wxChoice* server_;
    wxStaticText *serverLabel_, *host_;
    std::vector<long> countryData_;
    CConfigGeneralLogic::Form form_;
};

class CConfigNetworkDlg final : public CConfigPagePanel {
public:
    CConfigNetworkDlg(wxWindow* parent, CConfigMainDlg& dialog);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;
    CConfigNetworkLogic::Form GetForm() const;

private:
    void ApplyEnabling();
    void OnPortChosen();
    CConfigMainDlg& dialog_;
    wxChoice *access_, *port_;
    wxTextCtrl *address_, *proxyPort_, *user_, *password_;
    wxCheckBox *prompt_, *keepAlive_;
    CConfigNetworkLogic::Form form_;
};

class CConfigConcatDlg final : public CConfigPagePanel {
public:
    explicit CConfigConcatDlg(wxWindow* parent);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;

private:
    CConfigConcatLogic::Form Form() const;
    void ApplyEnabling();
    wxCheckBox *enable_, *ackCost_, *ackTest_;
    wxChoice* parts_;
    CConfigConcatLogic::Form form_;
};

class CConfigOptionsDlg final : public CConfigPagePanel {
public:
    explicit CConfigOptionsDlg(wxWindow* parent);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;

private:
    CConfigOptionsLogic::Form Form() const;
    wxCheckBox *remember_, *disable_, *warn_;
    wxTextCtrl* level_;
    CConfigOptionsLogic::Form form_;
};

class CConfigInboxDlg final : public CConfigPagePanel {
public:
    explicit CConfigInboxDlg(wxWindow* parent);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;
    // Answers true, as the signature and start-up pages do; the other six pages keep the answer of
    // CConfigPagePanel.
    bool ReloadsOnSelect() const override { return true; }
    // "Test Sound" (public for tests).
    void TestSound();

private:
    CConfigInboxLogic::Form Form() const;
    void ApplyEnabling();
    void Browse();
    void UseDefault();
    wxCheckBox *disable_, *play_, *playConversation_;
    wxTextCtrl* sound_;
    wxButton *browse_, *test_, *default_;
    CConfigInboxLogic::Form form_;
};

class CConfigSignatureDlg final : public CConfigPagePanel {
public:
    explicit CConfigSignatureDlg(wxWindow* parent);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;
    bool ReloadsOnSelect() const override { return true; }

private:
    CConfigSignatureLogic::Form Form() const;
    void RefreshCounts();
    wxCheckBox *useStd_, *usePrs_;
    wxTextCtrl *std_, *prs_;
    wxStaticText *stdCount_, *prsCount_;
    CConfigSignatureLogic::Form form_;
};

class CConfigUserdefDlg final : public CConfigPagePanel {
public:
    explicit CConfigUserdefDlg(wxWindow* parent);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;

private:
    // A plain array of five pointers, valid from index 0 to 4 with no bounds check. They have no
    // default value, so the constructor must set all five before another method touches them.
    wxTextCtrl* fields_[5];
    CConfigUserdefLogic::Form form_;
};

// Private inheritance keeps both interfaces out of the page's public face: only the page's own
// code can pass itself on as an ISenderIdPageView or an ISenderCombo.
class CConfigSenderIDDlg final : public CConfigPagePanel, private ISenderIdPageView, private ISenderCombo {
public:
    CConfigSenderIDDlg(wxWindow* parent, CConfigMainDlg& dialog);
    void LoadSettings() override;
    bool ValidateSettings() override;
    void CommitSettings() override;
    // Dereferences logic_ with no null test, so call it only while the page holds a logic object.
    // The reference dies with the page.
    CConfigSenderIdLogic& GetLogic() { return *logic_; }

private:
    // ISenderIdPageView
    void FillSenderCombo() override;
    void SetBusy(bool busy) override;
    // ISenderCombo over the drop-down.
    int GetCount() const override;
    std::string GetText() const override;
    void ResetContent() override;
    int AddString(const std::string& text) override;
    void SetCurSel(int index) override;

    CConfigMainDlg& dialog_;
    wxComboBox* combo_;
    wxButton *request_, *retrieve_;
    std::unique_ptr<CConfigSenderIdLogic> logic_;
    bool loaded_ = false;
    std::string chosen_;
};

// The constructor gets the dialog but no member keeps it, so later methods can't reach it the way
// the general page does.
class CConfigStartupOptionsDlg final : public CConfigPagePanel, private IProfileCombo {
public:
    CConfigStartupOptionsDlg(wxWindow* parent, CConfigMainDlg& dialog);
    void LoadSettings() override;
    // Accepts whatever the controls hold, so this page never refuses its settings. A setting with
    // values to turn down would need a real check here.
    bool ValidateSettings() override { return true; }
    void CommitSettings() override;
    bool ReloadsOnSelect() const override { return true; }

private:
    // IProfileCombo over the drop-down (sorted; items found by their data).
    void Clear() override;
    // In a sorted list a position can change with the next Append: after "Bob" goes in at 0,
    // adding "Amy" puts "Amy" at 0 and moves "Bob" to 1. Identify an item by its data, not by its
    // position.
    int Append(const std::string& text, int data) override;
    int GetCount() const override;
    std::string GetText(int position) const override;
    int GetData(int position) const override;
    void Select(int position) override;

    CConfigStartupLogic::Form Form() const;
    wxCheckBox *startWithComputer_, *autoSignon_, *autoCompact_, *minimize_;
    wxChoice* profile_;
    CConfigStartupLogic::Form form_;
};

}  // namespace missivant
