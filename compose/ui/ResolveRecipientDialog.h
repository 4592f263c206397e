// CResolveRecipientDialog ("Resolve Contacts / Groups", dialog 1012): asks the
// user what a typed recipient that matched no single contact or group stands
// for: one of the suggestions, more names from the selection dialog, or a new
// contact (group) created on the spot. CWxRecipientChooser is the resolvers'
// IRecipientChooser over it. Modal, UI thread only.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compose/RecipientResolving.h"

class wxButton;
class wxListCtrl;
class wxRadioButton;
class wxStaticText;

namespace missivant {

class CContactStores;

class CResolveRecipientDialog : public wxDialog {
public:
    enum {
        IDD = 1012,
        IDC_NAME = 1070,
        IDC_CREATE = 1065,
        IDC_CHANGE = 1067,
        IDC_LIST = 1912,
        IDC_MORE = 622
    };

    // In group mode `subGroups` are the external sub-groups suggested after the groups.
    CResolveRecipientDialog(wxWindow* parent, CContactStores& stores,
                            const std::vector<RecipientCandidate>& candidates, const std::string& typedName,
                            bool groupMode, const std::vector<CXDBSubGroupReference>& subGroups = {});

    const std::optional<RecipientCandidate>& GetResult() const { return result_; }
    // The external sub-group chosen instead of a group.
    const std::optional<CXDBSubGroupReference>& GetSubGroupResult() const { return subGroupResult_; }
    wxListCtrl* GetList() const { return list_; }
    wxRadioButton* GetCreateRadio() const { return create_; }
    wxRadioButton* GetChangeRadio() const { return change_; }
    wxStaticText* GetNameText() const { return name_; }
    // OK's work; true when a result was taken (the dialog then ends with OK).
    bool Accept();
    // The create road's dialog (tests replace it); returns the new item or nothing.
    std::function<std::optional<RecipientCandidate>()> createItem;

private:
    void Fill(const std::vector<RecipientCandidate>& rows);
    void OnRadio(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnMore(wxCommandEvent& event);
    std::optional<RecipientCandidate> CreateItem();
    void End(int code);

    CContactStores& stores_;
    std::vector<RecipientCandidate> candidates_;
    std::vector<RecipientCandidate> rows_;
    std::vector<CXDBSubGroupReference> subGroups_;  // listed after rows_
    std::string typed_;
    bool groupMode_;
    std::optional<RecipientCandidate> result_;
    std::optional<CXDBSubGroupReference> subGroupResult_;
    wxStaticText* name_ = nullptr;
    wxRadioButton* create_ = nullptr;
    wxRadioButton* change_ = nullptr;
    wxListCtrl* list_ = nullptr;
    wxButton* more_ = nullptr;
};

// The resolvers' chooser: opens the dialog for each undecided entry.
class CWxRecipientChooser final : public IRecipientChooser {
public:
    CWxRecipientChooser(wxWindow* parent, CContactStores& stores) : parent_(parent), stores_(stores) {}
    std::optional<RecipientCandidate> Choose(const std::string& typedName,
                                             const std::vector<RecipientCandidate>& candidates,
                                             bool groupMode) override;
    GroupChoice ChooseGroup(const std::string& typedName, const std::vector<RecipientCandidate>& groups,
                            const std::vector<CXDBSubGroupReference>& subGroups) override;

private:
    wxWindow* parent_;
    CContactStores& stores_;
};

}  // namespace missivant
