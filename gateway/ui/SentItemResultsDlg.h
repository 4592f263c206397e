// CSentItemResultsDlg: the modeless "Sent Message Recipient Report" window for one
// message of Sent Items: every recipient with the delivery status the service
// reported, a filter by outcome, the totals, the status of the whole message, and
// print / preview of the list through the message pane. The logic is
// CSentItemResults; this class wires it to the controls. The Sent Items view keeps
// one instance and reuses it for the next message (the contacts search opens its
// own); the window deletes itself on Close and tells its owner through the
// closed callback. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <string>

#include "gateway/SentItemResults.h"

class wxButton;
class wxChoice;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticBox;
class wxStaticText;

namespace missivant {

class CSentboxManager;
class IContactLookup;
class IMessagePanePrinter;

class CSentItemResultsDlg : public wxDialog {
public:
    enum {
        IDD = 1015,
        IDC_CLOSE = 1,
        IDC_ENVELOPE_GROUP = 1071,
        IDC_RESULT_LIST = 1077,
        IDC_FILTER = 1078,
        IDC_TOTALS = 1080,
        IDC_ENVELOPE_STATUS = 1081,
        IDC_STATUS_ICON = 1082,
        IDC_EXPLANATION = 1083,
        IDC_PRINT_GROUP = 1301,
        IDC_PRINT_ALL = 1302,
        IDC_STATUSES_GROUP = 1628,
        IDC_PRINT_SELECTED = 1739,
        IDC_PRINT = 1903,
        IDC_PREVIEW = 1904,
    };
    // Images of the resource library.
    enum { IDB_STATUS_IMAGES = 12016, IDI_ENVELOPE_STATUS = 10023, IDI_PRINT = 10030, IDI_PREVIEW = 10031 };
    static constexpr int kStatusImageWidth = 14;

    static constexpr const char* kCaption = "Sent Message Recipient Report";
    static constexpr const char* kNameColumn = "Contact Display Name";
    static constexpr const char* kNumberColumn = "Mobile Number";
    static constexpr const char* kStatusColumn = "Status";
    static constexpr int kNameWidth = 130;
    static constexpr int kNumberWidth = 90;
    static constexpr int kStatusWidth = 220;

    // Created hidden and centred over `parent`; the creator sets the message and
    // shows it (Open does both).
    explicit CSentItemResultsDlg(wxWindow* parent);

    // The creators' opening sequence: a new window for the sent message `messageId`
    // whose record lies at `position`, reloaded from Sent Items; shown with its
    // results when the reload succeeds. When it fails the window is destroyed and
    // null is given.
    static CSentItemResultsDlg* Open(wxWindow* parent, CSentboxManager& manager, std::int32_t messageId,
                                     std::int32_t position, IContactLookup& contacts);
    // Points the window at another message (reloaded from Sent Items) and loads its
    // results; false, changing nothing shown, when the reload fails.
    bool ShowMessage(CSentboxManager& manager, std::int32_t messageId, std::int32_t position);

    // Where the recipients' names come from: the open profile's contact stores,
    // handed over by the creator (null: no recipient shows a name).
    void SetContactLookup(IContactLookup* contacts);
    // The message pane that prints (null: print and preview do nothing).
    void SetMessagePane(IMessagePanePrinter* pane);
    // The profile's data folder (default: the settings' data folder).
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    // Called when the window closes, before it is destroyed (the owner drops its pointer).
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    CSentItemResults& GetResults() { return results_; }

    // Fills the list for the current filter, and sets the totals, the print options,
    // the envelope status and the group caption.
    void LoadResults();

    // Handlers (public for the window tests).
    void OnFilterChanged();
    void OnResultItemChanged(long item);
    void OnHeaderClick(int column);
    void OnPrint();
    void OnPreview();
    void OnClose();

private:
    void InitResultList();
    void FillList();
    void ApplyPrintScope();
    int SelectedRow() const;
    void OnListSelected(wxListEvent& event);
    void OnListColumnClick(wxListEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CSentItemResults results_;
    IContactLookup* contacts_;
    IMessagePanePrinter* pane_;
    std::string dataFolder_;
    std::function<void()> onClosed_;

    wxListCtrl* list_ = nullptr;
    wxChoice* filter_ = nullptr;
    wxStaticBox* envelopeGroup_ = nullptr;
    wxStaticText* envelopeStatus_ = nullptr;
    wxStaticBitmap* statusIcon_ = nullptr;
    wxStaticText* totals_ = nullptr;
    wxRadioButton* printAll_ = nullptr;
    wxRadioButton* printSelected_ = nullptr;
    wxButton* print_ = nullptr;
    wxButton* preview_ = nullptr;
    wxButton* close_ = nullptr;
    wxImageList* images_ = nullptr;
    bool closing_ = false;
    bool reselecting_ = false;  // the list selects a row again after sorting
};

}  // namespace missivant
