// CViewSentbox: the list of sent messages (Sent Items). Fills itself from the Sent
// Items file (newest on top), keeps each row's delivery status current as the
// status thread reports (rows found by record position), shows the selected
// message in the message pane, opens the recipient report (one window kept by the
// view, following the selection), asks for a delivery report now, and moves rows
// to Deleted Items (no question), forwards a message's text in a new compose
// window and re-submits a message's Internet-reply content.
//
// Made by the view manager with the Sent Items manager, the profile's data folder
// and a contact lookup; the message pane (and its printer), box views, status
// sink, on-line check and rich-message seam are set afterwards (each has a
// default). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "compose/RichPageSeam.h"
#include "shell/ui/MessageFolderView.h"

namespace missivant {

class CSentboxManager;
class CSentboxRow;
class CSentItemResultsDlg;
class IContactLookup;
class IMessagePanePrinter;

class CViewSentbox : public CMessageFolderView {
public:
    CViewSentbox(wxWindow* parent, CSentboxManager& sent, std::string dataFolder, IContactLookup& contacts,
                 wxWindowID id = wxID_ANY);
    ~CViewSentbox() override;

    // The message pane that shows the selected row, and its printer for the
    // recipient report (CViewMessage is both).
    void SetMessagePane(IMessagePane* pane, IMessagePanePrinter* printer = nullptr);
    void SetContactLookup(IContactLookup& contacts) { contacts_ = &contacts; }
    // Asked before a delivery report is requested (default: CheckOnline with prompting).
    void SetOnlineCheck(std::function<bool()> online) { online_ = std::move(online); }
    // Whether a sent row carried a Lumi-card (its rich-message batch record); the
    // default finds none.
    void SetLumicardCheck(std::function<bool(const CSentboxRow&)> check) { lumicard_ = std::move(check); }
    // The Lumi-card a sent row carried, with its name in the page store (empty when
    // the card is no longer known); not attached for none. Forward attaches it again.
    void SetLumicardOfRow(std::function<RichAttachment(const CSentboxRow&)> card) {
        lumicardOf_ = std::move(card);
    }
    // Opens the read report of a sent row (the pane's 34012); default: nothing.
    // Shows the sent Lumi-card in the phone preview as a recipient sees it (34014).
    void SetLumicardSampleOpener(std::function<void(wxWindow*, const CSentboxRow&)> opener) {
        sampleOpener_ = std::move(opener);
    }
    void SetLumicardReportOpener(std::function<void(wxWindow*, const CSentboxRow&)> opener) {
        reportOpener_ = std::move(opener);
    }
    // Opens the re-submission of a sent message's Internet-reply content (none: the
    // command stays disabled).
    void SetReplyLinkResubmitter(std::function<void(wxWindow*, const CSentboxRow&)> opener) {
        resubmitOpener_ = std::move(opener);
    }
    // Opens the compose window forwarding the first selected message's text, with the
    // Lumi-card it carried attached; a card no longer known is reported instead.
    void ForwardSelected();

    // Every live row of the file, newest on top (rows read under the file lock,
    // the list filled after).
    void LoadSentItems();

    // Entry points of IBoxViews / ITransferNotices (the view manager calls these;
    // RemoveRow is the base's).
    void InsertRow(const CSentboxRow& row);
    // ITransferNotices::OnSentStatus: the status thread stored a new code for `messageId`.
    void OnSentStatus(int summaryCode, std::int32_t messageId);
    // The message pane's Sent Items toolbar (34011 runs View Message Status).
    void OnPaneCommand(int command);

    // Commands.
    void DeleteSelected() override;
    void ViewMessageStatus();
    void GetDeliveryReport();
    void ShowLumicardReport();
    void ShowLumicardSample();
    int GetFirstSelectedIndex();
    bool IsLumicardAttached() const { return lumicardAttached_; }

    // The recipient report window, null when none is open.
    CSentItemResultsDlg* GetResultsDialog() const { return results_; }

protected:
    void OnRowSelected(int index) override;
    void OnSelectionChanged() override;

private:
    using RowOpener = std::function<void(wxWindow*, const CSentboxRow&)>;

    void OnRightClick(wxListEvent& event);
    // Re-submit is offered for a message whose reply-link options file exists.
    bool HasReplyLinkContent(const CSentboxRow& row) const;
    void OnUpdateResubmit(wxUpdateUIEvent& event);
    // Hands the first selected row, read again from the file, to `open` (nothing
    // without an opener or a readable row).
    void OpenFirstSelected(const RowOpener& open);

    CSentboxManager& sent_;
    std::string dataFolder_;
    IContactLookup* contacts_;
    IMessagePanePrinter* printer_ = nullptr;
    std::function<bool()> online_;
    std::function<bool(const CSentboxRow&)> lumicard_;
    std::function<RichAttachment(const CSentboxRow&)> lumicardOf_;
    std::function<void(wxWindow*, const CSentboxRow&)> reportOpener_;
    std::function<void(wxWindow*, const CSentboxRow&)> sampleOpener_;
    std::function<void(wxWindow*, const CSentboxRow&)> resubmitOpener_;
    CSentItemResultsDlg* results_ = nullptr;
    bool lumicardAttached_ = false;
};

}  // namespace missivant
