// The settings dialog (dialog 1002, "General Settings"): a tree of page names
// beside a book of pages. A page is made the first time its name is chosen; OK
// checks the pages that were made and only then stores them (CConfigMainLogic),
// so Cancel leaves the settings as they were. A single-page mode shows one page
// without the tree. Modal, on the UI thread.
//
// The Outlook and external-database pages come from the contact sources through
// RegisterConfigPage (the application registers them at start-up); while none is
// registered the tree does not list them.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>

#include "account/ConfigDialog.h"
#include "account/ConfigPageLogic.h"

class wxButton;
class wxSimplebook;
class wxTreeCtrl;
class wxTreeEvent;
class wxCloseEvent;

namespace missivant {

class CConfigMainDlg;

// A page of the dialog: a panel over its page logic.
class CConfigPagePanel : public wxPanel, public CConfigBaseAbstract {
public:
    CConfigPagePanel(wxWindow* parent, int id);

protected:
    // Shows the refusal's text and focuses its control; false for a refusal.
    bool Accept(const ConfigRefusal& refusal);
};

// Makes a page inside `parent` for `dialog`.
using ConfigPageMaker = std::function<CConfigPagePanel*(wxWindow* parent, CConfigMainDlg& dialog)>;
// Installs the maker of a page that lives elsewhere (Outlook Contacts, External
// Databases); an empty maker removes it.
void RegisterConfigPage(ConfigPageId page, ConfigPageMaker maker);

class CConfigMainDlg : public wxDialog {
public:
    enum { IDD = 1002, IDC_TREE = 1084, IDC_FRAME = 1085 };

    explicit CConfigMainDlg(wxWindow* parent, IConfigHost* host = nullptr);
    ~CConfigMainDlg() override;

    // Single-page requests, set before the run.
    bool showLongMessagesOnly = false;
    bool showNetworkOnly = false;
    bool showExternalDatabasesOnly = false;
    bool showOutlookOnly = false;
    bool showSenderIdsOnly = false;
    bool showStartupOptionsOnly = false;

    // Lists the pages and shows the first (ShowModal does it; tests call it).
    void Prepare();
    int ShowModal() override;

    // OK, Cancel and the tree on or off; the close box is refused while off.
    void EnableButtons(bool enabled);
    // Chooses a page as a click on its name does; false when the tree lacks it.
    bool SelectPage(ConfigPageId page);
    CConfigPagePanel* GetPagePanel(ConfigPageId page) const;
    CConfigMainLogic& GetLogic() { return *logic_; }
    IConfigHost& Host() { return logic_->Host(); }
    wxTreeCtrl* GetTree() const { return tree_; }
    // OK and Cancel as their buttons run them (public for tests).
    bool ClickOk();
    void ClickCancel();
    // The result when the dialog ended while not modal (tests); 0 while it runs.
    int GetEndCode() const { return endCode_; }

private:
    CConfigPagePanel* MakePage(ConfigPageId page);
    void End(int code);
    void OnSelChanged(wxTreeEvent& event);
    void OnClose(wxCloseEvent& event);

    std::unique_ptr<CConfigMainLogic> logic_;
    wxTreeCtrl* tree_ = nullptr;
    wxSimplebook* book_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
    std::map<ConfigPageId, CConfigPagePanel*> panels_;
    bool prepared_ = false;
    int endCode_ = 0;
};

// Runs the dialog in one single-page mode (or the full dialog for none); the result.
int RunConfigDialog(wxWindow* parent, IConfigHost* host, const ConfigSinglePageFlags& flags);

// Plays a sound file, or the program's own sound for an empty path; a machine
// without audio plays nothing and shows nothing.
void PlayNotifySoundFile(const std::string& path);

}  // namespace missivant
