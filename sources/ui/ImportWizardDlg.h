// CDlgIWizMainDlg: the import wizard. A frame of Back, Next, Cancel/Finish and the
// rule button around a book of nine pages, each made on first display and kept
// hidden while another shows. Which page a step shows, the buttons and where a file
// goes come from CImportWizardFlow; the import itself is CImportEngine. The wizard
// is the engine's host (the views reload after an import). UI thread only.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sources/ImportEngine.h"
#include "sources/ImportWizardFlow.h"
#include "storage/CountryList.h"

class wxButton;
class wxSimplebook;

namespace missivant {

class CContactsManager;
class CGroupEntry;
class CGroupsManager;
class CDlgMapFieldsByRow;
class CIWizPage;

// What the wizard needs of the program; every member may be empty (a default is used).
struct CImportWizardServices {
    // After an import rewrote the store: reload the contact and group views.
    std::function<void()> contactsReloaded;
    // The new-group dialog; true with `out` filled when a group was created.
    std::function<bool(wxWindow* parent, CGroupEntry& out)> newGroup;
    // A file to open (`save` false) or to save to; empty when the user cancelled.
    std::function<std::string(wxWindow* parent, const std::string& filter, bool save)> chooseFile;
    // Runs the mapping dialog; wxID_OK when it ended with OK.
    std::function<int(CDlgMapFieldsByRow& dialog)> runMapping;
    // Where the country list lives.
    ListFolders folders;
};

class CDlgIWizMainDlg final : public wxDialog, public IImportHost {
public:
    static constexpr int kBackId = 1530;
    static constexpr int kNextId = 1088;
    static constexpr int kCancelId = 1205;
    static constexpr int kRuleId = 1533;

    CDlgIWizMainDlg(wxWindow* parent, CContactsManager& contacts, CGroupsManager& groups,
                    CImportWizardServices services);
    ~CDlgIWizMainDlg() override;

    CImportEngine& Engine() { return engine_; }
    CIWizInfo& Settings() { return engine_.Settings(); }
    CGroupsManager& Groups() { return groups_; }
    const CImportWizardServices& Services() const { return services_; }

    // Prepares a run for a given file (its type chosen by content and extension):
    // false when the user declined the manual import.
    bool PrepareFile(const std::string& path);
    // Prepares a run of the given collection (import type 7).
    void PrepareCollection(IQVRXContactCollection* contacts);
    // Shows the first step of the run prepared (type 0 without preparation).
    void Begin();
    // Begin, then modal; the modal result.
    int Run();
    // A file given to the wizard: 0 when the user declined, else the modal result.
    int ImportFile(const std::string& path);

    int GetStep() const { return step_; }
    int GetCurrentPage();
    CIWizPage* GetPage(int page) const { return pages_[static_cast<std::size_t>(page)]; }
    bool IsRuleOpened() const { return ruleOpened_; }
    void EnableNext(bool enable);

    void Next();
    void Back();
    void FinishOrCancel();
    // The rule button: opens a rule on the intro page (or after one was opened),
    // saves the settings as one elsewhere.
    void OpenOrSaveRule();
    // Loads a rule; on failure the settings stay as they were and the user is told.
    bool LoadRule(const std::string& path);

    // IImportHost.
    void ContactsReloaded() override;

private:
    void ShowStep();
    CIWizPage* MakePage(int page);
    void ApplyButtons(int page);

    CImportEngine engine_;
    CGroupsManager& groups_;
    CImportWizardServices services_;
    wxSimplebook* book_ = nullptr;
    wxButton* back_ = nullptr;
    wxButton* next_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxButton* rule_ = nullptr;
    std::array<CIWizPage*, IMPORT_PAGE_COUNT> pages_{};
    int step_ = 0;
    bool ruleOpened_ = false;
    bool ruleLoadFailed_ = false;
    bool prepared_ = false;
};

// The files dropped on a contact view or the folder tree: one file goes to the
// wizard; none or several are refused. True when the wizard ended with OK.
bool ImportDroppedFile(wxWindow* parent, const std::vector<std::string>& paths, CContactsManager& contacts,
                       CGroupsManager& groups, const CImportWizardServices& services);

}  // namespace missivant
