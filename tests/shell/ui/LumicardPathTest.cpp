// The whole way of a Lumi-card, through the program's own wiring against the
// service simulator: a card made from a shipped sample picture is published, the
// Lumi-cards list attaches it to a new message, the compose window previews it
// from the service, the message goes to two contacts in the default layout (each
// with a link of its own, which opens as it stands), a reader opens the page and answers
// in UTF-8 as a browser does, Send/Receive brings the answer into the Inbox as typed, and
// the read report opened from Sent Items shows the read.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/app.h>
#include <wx/toolbar.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "compose/RichAttachment.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/ComposeExtMsgPreviewDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "kit/ui/FrameTabletDlg.h"
#include "contacts/ContactStores.h"
#include "gateway/HttpClient.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferEnvironment.h"
#include "kit/ListIds.h"
#include "kit/SentItemsActions.h"
#include "kit/ui/FrameTabletDlg.h"
#include "res/Commands.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardWorkers.h"
#include "richpages/PageEditor.h"
#include "richpages/RichPageSeamImpl.h"
#include "richpages/ui/LoadRMDlg.h"
#include "richpages/ui/RMSummaryReportDlg.h"
#include "shell/ViewIds.h"
#include "shell/ui/FolderViews.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichMessages.h"
#include "shell/ui/ViewTemplates.h"
#include "sources/ui/ExportWizardDlg.h"
#include "storage/InboxFile.h"
#include "storage/TemplateEntry.h"
#include "storage/TemplateManager.h"
#include "support/TestSupport.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

constexpr char kSendBatchPath[] = "/eapi/submission/send_batch/1/1.0";

class LumicardPathTest : public MainWindowFixture {
protected:
    void SetUp() override {
        SetRichPageSeam(&seam_);
        ASSERT_NO_FATAL_FAILURE(StartService());
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
    }
    void TearDown() override {
        // A compose window left open by a failed step goes before the session it uses.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CComposeExtMsgDlg*>(window) != nullptr) window->Destroy();
        wxTheApp->ProcessIdle();
        MainWindowFixture::TearDown();
        SetRichPageSeam(nullptr);
    }

    std::uint32_t AddContact(const std::string& name, const std::string& number) {
        CContactEntry entry;
        entry.SetDisplayName(name);
        entry.SetMobileNumber(number);
        entry.SetInternational(true);
        entry.UpdateContactID();
        return session.GetContactStores().Stores().Contacts().AddContact(entry, true) ? entry.GetContactID() : 0;
    }

    // A card whose picture is the larger shipped sample picture, published as the editor
    // publishes it and kept in the profile's Lumi-card store.
    std::int32_t PublishSampleCard(const std::string& name) {
        const std::string folder = GetServiceContext().GetRichMessagesFolder();
        const fs::path sample = SourceDir() / "res" / "data" / "samples" / "generic.qvrx.main.jpg";
        const std::string picture = folder + "/Sample Main.jpg";
        fs::copy_file(sample, picture, fs::copy_options::overwrite_existing);
        PublishBlock block;
        block.account = {"demo", simulator->Options().password, GetServiceContext().GetSiteNumber()};
        block.connection = GetTransferEnvironment().ConnectionSettings();
        block.publishSource = "<p>Spring offer <img src=\"Sample%20Main.jpg\"></p>";
        block.sentByText = "Demo Shop";
        CHtmlImageProperties image;
        image.imagePath = picture;
        image.outputType = "gif";  // sent as it stands
        block.images = {image};
        block.openingSequenceId = 1;
        block.richMessagesFolder = folder;
        block.sampleFolder = folder;
        if (PublishLumicard(block) != kPublished) return 0;
        CLumicard page;
        page.richMessageID = block.richMessageID;
        page.pageHtml = block.publishSource;
        page.sentByText = block.sentByText;
        page.images = block.images;
        if (!page.SaveToFile(MakeLumicardPagePath(folder, name))) return 0;
        CLumicardStore* store = frameSession->GetLumicardStore();
        if (store == nullptr || !store->SetName(static_cast<std::uint32_t>(block.richMessageID), name, 0))
            return 0;
        return block.richMessageID;
    }

    bool Enabled(int command) {
        wxUpdateUIEvent update(command);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }

