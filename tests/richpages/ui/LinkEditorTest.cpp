// Action links in the page editor on WebKit: a selected word becomes a choice link
// through the selector, the caret inside it edits that link, a clicked picture
// gets the advice, and each entry of the action button's menu inserts its link.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/UiServices.h"
#include "richpages/LinkEditing.h"
#include "richpages/Lumicard.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/HtmlEditView.h"
#include "richpages/ui/LinkDialogs.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "support/WxPump.h"

namespace missivant {
namespace {

using test::DialogDeleter;
using test::PumpUntil;

namespace fs = std::filesystem;

// Every anchor element of a body (written by the engine in lower case).
std::vector<std::string> Anchors(const std::string& html) {
    // Collects each anchor with its tags in document order. The blank in "<a " keeps tags such as
    // "<abbr>" out, and also an anchor with no attributes. The text "Say <a href=x>Hi</a> now"
    // gives one entry, "<a href=x>Hi</a>".
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = html.find("<a ", at)) != std::string::npos) {
        const std::size_t end = html.find("</a>", at);
        // An anchor that is never closed ends the scan; the ones found before it are still
        // returned.
        if (end == std::string::npos) break;
        out.push_back(html.substr(at, end + 4 - at));
        // 4 is the length of "</a>". Going on behind the closing tag moves the search forward each
        // turn, so the loop ends.
        at = end + 4;
    }
    return out;
}

// Gives each test a temporary folder holding one saved page, and message boxes that are recorded
// instead of shown.
class LinkEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook keeps a pointer to a member of this fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        SetMessageBoxes(&boxes_);
        rich_ = (dir_.path() / "RichMessages").string();
        fs::create_directories(rich_);
        CLumicard target;
        target.richMessageID = 5150;
        // The name and id must match what the chooser in OpenEditor returns; the page-link case
        // expects the same 5150 in its link.
        ASSERT_TRUE(target.SaveToFile(MakeLumicardPagePath(rich_, "Spring Offer")));
    }
    void TearDown() override {
        // The runners capture locals of the test body by reference, and those are gone once the
        // body returns, so no runner may stay installed.
        SetLinkDialogRunner(nullptr);
        SetMessageBoxes(nullptr);
    }

    using Editor = std::unique_ptr<CHtmlEditDlg, DialogDeleter>;
    // Hands back the editor once its document can be scripted. The checks are EXPECT because
    // gtest's ASSERT needs a function that returns void.
    Editor OpenEditor() {
        RichEditorEnvironment env;
        env.richMessagesFolder = rich_;
        env.commonDataFolder = (dir_.path() / "Common").string();
        // Takes the place of the page chooser: it ignores both windows, fills in the saved page
        // and reports a choice made.
        env.choosePublishedPage = [](wxWindow*, CFrameTabletDlg*, std::string& name, std::int64_t& id) {
            name = "Spring Offer";
            id = 5150;
            return true;
        };
        Editor dlg(new CHtmlEditDlg(nullptr, std::move(env)));
        dlg->mode = 1;
        EXPECT_TRUE(dlg->Open());
        dlg->Show();
        // A load count alone would not do, since the tests also need window.mvLinks. For a global
        // that is not there yet, typeof gives "undefined" rather than an error, so the question
        // can be asked again until the scripts are in.
        EXPECT_TRUE(PumpUntil([&] {
            return dlg->GetEditView()->GetLoadCount() >= 1 &&
                   dlg->GetEditView()->Run("typeof window.mvLinks") == "object";
        })) << "the document and its scripts load";
        return dlg;
    }

    // Selects the first occurrence of `word` in the body's text.
    static bool SelectWord(CUICHtmlEditView& view, const std::string& word) {
        // Walks the text nodes, so the word must lie inside a single node: in "Say Hello now" the
        // range runs from offset 4 to 9. The word goes into the script between double quotes as it
        // is, so it must hold no quote, backslash or line break.
        return view.Run(
                   "(function(w){var t=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
                   "for(var n=t.nextNode();n;n=t.nextNode()){var i=n.data.indexOf(w);if(i>=0){"
                   "var r=document.createRange();r.setStart(n,i);r.setEnd(n,i+w.length);"
                   "var s=getSelection();s.removeAllRanges();s.addRange(r);return true;}}return false;})(\"" +
                   word + "\")") == "true";
    }
    // Puts the caret inside the first link, or at the end of the body.
    static bool PlaceCaret(CUICHtmlEditView& view, bool inLink) {
        // In a link the caret goes to offset 1, behind the "H" of "Hello", which is inside the
        // anchor and not on its edge; the link must therefore begin with text. Otherwise the range
        // over the whole body is collapsed to its end. Without any link the script returns false.
        return view.Run(std::string("(function(){document.body.focus();var r=document.createRange();") +
                        (inLink ? "var a=document.querySelector('a');if(!a)return false;"
                                  "r.setStart(a.firstChild,1);r.collapse(true);"
                                : "r.selectNodeContents(document.body);r.collapse(false);") +
                        "var s=getSelection();s.removeAllRanges();s.addRange(r);return true;})()") == "true";
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    std::string rich_;
};

