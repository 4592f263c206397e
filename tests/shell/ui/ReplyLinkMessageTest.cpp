// The Internet reply messages of the Contacts list, through the program's own wiring
// against the service simulator: the list's right-click menu offers both reply-link
// forms under their own labels, and a reply-link message reaches the service with
// its link, on the service's own address, and that link opens.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <map>
#include <string>

#include "compose/RichPageSeam.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "contacts/ui/ContactViews.h"
#include "gateway/HttpClient.h"
#include "kit/ui/XTListViewEx.h"
#include "res/Commands.h"
#include "richpages/RichPageSeamImpl.h"
#include "kit/ListIds.h"
#include "shell/ViewIds.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewManager.h"
#include "storage/ContactEntry.h"
#include "tools/service-sim/SimAccount.h"

namespace missivant::test {
namespace {

class ReplyLinkMessageTest : public MainWindowFixture {
protected:
    void SetUp() override {
        SetRichPageSeam(&seam_);  // the program's: the reply-link page of the service
        ASSERT_NO_FATAL_FAILURE(StartService());
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
    }
    void TearDown() override {
        CXTListViewEx::SetContextMenuPresenter(nullptr);
        // A compose window left open by a failed step goes before the session it uses.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CComposeWindowBase*>(window) != nullptr) window->Destroy();
        wxTheApp->ProcessIdle();
        MainWindowFixture::TearDown();
        SetRichPageSeam(nullptr);
    }
    static CComposeMsgPersDlg* ComposeWindow() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* compose = dynamic_cast<CComposeMsgPersDlg*>(window); compose && !compose->IsEnded())
                return compose;
        return nullptr;
    }
    std::string LastShown() const { return boxes.shown.empty() ? "" : boxes.shown.back().first; }

    CRichPageSeam seam_;
};

TEST_F(ReplyLinkMessageTest, TheContactsListOffersBothFormsAndTheLinkGoesOut) {
    CContactEntry ann;
    ann.SetDisplayName("Ann");
    ann.SetMobileNumber("447700900001");
    ann.SetInternational(true);
    ann.UpdateContactID();
    ASSERT_TRUE(session.GetContactStores().Stores().Contacts().AddContact(ann, true));

    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kContacts);
    views.LoadView(view_id::kContacts, {});
    auto* list = dynamic_cast<CViewContacts*>(views.GetListView(view_id::kContacts));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);

    // The right-click menu: each reply-link form under its own label, enabled.
    std::map<int, std::pair<std::string, bool>> items;
    CXTListViewEx::SetContextMenuPresenter([&](CXTListViewEx& view, wxMenu& menu) {
        menu.UpdateUI(&view);
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                items[item->GetId()] = {
                    item->GetItemLabelText().utf8_string(), item->IsEnabled()};
    });
    wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, list->GetId());
    click.SetEventObject(list);
    click.m_itemIndex = 0;
    list->GetEventHandler()->ProcessEvent(click);
    const int vt = listids::MenuIdOf(contact_cmd::kReplyLinkMessage);
    const int vt2 = listids::MenuIdOf(contact_cmd::kReplyLinkMessage2);
    ASSERT_EQ(items.count(vt), 1u);
    ASSERT_EQ(items.count(vt2), 1u);
    EXPECT_EQ(items[vt].first, "Internet Reply Message to Group...");
    EXPECT_EQ(items[vt2].first, "Internet Reply Message to single contact...");
    EXPECT_TRUE(items[vt].second);
    EXPECT_TRUE(items[vt2].second);

    // The form with the link after the text, to Ann, sent.
    frame->RunCommand(contact_cmd::kReplyLinkMessage2);
    CComposeMsgPersDlg* compose = ComposeWindow();
    ASSERT_NE(compose, nullptr) << LastShown();
    compose->GetBody()->SetValue("Please answer");
    compose->GetBody()->SetFocus();
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Yes};
    compose->OnSend();
    ASSERT_TRUE(compose->IsEnded()) << LastShown();
    wxTheApp->ProcessIdle();
    frame->RunCommand(res::ID_SEND_RECEIVE);
    ASSERT_TRUE(PumpUntil([&] { return !simulator->Account().Batches().empty() && Idle(); })) << LastShown();

    // Ann's text carries the link of the reply-link page on the service's own address.
    const auto batches = simulator->Account().Batches();
    ASSERT_EQ(batches[0].recipients.size(), 1u);
    const std::string text = batches[0].recipients[0].text;
    const std::string link = "http://127.0.0.1:" + std::to_string(simulator->HttpPort()) + "/";
    EXPECT_EQ(text.rfind("Please answer " + link, 0), 0u) << text;
    // It opens, as the recipient's phone would open it.
    CInternetSettings settings;
    settings.accessType = kAccessDirect;
    settings.host = "127.0.0.1:" + std::to_string(simulator->HttpPort());
    settings.timeoutMs = 30'000;
    CHttpResponse page;
    HttpGetBasicAuth(settings, {"", ""}, page);
    EXPECT_EQ(page.httpStatus, 200) << page.errorCode;
}

}  // namespace
}  // namespace missivant::test
