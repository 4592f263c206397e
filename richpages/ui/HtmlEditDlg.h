// CHtmlEditDlg (dialog 1016 "Quorvex Lumi-card Editor"): the modal, resizable
// rich-page editor. The caller sets the opening mode and the fields below, runs
// ShowModal and, after wxID_OK, reads mode, pagePath, the rich-message ID and
// readyToSend.
//
// Publishing runs the publish worker (CRichWorker) behind the marquee box; the
// window stays responsive, Cancel and the wait limit end the wait and drop the
// worker's late result (the page is then not published). The page file is written
// only after the service accepted the page, never over a template, and a page that
// fails to load in modes 2, 3 or 5 continues as a new page (mode 1, no ID, no path),
// so the published page is never overwritten by an empty one. UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gateway/HttpClient.h"
#include "gateway/RichMessageClient.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardWorkers.h"
#include "richpages/PageEditor.h"
#include "richpages/ui/LinkDialogs.h"

class wxButton;
class wxMenu;
class wxCheckBox;
class wxTextCtrl;
class wxToolBar;
class wxTopLevelWindow;

namespace missivant {

class CFrameTabletDlg;
class CLoadRMDlg;
class CLumicardStore;
class CSaveRMTemplateDlg;
class CRMAssistantDlg;
class CUICHtmlEditView;
class CUIProgressDlg;

// What the editor needs of the open profile.
struct RichEditorEnvironment {
    std::string richMessagesFolder;
    std::string commonDataFolder;
    RichMessageAccount account;
    CInternetSettings connection;
    // The next sequence ID of the page store (names one opening's prepared images).
    std::function<std::int32_t()> nextSequenceId;
    // The profile's page store (templates, page names of links); null: one over the
    // folders above.
    CLumicardStore* store = nullptr;
    // Chooses a published page for the link dialogs; null: a list of the store's pages.
    PublishedPageChooser choosePublishedPage;
};

// The new-page options (blank page, assistant, template, PDF). Null: a blank page.
class INewPageOptions {
public:
    virtual ~INewPageOptions() = default;
    // 0 when cancelled; else 1 blank, 2 assistant, 3 template (folder and file
    // set), 4 PDF (file set to the PDF's path).
    virtual int Run(wxWindow* parent, std::string& folder, std::string& file) = 0;
};

class CHtmlEditDlg : public wxDialog {
public:
    enum {
        IDD = 1016,
        IDC_PREVIEW = 1019,
        IDC_ACTION = 3007,
        IDC_SENTBY = 3027,
        IDC_READY = 3028,
        IDC_PUBLISH = wxID_OK,
        IDC_CANCEL = 274,
        IDC_TOOLBAR = 27017,
        IDC_PDF_TOOLBAR = 28052,
    };

    CHtmlEditDlg(wxWindow* parent, RichEditorEnvironment environment);
    ~CHtmlEditDlg() override;

    // Opens the editor (what ShowModal does first): false when it ended at once
    // (no web engine, or the new-page options were cancelled).
    bool Open();
    int ShowModal() override;
    // Whether the editor has ended (after Open without ShowModal, as tests run it).
    bool IsFinished() const { return finished_; }

    std::int32_t GetRichMessageID() const { return richMessageId_; }
    void SetRichMessageID(std::int32_t id) { richMessageId_ = id; }

    // The body of the page: the view's body, or the PDF page of a PDF page.
    std::string GetBodyHtml();
    void SetDocumentBody(const std::string& html);
    bool LoadPageIntoEditor();
    // Runs an editing or toolbar command as the toolbar does.
    void RunCommand(int commandId);

    void OnPublish();
    void OnInsertImage();
    void OnAttachPdf();
    void AttachPdf(const std::string& source);
    bool InsertImageFile(const std::string& source, CHtmlImageProperties properties);
    bool AddImageFile(const std::string& source, CHtmlImageProperties properties);
    void FitImagesToProperties();
    bool FindImageIndex(const std::string& address, std::size_t& index) const;
    void OnDoubleClickNotice(bool onPicture);
    void OnPreview();
    void OnClear();
    void OnCancelEdit();
    void OnStyle();
    // The phone preview of a file (folder empty: the rich-messages folder), or of
    // the document's body when `file` is empty.
    void ShowSampleInPreview(const std::string& folder, const std::string& file);
    // The phone preview of `body` with the page's style and footer; shown when `show`.
    void ShowBodyInPreview(const std::string& body, bool show);
    // Places the phone preview beside `owner` (this editor or its assistant), its top `dy`
    // below the owner's, inside the screen, the window manager's frames included; with
    // `moveOwner` the owner moves aside when neither side has room for it.
    void PlacePreviewBesideOwner(wxTopLevelWindow* owner, int dy, bool moveOwner);
    // Waits (pumping events) until the editing view's document and bridge are ready.
    bool WaitForDocument(int ms = 15000);
    const RichEditorEnvironment& GetEnvironment() const { return env_; }
    bool IsAssistantMode() const { return assistantMode_; }