    static CComposeExtMsgDlg* ComposeWindow() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* compose = dynamic_cast<CComposeExtMsgDlg*>(window); compose && !compose->IsEnded())
                return compose;
        return nullptr;
    }

    // The link codes of a text: what follows the service address in each link.
    std::vector<std::string> LinkCodes(const std::string& text) const {
        const std::string host = "127.0.0.1:" + std::to_string(simulator->HttpPort()) + "/";
        std::vector<std::string> codes;
        for (std::size_t at = text.find(host); at != std::string::npos; at = text.find(host, at)) {
            at += host.size();
            std::size_t end = at;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                         text[end] == '-' || text[end] == '_' || text[end] == '~'))
                ++end;
            if (end > at) codes.push_back(text.substr(at, end - at));
        }
        return codes;
    }

    // The whole links of a text to the simulator: scheme, host and port, and code.
    std::vector<std::string> Links(const std::string& text) const {
        const std::string host = "://127.0.0.1:" + std::to_string(simulator->HttpPort()) + "/";
        std::vector<std::string> links;
        const std::vector<std::string> codes = LinkCodes(text);
        std::size_t at = 0;
        for (const std::string& code : codes) {
            at = text.find(host + code, at);
            std::size_t begin = at;
            while (begin > 0 && std::isalpha(static_cast<unsigned char>(text[begin - 1]))) --begin;
            links.push_back(text.substr(begin, at + host.size() + code.size() - begin));
            at += host.size();
        }
        return links;
    }

    // A link opened with the program's HTTP client, as it stands in the text.
    static CHttpResponse Open(const std::string& link) {
        CHttpResponse response;
        const std::size_t scheme = link.find("://");
        const std::size_t slash = link.find('/', scheme + 3);
        if (scheme == std::string::npos || slash == std::string::npos) return response;
        CInternetSettings settings;
        settings.accessType = kAccessDirect;
        settings.secure = link.compare(0, scheme, "https") == 0;
        settings.host = link.substr(scheme + 3, slash - scheme - 3);
        settings.timeoutMs = 30'000;
        HttpGetBasicAuth(settings, {"", link.substr(slash + 1)}, response);
        return response;
    }

    CRichPageSeam seam_;
};

