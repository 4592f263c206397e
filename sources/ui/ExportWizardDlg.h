// CDlgExportWizard: exports contacts (all, the handed-in ones or one file per group)
// or messages to CSV, tab-separated text or XML. Five pages in a book, made on first
// display and kept while the user moves Back and Next; the sequence of the export
// type is looked up at every step (the first page may change the type). Rules and
// texts: sources/ExportWizardFlow.h; the writers: sources/ExportWriters.h. UI thread.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "sources/ExportWizardFlow.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxDirPickerCtrl;
class wxFilePickerCtrl;
class wxListBox;
class wxRadioButton;
class wxSimplebook;
class wxStaticText;

namespace missivant {

class CContactsManager;
class CGroupsManager;
class IQVRXContactCollection;
class IQVRXMessageCollection;

struct CExportWizardServices {
    // Opens a folder in the file manager (the path as one argument); false on failure.
    std::function<bool(const std::string& folder)> openFolder;
};

class CDlgExportWizard;

class CDlgExportSelectType final : public wxPanel {
public:
    static constexpr int kSingleId = 1894, kGroupedId = 1737;
    explicit CDlgExportSelectType(wxWindow* parent);
    bool ValidateType(int& exportType);
    bool perGroup = false;
    wxRadioButton* single_;
    wxRadioButton* grouped_;
};

class CDlgExportSelect final : public wxPanel {
public:
    static constexpr int kOutId = 1888, kInId = 1890, kAddId = 1893, kAddAllId = 1633, kRemoveId = 1637,
                         kRemoveAllId = 1640;
    CDlgExportSelect(wxWindow* parent, CGroupsManager& groups);
    bool ValidateGroups();
    std::vector<std::uint32_t> ExportedGroups() const;
    wxListBox* out_;
    wxListBox* in_;
};

class CDlgExportFields final : public wxPanel {
public:
    static constexpr int kWebPhonebookId = 1514;
    explicit CDlgExportFields(wxWindow* parent);
    void WebPhonebookClicked();
    bool BuildFieldMap();
    bool IsWebPhonebook() const;
    std::map<int, std::string> fieldMap;
    std::array<wxCheckBox*, 12> boxes_{};
    wxCheckBox* web_;
};

class CDlgExportOutput final : public wxPanel {
public:
    static constexpr int kFileTypeId = 1885, kFolderId = 1607, kFileId = 1610;
    CDlgExportOutput(wxWindow* parent, CDlgExportWizard& wizard);
    void OnShowPage();
    void FileTypeChanged();
    bool RunExport();
    std::string FolderText() const;
    std::string FileText() const;
    wxChoice* fileType_;
    wxDirPickerCtrl* folder_;
    wxFilePickerCtrl* file_;
    wxStaticText* intro_;
    wxStaticText* label_;
    std::string result;

private:
    CDlgExportWizard& wizard_;
};

class CDlgExportDone final : public wxPanel {
public:
    static constexpr int kBrowseId = 625;
    CDlgExportDone(wxWindow* parent, CDlgExportWizard& wizard);
    void OnShowPage();
    void Browse();
    wxStaticText* result_;

private:
    CDlgExportWizard& wizard_;
};

class CDlgExportWizard final : public wxDialog {
public:
    static constexpr int kBackId = 1530, kNextId = 1088, kFinishId = 1205;

    CDlgExportWizard(wxWindow* parent, CContactsManager& contacts, CGroupsManager& groups,
                     CExportWizardServices services = {});

    void SetContactSource(IQVRXContactCollection* contacts) { contacts_ = contacts; }
    void SetMessageSource(IQVRXMessageCollection* messages) { messages_ = messages; }
    void SetExportType(int type) { exportType_ = type; }
    int GetExportType() const { return exportType_; }

    // Shows the first page; then modal.
    void Begin();
    int Run();

    void Next();
    void Back();
    void Finish();

    int GetStep() const { return step_; }
    int GetCurrentPage() const { return CExportWizardFlow::PageOfStep(exportType_, step_); }
    wxWindow* GetPage(int page) const { return pages_[static_cast<std::size_t>(page)]; }
    CDlgExportSelectType* SelectTypePage() const;
    CDlgExportSelect* SelectPage() const;
    CDlgExportFields* FieldsPage() const;
    CDlgExportOutput* OutputPage() const;
    void EnableButtons(bool enable);

    CContactsManager& contacts;
    CGroupsManager& groups;
    IQVRXContactCollection* contacts_ = nullptr;
    IQVRXMessageCollection* messages_ = nullptr;
    CExportWizardServices services;

private:
    void ShowCurrentPage();
    bool CheckPage(int page);

    wxSimplebook* book_;
    wxButton* back_;
    wxButton* next_;
    wxButton* finish_;
    std::array<wxWindow*, EXPORT_PAGE_COUNT> pages_{};
    int step_ = 0;
    int exportType_ = EXPORT_TYPE_CONTACTS;
};

}  // namespace missivant