    // Templates: the page list in template mode, then the chosen template loaded.
    void OnOpenTemplate();
    // Saves the page as a user template under a name the user gives.
    void OnSaveTemplate();
    // Loads template `name` from `folder` into the page and the view; false (and a
    // warning) when neither its archive nor its HTML gave a page to show.
    bool LoadTemplate(const std::string& folder, const std::string& name);
    // The template opened or saved last ("" when none); the page file is apart from it.
    const std::string& GetTemplatePath() const { return templatePath_; }
    // The page store the page lists work over: the profile's, or one over the
    // editor's folders when none was handed in.
    CLumicardStore& PageStore();

    // Action links (the "Lumi-card Action" button, its menu and the hyperlink command).
    enum { IDC_ACTION_MENU = 3006 };
    void OnLumicardAction();
    void OnQuickAction();
    void OnHyperlink();
    void OnInsertPageLink();
    // The selection's plain text and HTML (a caret inside a link selects the link);
    // false for a picture selected as an object or when no range can be made.
    bool GetSelection(std::string& text, std::string& html);
    // "None", "Text" or "Control"; empty when there is no document.
    std::string GetSelectionType();
    // Whether a range over the selection (or the caret) could be made; it is kept for the paste.
    bool GetSelectionRange();
    std::string GetReportingCode() const { return page.reportingCode; }
    // Pastes HTML over the kept range (insertHTML, so undo takes it back).
    bool PasteOverSelection(const std::string& html);
    LinkDialogServices LinkServices() const;
    // Chooses an item of the action button's menu: its item id (ItemIdOfCommand of the
    // command), wxID_NONE for none. Tests replace it.
    std::function<int(wxMenu&)> chooseQuickAction;

    CUICHtmlEditView* GetEditView() const { return editView_; }
    CFrameTabletDlg* GetPreviewWindow() const { return previewWindow_; }
    wxTextCtrl* GetSentByEdit() const { return sentByEdit_; }
    wxCheckBox* GetReadyToSendCheck() const { return readyToSendCheck_; }
    wxToolBar* GetToolbar() const { return toolbar_; }
    wxToolBar* GetPdfToolbar() const { return pdfToolbar_; }
    bool IsPublishing() const { return publishing_ != nullptr; }
    void SetNewPageOptions(INewPageOptions* options) { newPageOptions_ = options; }

    // In and out, as the caller sets and reads them.
    CLumicard page;
    int mode = 1;
    std::string pagePath;
    std::string initialHtml;
    bool readyToSend = false;
    bool hideReadyToSend = true;
    bool fromText = false;
    bool useInitialHtml = false;
    bool modified = false;
    bool pdfMode = false;
    std::int32_t openingSequenceId = 0;
    int previewSide = 2;
    bool previewReady = false;

    // How the editor talks to the user; tests replace them.
    std::function<std::string()> chooseImageFile;  // "" when cancelled
    std::function<std::string()> choosePdfFile;
    std::function<void(const PublishFailure&)> showTaskDialog;
    // Runs the page assistant (default: its ShowModal); tests drive it instead.
    std::function<int(CRMAssistantDlg&)> runAssistant;
    int publishWaitMs = kPublishWaitLimitMs;
    // How the template dialogs run (ShowModal unless a test scripts them).
    std::function<int(CLoadRMDlg&)> runLoadDialog;
    std::function<int(CSaveRMTemplateDlg&)> runSaveDialog;

private:
    struct Publishing;

    void BuildControls();
    void ShowToolbar(bool pdf);
    void StartUp();
    void Finish(int code);
    void OnToolCommand(wxCommandEvent& event);
    void OnPublishTick(wxTimerEvent& event);
    void OnMoved(wxMoveEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void PublishEnded(int result, std::int32_t richMessageID, std::int64_t size, bool timedOut);
    void PublishedBranch();
    void FollowWithPreview(bool moveEditor);
    bool CopyIntoRichMessages(const std::string& source, const std::string& name, std::string& copy);
    void ShowDefaultTaskDialog(const PublishFailure& failure);
    void RunAssistant();

    RichEditorEnvironment env_;
    CUICHtmlEditView* editView_ = nullptr;
    wxToolBar* toolbar_ = nullptr;
    wxToolBar* pdfToolbar_ = nullptr;
    wxTextCtrl* sentByEdit_ = nullptr;
    wxCheckBox* readyToSendCheck_ = nullptr;
    wxButton* actionButton_ = nullptr;
    CFrameTabletDlg* previewWindow_ = nullptr;
    INewPageOptions* newPageOptions_ = nullptr;
    std::int32_t richMessageId_ = 0;
    std::int32_t handedInId_ = 0;
    bool templateMode_ = false;
    std::string templatePath_;
    std::unique_ptr<CLumicardStore> ownStore_;
    bool assistantMode_ = false;
    std::string pdfPath_;
    bool finished_ = false;
    bool opened_ = false;

    CRichWorker worker_;
    std::unique_ptr<Publishing> publishing_;
    wxTimer publishTimer_;
};

}  // namespace missivant