TEST_F(LinkEditorTest, SelectedWordBecomesAChoiceLinkAndIsEditedAgain) {
    auto dlg = OpenEditor();
    CUICHtmlEditView& view = *dlg->GetEditView();
    ASSERT_TRUE(view.SetBodyHtml("Say Hello now"));
    ASSERT_TRUE(SelectWord(view, "Hello"));
    EXPECT_EQ(dlg->GetSelectionType(), "Text");

    std::vector<std::string> seen;
    // Called for each dialog the editor wants to run, so one runner answers both the selector and
    // the link dialog and tells them apart by type.
    SetLinkDialogRunner([&](CLinkDialog& d) {
        if (auto* selector = dynamic_cast<CRMSelectorDlg*>(&d)) {
            seen.push_back("selector");
            EXPECT_EQ(selector->GetLinkType(), 0);
            EXPECT_EQ(selector->GetShownHelp(), "embedded:user_action_link.htm");
            EXPECT_EQ(selector->link.linkText, "Hello");
            // The value of a choice link is its text behind a colon: "Hello" gives ":Hello".
            EXPECT_EQ(selector->link.av, ":Hello");
        } else if (auto* info = dynamic_cast<CRMLinkInfoDlg*>(&d)) {
            seen.push_back("info");
            EXPECT_EQ(info->GetTitle(), "User Selection Link");
            EXPECT_EQ(info->GetLinkTextEdit()->GetValue(), "Hello");
            EXPECT_TRUE(info->GetAfterChoice()->IsShown());
            // This preselected entry is left alone here and ends up as "message;" in the link's rr
            // below; kAfterSelf later turns it into "self;".
            EXPECT_EQ(info->GetAfterChoice()->GetSelection(), kAfterMaster);
        }
        d.ClickOk();
        return d.GetReturnCode();
    });
    dlg->OnLumicardAction();
    // Checks the order as well as the set: the selector comes first, and its OK leads on to the
    // link dialog.
    EXPECT_EQ(seen, (std::vector<std::string>{"selector", "info"}));
    std::string body = dlg->GetBodyHtml();
    std::vector<std::string> anchors = Anchors(body);
    ASSERT_EQ(anchors.size(), 1u) << body;
    // The words around stay (the engine may write their blanks as &nbsp;).
    EXPECT_TRUE(body.rfind("Say", 0) == 0 && body.find("now") != std::string::npos) << body;
    EXPECT_NE(body.find(">Hello</a>"), std::string::npos) << body;
    CRMActionLink link;
    // Reading the anchor back into fields keeps the checks free of the order in which the engine
    // writes the attributes.
    link.ParseAnchor(anchors[0]);
    EXPECT_EQ(link.linkText, "Hello");
    EXPECT_EQ(link.av, ":Hello");
    EXPECT_EQ(link.af, "ual;");
    EXPECT_EQ(link.rt, "Continue");
    EXPECT_EQ(link.rr, "message;");
    EXPECT_EQ(link.rm, "");
    EXPECT_TRUE(dlg->modified);

    // The caret inside the link edits that link: "return to this page".
    ASSERT_TRUE(PlaceCaret(view, true));
    seen.clear();
    SetLinkDialogRunner([&](CLinkDialog& d) {
        auto* info = dynamic_cast<CRMLinkInfoDlg*>(&d);
        // An existing link goes straight to its own dialog; a selector here would be recorded as
        // "other" and fail the check below.
        seen.push_back(info != nullptr ? "info" : "other");
        if (info != nullptr) {
            EXPECT_EQ(info->GetLinkTextEdit()->GetValue(), "Hello");
            info->GetAfterChoice()->SetSelection(kAfterSelf);
            // Setting a wx choice from code sends no event, so the handler is called by hand, as a
            // user's pick would do.
            info->OnAfterChanged(kAfterSelf);
        }
        d.ClickOk();
        return d.GetReturnCode();
    });
    dlg->OnLumicardAction();
    EXPECT_EQ(seen, (std::vector<std::string>{"info"}));
    body = dlg->GetBodyHtml();
    anchors = Anchors(body);
    ASSERT_EQ(anchors.size(), 1u) << body;
    link.ParseAnchor(anchors[0]);
    EXPECT_EQ(link.linkText, "Hello");
    EXPECT_EQ(link.av, ":Hello");
    EXPECT_EQ(link.rr, "self;");

    // Cancel leaves the document as it was.
    ASSERT_TRUE(PlaceCaret(view, true));
    // Returns without ClickOk, so the dialog ends unconfirmed. The body must then equal, character
    // for character, the text read after the last edit.
    SetLinkDialogRunner([](CLinkDialog& d) { return d.GetReturnCode(); });
    dlg->OnLumicardAction();
    EXPECT_EQ(dlg->GetBodyHtml(), body);

    // A clicked picture is an object selection: the advice, no link.
    ASSERT_TRUE(view.SetBodyHtml("Pic <img src=\"none.png\" width=\"20\" height=\"20\"> end"));
    // The new body replaced the earlier link, so index 0 is its only picture and no anchor is left
    // over.
    ASSERT_EQ(view.Run("window.mvLinks.clickImage(0)"), "true");
    EXPECT_EQ(dlg->GetSelectionType(), "Control");
    const std::string before = dlg->GetBodyHtml();
    EXPECT_EQ(before.find("dashed"), std::string::npos) << "the outline is not part of the page";
    seen.clear();
    // Records whatever dialog is opened, so an empty list afterwards shows that the advice came
    // instead of a dialog.
    SetLinkDialogRunner([&](CLinkDialog& d) {
        seen.push_back("dialog");
        return d.GetReturnCode();
    });
    dlg->OnLumicardAction();
    EXPECT_TRUE(seen.empty());
    // Stops the test here if no box was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_EQ(boxes_.shown.back().first, kImageLinkAdviceText);
    EXPECT_EQ(dlg->GetBodyHtml(), before);

    // The same picture selected as text (dragged over) becomes a picture link.
    ASSERT_TRUE(view.SetBodyHtml("Pic <img src=\"none.png\" width=\"20\" height=\"20\"> end"));
    // A range around the image element, not a click on it, is what makes the selection count as
    // text.
    ASSERT_EQ(view.Run("(function(){var r=document.createRange();r.selectNode(document.images[0]);"
                       "var s=getSelection();s.removeAllRanges();s.addRange(r);return true;})()"),
              "true");
    EXPECT_EQ(dlg->GetSelectionType(), "Text");
    SetLinkDialogRunner([&](CLinkDialog& d) {
        auto* info = dynamic_cast<CRMLinkInfoDlg*>(&d);
        seen.push_back(info != nullptr ? "info" : "other");
        if (info != nullptr) {
            // A picture has no words to edit, so the field shows a fixed text and is disabled. The
            // link's value is then ":image", not ":[image]".
            EXPECT_EQ(info->GetLinkTextEdit()->GetValue(), "[image]");
            EXPECT_FALSE(info->GetLinkTextEdit()->IsEnabled());
        }
        d.ClickOk();
        return d.GetReturnCode();
    });
    dlg->OnLumicardAction();
    EXPECT_EQ(seen, (std::vector<std::string>{"info"}));
    body = dlg->GetBodyHtml();
    anchors = Anchors(body);
    ASSERT_EQ(anchors.size(), 1u) << body;
    link.ParseAnchor(anchors[0]);
    EXPECT_EQ(link.linkText, "[image]");
    EXPECT_EQ(link.av, ":image");
    EXPECT_EQ(link.af, "ual;");
    EXPECT_NE(link.imageTag.find("none.png"), std::string::npos) << anchors[0];
}