TEST_F(LumicardPathTest, PublishedCardGoesOutAndItsAnswerAndReadComeBack) {
    CViewManager& views = frameSession->GetViewManager();
    const std::uint32_t anna = AddContact("Anna", "447700900001");
    ASSERT_NE(anna, 0u);
    ASSERT_NE(AddContact("Ben", "447700900002"), 0u);

    // Published with its picture.
    const std::int32_t id = PublishSampleCard("Spring Offer");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(simulator->RichMessages().Html(id).has_value());
    const auto stored = simulator->RichMessages().Image(id, "1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_GT(stored->size(), 8u * 1024);

    // New Lumi-card is offered with the profile open, before the list was ever shown.
    EXPECT_TRUE(Enabled(res::ID_NEW_LUMICARD));
    // The list shows it; with it selected Attach and Send and Delete are offered.
    views.SwitchAppView(view_id::kRichMessages);
    views.LoadView(view_id::kRichMessages, {});
    auto* list = dynamic_cast<CViewRichMessages*>(views.GetListView(view_id::kRichMessages));
    ASSERT_NE(list, nullptr);
    const long row = list->FindRow(static_cast<std::uint32_t>(id));
    ASSERT_GE(row, 0);
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EXPECT_TRUE(Enabled(res::ID_ATTACH_AND_SEND));
    EXPECT_TRUE(Enabled(res::ID_DELETE));

    // Attach and Send: a new message with the card attached; its preview loads from the service.
    frame->RunCommand(res::ID_ATTACH_AND_SEND);
    CComposeExtMsgDlg* compose = ComposeWindow();
    ASSERT_NE(compose, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    EXPECT_TRUE(compose->GetAttachCheck()->GetValue());
    EXPECT_EQ(compose->GetRichLogic().Attachment().richMessageId, id);
    const std::string previewLink = compose->GetPreviewLink();
    ASSERT_EQ(LinkCodes(previewLink).size(), 1u) << previewLink;
    httplib::Client reader("127.0.0.1", simulator->HttpPort());
    const auto previewPage = reader.Get(previewLink.substr(previewLink.find('/', 8)).c_str());
    ASSERT_TRUE(previewPage);
    EXPECT_EQ(previewPage->status, 200);
    EXPECT_NE(previewPage->body.find("Spring offer"), std::string::npos);
    EXPECT_NE(previewPage->body.find("data:image/jpeg;base64,"), std::string::npos);
    EXPECT_EQ(previewPage->body.find("_default_footer_"), std::string::npos) << "the service's footer in its place";

    // Sent to two contacts in the default layout, the link after the text.
    const wxString withLink = compose->GetBody()->GetValue();
    EXPECT_NE(withLink.Find("/link}"), wxNOT_FOUND) << withLink.utf8_string();
    compose->GetBody()->SetValue("Spring offer for you" + withLink);
    compose->GetToLine()->SetValue("Anna; Ben");
    compose->GetBody()->SetFocus();
    compose->OnPreview();
    CComposeExtMsgPreviewDlg* rows = compose->GetRowPreview();
    ASSERT_NE(rows, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    ASSERT_EQ(rows->GetRowCount(), 2u);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Yes};
    compose->SendPreviewedMessage();
    ASSERT_TRUE(compose->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxTheApp->ProcessIdle();

    frame->RunCommand(res::ID_SEND_RECEIVE);
    ASSERT_TRUE(PumpUntil([&] { return !simulator->Account().Batches().empty() && Idle(); }));
    const auto batches = simulator->Account().Batches();
    ASSERT_EQ(batches.size(), 1u) << simulator->RequestsTo(kSendBatchPath).back().body;
    ASSERT_EQ(batches[0].recipients.size(), 2u);
    std::set<std::string> codes;
    std::string annaCode;
    std::vector<std::string> otherLinks;
    std::string annaLink;
    for (const auto& recipient : batches[0].recipients) {
        const auto found = LinkCodes(recipient.text);
        ASSERT_EQ(found.size(), 1u) << recipient.text;
        EXPECT_NE(recipient.text.find("\n"), std::string::npos) << "the link on a line of its own";
        codes.insert(found[0]);
        if (recipient.number == "447700900001") annaCode = found[0];
        // The link is on the service's own address and scheme (each is opened below).
        const auto links = Links(recipient.text);
        ASSERT_EQ(links.size(), 1u) << recipient.text;
        EXPECT_EQ(links[0].rfind("http://127.0.0.1:", 0), 0u) << links[0];
        if (recipient.number == "447700900001")
            annaLink = links[0];
        else
            otherLinks.push_back(links[0]);
    }
    EXPECT_EQ(codes.size(), 2u) << "each recipient's link is different";
    ASSERT_FALSE(annaCode.empty());
    // The sent batch is registered with the rich-message service.
    ASSERT_TRUE(PumpUntil([&] { return !simulator->RichMessages().Batches().empty(); }));
    EXPECT_EQ(simulator->RichMessages().Batches()[0].richMessageID, id);

    // Anna opens her link as it stands in her text, and answers.
    const CHttpResponse page = Open(annaLink);
    EXPECT_EQ(page.httpStatus, 200) << annaLink << " error " << page.errorCode;
    EXPECT_NE(page.body.find("Spring offer"), std::string::npos) << annaLink;
    // The page is UTF-8, so a browser posts the typed answer's UTF-8 bytes.
    const auto answered = reader.Post(("/" + annaCode).c_str(), "answer=Yes%2C+please%3A+Zo%C3%AB+%E2%80%94+ok",
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);

    // Send/Receive brings the answer into the Inbox.
    frame->RunCommand(res::ID_SEND_RECEIVE);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && session.GetInbox().GetUnreadCount() >= 1; }));
    views.SwitchAppView(view_id::kInbox);
    views.LoadView(view_id::kInbox, {});
    auto* inbox = dynamic_cast<CInboxListView*>(views.GetInboxView());
    ASSERT_NE(inbox, nullptr);
    bool answerShown = false;
    for (long i = 0; i < inbox->GetItemCount(); ++i)
        for (int column = 0; column < inbox->GetColumnCount(); ++column)
            answerShown = answerShown || inbox->GetItemText(i, column).utf8_string().find(
                                             "Yes, please: Zo\xC3\xAB \xE2\x80\x94 ok") != std::string::npos;
    EXPECT_TRUE(answerShown);

    // The read report, opened from Sent Items' message pane, shows Anna's read.
    views.SwitchAppView(view_id::kSentItems);
    views.LoadView(view_id::kSentItems, {});
    auto* sent = dynamic_cast<CSentboxListView*>(views.GetSentboxView());
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->GetItemCount(), 1);
    sent->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    ASSERT_TRUE(PumpUntil([&] { return views.GetMessageView() != nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return sent->IsLumicardAttached(); }));
    auto* pane = dynamic_cast<CViewMessage*>(views.GetMessageView());
    ASSERT_NE(pane, nullptr);
    // The message pane shows the card's link where the text held its placeholder.
    const std::string paneText = pane->GetShownMessageText();
    EXPECT_EQ(paneText.find("/link}"), std::string::npos) << paneText;
    EXPECT_NE(paneText.find(LumicardPreviewLink(id, true)), std::string::npos) << paneText;
    EXPECT_EQ(paneText.find("Spring offer for you"), 0u) << paneText;
    // The recipient report prints through the pane: the row shown again for it keeps the
    // lines it handed over.
    CSentboxRow sentStored;
    {
        auto lock = session.GetSentbox().LockFile();
        ASSERT_TRUE(session.GetSentbox().GetFile().ReadFirstRow(sentStored));
    }
    CMessagePaneSlot slot(views);
    slot.ClearRecipientLines();
    slot.AddRecipientLine("Anna (447700900001) : Delivered");
    ASSERT_NE(slot.GetShownMessageText(), sentStored.messageText);
    slot.ShowSentRow(sentStored);
    EXPECT_EQ(slot.GetRecipientLineCount(), 1);
    std::vector<ReadReportRow> shown;
    // Its readers go to the program's export wizard, over the report, as the given contacts.
    int exportType = -1;
    int exportedCount = -1;
    wxWindow* exportParent = nullptr;
    std::function<void()> exportWizard = [&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* wizard = dynamic_cast<CDlgExportWizard*>(window);
            if (wizard && wizard->IsModal()) {
                exportType = wizard->GetExportType();
                exportedCount = wizard->contacts_ != nullptr ? wizard->contacts_->GetContactCount() : -1;
                exportParent = wizard->GetParent();
                wizard->EndModal(wxID_CANCEL);
                return;
            }
        }
        wxTheApp->CallAfter(exportWizard);
    };
    CRMSummaryReportDlg* shownReport = nullptr;
    std::function<void()> read = [&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* report = dynamic_cast<CRMSummaryReportDlg*>(window);
            if (report && report->IsModal() && !report->IsRetrieving() && report->GetRetrievalCount() > 0) {
                shown = report->GetRows();
                shownReport = report;
                if (report->SelectRows(ReportSelection::Read) == 1) {
                    wxTheApp->CallAfter(exportWizard);
                    report->OnExportSelected();
                }
                report->EndModal(wxID_CANCEL);
                return;
            }
        }
        wxTheApp->CallAfter(read);  // not shown, or still fetching
    };
    wxTheApp->CallAfter(read);
    wxCommandEvent click(wxEVT_TOOL, CViewMessage::kCmdRichPageReport);
    click.SetEventObject(pane);
    pane->ProcessWindowEvent(click);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(exportType, EXPORT_TYPE_CONTACTS);
    EXPECT_EQ(exportedCount, 1);
    EXPECT_EQ(exportParent, shownReport);
    for (const ReadReportRow& r : shown) {
        if (r.contactId == anna)
            EXPECT_FALSE(r.timeText.empty()) << "Anna read the page";
        else
            EXPECT_TRUE(r.timeText.empty()) << r.mobileNumber;
    }

    // Forward attaches the card again; its link placeholder stays in the text.
    sent->ForwardSelected();
    CComposeExtMsgDlg* forward = ComposeWindow();
    ASSERT_NE(forward, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    EXPECT_EQ(forward->GetTitle(), "Forward message...");
    EXPECT_TRUE(forward->GetAttachCheck()->GetValue());
    EXPECT_EQ(forward->GetRichLogic().Attachment().richMessageId, id);
    EXPECT_EQ(forward->GetRichLogic().Attachment().name, "Spring Offer");
    EXPECT_NE(forward->GetBody()->GetValue().Find("/link}"), wxNOT_FOUND);
    EXPECT_TRUE(forward->GetToLine()->GetValue().empty());
    forward->Destroy();
    wxTheApp->ProcessIdle();
    // A card no longer in the store: the user is told, and nothing opens.
    ASSERT_TRUE(frameSession->GetLumicardStore()->Delete(static_cast<std::uint32_t>(id), "Spring Offer"));
    boxes.shown.clear();
    sent->ForwardSelected();
    EXPECT_EQ(ComposeWindow(), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kForwardedLumicardGoneText);

    // Every other recipient's link opens too.
    ASSERT_FALSE(otherLinks.empty());
    for (const std::string& link : otherLinks) {
        const CHttpResponse opened = Open(link);
        EXPECT_EQ(opened.httpStatus, 200) << link << " error " << opened.errorCode;
        EXPECT_NE(opened.body.find("Spring offer"), std::string::npos) << link;
    }
}

// A template that carries a card opens its message with the card attached; once the
// card was deleted, or its page file is gone, the user is told and nothing opens.
TEST_F(LumicardPathTest, ATemplatesCardComesWithItsMessageAndAMissingCardIsTold) {
    CViewManager& views = frameSession->GetViewManager();
    const std::int32_t id = PublishSampleCard("Spring Offer");
    ASSERT_GT(id, 0);
    CTemplateEntry templ;
    templ.SetName("Offer");
    templ.SetText("Spring offer for you");
    templ.SetRichPageID(id);
    templ.SetRichPageName("Spring Offer");
    ASSERT_TRUE(session.GetTemplates().AddTemplate(templ));
    views.SwitchAppView(view_id::kTemplates);
    views.LoadView(view_id::kTemplates, {});
    auto* list = dynamic_cast<CViewTemplates*>(views.GetListView(view_id::kTemplates));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    list->SelectOnly(0);
    const auto newFromTemplate = [&] {
        wxCommandEvent command(wxEVT_MENU, listids::kCmdNewMessageFromTemplate);
        command.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(command);
        wxTheApp->ProcessIdle();
    };

    newFromTemplate();
    CComposeExtMsgDlg* compose = ComposeWindow();
    ASSERT_NE(compose, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    EXPECT_TRUE(compose->GetAttachCheck()->GetValue());
    EXPECT_EQ(compose->GetRichLogic().Attachment().richMessageId, id);
    EXPECT_NE(compose->GetBody()->GetValue().Find("Spring offer for you"), wxNOT_FOUND);
    EXPECT_NE(compose->GetBody()->GetValue().Find("/link}"), wxNOT_FOUND) << compose->GetBody()->GetValue();
    EXPECT_TRUE(compose->RequestClose());  // untouched: no question
    wxTheApp->ProcessIdle();

    // The page file gone while the store still names the card: unavailable.
    const std::string page =
        MakeLumicardPagePath(GetServiceContext().GetRichMessagesFolder(), "Spring Offer");
    const std::string kept = page + ".kept";
    ASSERT_TRUE(fs::copy_file(page, kept));
    ASSERT_TRUE(fs::remove(page));
    boxes.shown.clear();
    newFromTemplate();
    EXPECT_EQ(ComposeWindow(), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Lumi-card unavailable\n\nThis template makes reference to a Lumi-card that is not available on this "
        "computer. You will not be able to create a new message based on this template.");
    fs::rename(kept, page);

    // The card deleted: deleted.
    CLumicardStore* store = frameSession->GetLumicardStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Delete(static_cast<std::uint32_t>(id), "Spring Offer"));
    boxes.shown.clear();
    newFromTemplate();
    EXPECT_EQ(ComposeWindow(), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Lumi-card deleted\n\nThis template makes reference to a Lumi-card that has been deleted from this "
        "computer.\n\nYou will not be able to create a new message based on this template.");
}