TEST_F(LinkEditorTest, EachMenuEntryInsertsItsLink) {
    auto dlg = OpenEditor();
    CUICHtmlEditView& view = *dlg->GetEditView();
    // Must be the same code that CannedAnswerLink is given below, or the expected links would
    // differ from the inserted ones.
    dlg->page.reportingCode = "Q1";
    int menuItems = 0;
    for (const CannedMenuItem& item : CannedAnswerMenu()) {
        if (item.id == 0) continue;
        ++menuItems;
        SCOPED_TRACE(item.label);
        // A fresh body for each entry keeps the link of the previous turn out of the anchor count.
        ASSERT_TRUE(view.SetBodyHtml("Answer: "));
        ASSERT_TRUE(PlaceCaret(view, false));
        // Stays 0 if the menu is never offered, so the later check for 10 also shows that the
        // chooser ran.
        int shownItems = 0;
        dlg->chooseQuickAction = [&](wxMenu& menu) {
            shownItems = static_cast<int>(menu.GetMenuItemCount());
            EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), ItemIdOfCommand(canned::kTitle));
            // Returns the id of the item with this label, as if the user had clicked it.
            return menu.FindItem(wxString::FromUTF8(item.label));
        };
        // Needed by the page-link entry; any other dialog fails the check. The early return avoids
        // using a null pointer, as ASSERT cannot leave a lambda that returns a value.
        SetLinkDialogRunner([](CLinkDialog& d) {
            auto* linker = dynamic_cast<CRMPageLinkerDlg*>(&d);
            EXPECT_NE(linker, nullptr);
            if (linker == nullptr) return d.GetReturnCode();
            linker->OnBrowse();  // an empty link text takes the page's name, the dialog stays
            EXPECT_EQ(linker->GetPageEdit()->GetValue(), "Spring Offer");
            EXPECT_EQ(linker->GetLinkTextEdit()->GetValue(), "Spring Offer");
            d.ClickOk();
            return d.GetReturnCode();
        });
        dlg->OnQuickAction();
        EXPECT_EQ(shownItems, 10);
        const std::vector<std::string> anchors = Anchors(dlg->GetBodyHtml());
        CRMActionLink expected;
        if (item.id == canned::kPageLink) {
            ASSERT_EQ(anchors.size(), 1u);
            CRMActionLink got;
            got.ParseAnchor(anchors[0]);
            EXPECT_EQ(got.linkText, "Spring Offer");
            EXPECT_EQ(got.av, "5150");
            EXPECT_EQ(got.af, "pagelink;");
        } else if (CannedAnswerLink(item.id, "Q1", expected)) {
            ASSERT_EQ(anchors.size(), 1u);
            CRMActionLink got;
            got.ParseAnchor(anchors[0]);
            EXPECT_EQ(got.linkText, expected.linkText);
            EXPECT_EQ(got.av, expected.av);
            EXPECT_EQ(got.af, expected.af);
            EXPECT_EQ(got.rm, expected.rm);
            EXPECT_EQ(got.rt, expected.rt);
            EXPECT_EQ(got.rr, expected.rr);
            EXPECT_EQ(got.cp, expected.cp);
        } else {
            EXPECT_TRUE(anchors.empty()) << "the title and Cancel insert nothing";
        }
    }
    // Keeps the test from passing on an empty or shortened menu, where the loop would check too
    // little.
    EXPECT_EQ(menuItems, 7);
}

}  // namespace
}  // namespace missivant