// "Select an existing Lumi-card..." of a compose window lends its chooser a phone
// preview; a PDF card shows its pages there, drawn as pictures.
TEST_F(LumicardPathTest, TheComposeWindowsChooserPreviewsAPdfCardsPages) {
    const std::string folder = GetServiceContext().GetRichMessagesFolder();
    const std::string pdf = folder + "/{5B0D}.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 420, 595);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < 2; ++i) {
        cairo_rectangle(cr, 40, 40, 340, 200);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    CLumicard card;
    card.richMessageID = 77;
    card.pageHtml = BuildPdfPageHtml(pdf);
    CHtmlImageProperties document;
    document.imagePath = pdf;
    document.outputType = "pdf";
    card.images = {document};
    ASSERT_TRUE(card.SaveToFile(MakeLumicardPagePath(folder, "Menu")));
    CLumicardStore* store = frameSession->GetLumicardStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetName(77, "Menu", 0));

    frame->RunCommand(res::ID_NEW_MESSAGE);
    CComposeExtMsgDlg* compose = ComposeWindow();
    ASSERT_NE(compose, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    bool seen = false;
    std::function<void()> inspect = [&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* chooser = dynamic_cast<CLoadRMDlg*>(window); chooser && chooser->IsModal()) {
                seen = true;
                EXPECT_NE(chooser->previewWindow, nullptr);
                if (chooser->previewWindow != nullptr && chooser->GetList()->GetItemCount() == 1) {
                    chooser->PreviewRow(0);
                    EXPECT_TRUE(chooser->previewWindow->IsShown());
                    std::string shown;
                    EXPECT_TRUE(LoadTextFile(folder + "/preview." + std::string(kLumicardPreviewExt), shown));
                    const std::string pages = "/pdf-pages/%7B5B0D%7D.page";
                    EXPECT_NE(shown.find(pages + "1.png"), std::string::npos) << shown;
                    EXPECT_NE(shown.find(pages + "2.png"), std::string::npos);
                    EXPECT_EQ(shown.find("<iframe"), std::string::npos);
                }
                chooser->EndModal(wxID_CANCEL);
                return;
            }
        wxTheApp->CallAfter(inspect);  // not shown yet
    };
    wxTheApp->CallAfter(inspect);
    compose->RunComposerCommand(CComposeExtMsgDlg::ID_RM_SELECT);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(compose->GetAttachCheck()->GetValue());
}

// "Select an existing Lumi-card..." in a new message lists the published cards; its
// "Show Preview" shows the selected card in a phone preview, gone with the list.
TEST_F(LumicardPathTest, TheComposeWindowsCardListPreviewsTheSelectedCard) {
    CViewManager& views = frameSession->GetViewManager();
    const std::int32_t id = PublishSampleCard("Spring Offer");
    ASSERT_GT(id, 0);
    views.SwitchAppView(view_id::kRichMessages);
    views.LoadView(view_id::kRichMessages, {});
    auto* cards = dynamic_cast<CViewRichMessages*>(views.GetListView(view_id::kRichMessages));
    ASSERT_NE(cards, nullptr);
    const long card = cards->FindRow(static_cast<std::uint32_t>(id));
    ASSERT_GE(card, 0);
    cards->SetItemState(card, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    frame->RunCommand(res::ID_ATTACH_AND_SEND);
    CComposeExtMsgDlg* compose = ComposeWindow();
    ASSERT_NE(compose, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);

    const auto shownPreview = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<CFrameTabletDlg*>(window); preview && preview->IsShown())
                return preview;
        return static_cast<CFrameTabletDlg*>(nullptr);
    };
    bool listed = false, previewed = false, previewedCard = false;
    compose->CallAfter([&] {
        CLoadRMDlg* list = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<CLoadRMDlg*>(window); open && open->IsModal()) list = open;
        listed = list != nullptr && list->GetTitle() == "Select Quorvex Lumi-card";
        if (list == nullptr) return;
        const long row = list->GetList()->FindItem(-1, "Spring Offer");
        if (row >= 0) {
            list->GetList()->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            list->GetShowPreviewCheck()->SetValue(true);
            list->OnShowPreview();
            CFrameTabletDlg* preview = shownPreview();
            previewed = preview != nullptr;
            previewedCard = previewed && list->previewedName == "Spring Offer";
        }
        list->EndModal(wxID_CANCEL);
    });
    compose->RunComposerCommand(CComposeExtMsgDlg::ID_RM_SELECT);
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(listed);
    EXPECT_TRUE(previewed) << "Show Preview shows a phone preview";
    EXPECT_TRUE(previewedCard);
    EXPECT_EQ(shownPreview(), nullptr) << "the preview goes with the list";
}

}  // namespace
}  // namespace missivant::test
