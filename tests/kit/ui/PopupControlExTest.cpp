/*
 * Drives one popup through its life: it is created without a parent, shown with new text, clicked
 * twice and destroyed. Pending events run before size and position are read, and the clicks are
 * direct calls to the item handler, so no mouse is needed.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/hyperlink.h>

#include "kit/ui/PopupControlEx.h"

namespace missivant {
namespace {

TEST(PopupControlEx, ShowsTextAtTheBottomRightAndItsLinkCallsBack) {
    auto* popup =
        new CXTPPopupControlEx(nullptr, "Title", "Text", "Click here to open.", wxNullBitmap, wxNullBitmap);
    std::vector<int> clicks;
    popup->SetOnItemClick([&](int id) { clicks.push_back(id); });
    popup->ShowWithText("New text");
    wxTheApp->Yield(true);
    EXPECT_EQ(popup->GetSize(), wxSize(CXTPPopupControlEx::kWidth, CXTPPopupControlEx::kHeight));
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_EQ(popup->GetRect().GetBottomRight(), area.GetBottomRight());
    // Without a compositor there is no fade: the popup shows opaque.
    if (!popup->CanSetTransparent()) {
        EXPECT_EQ(popup->GetAlpha(), 255);
    }
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->GetMessageText(), "New text");
    popup->OnItemClick(CXTPPopupControlEx::kLinkId);
    EXPECT_EQ(clicks, std::vector<int>{CXTPPopupControlEx::kLinkId});
    EXPECT_FALSE(popup->IsShown());
    popup->OnItemClick(0);  // the close button: no callback
    EXPECT_EQ(clicks.size(), 1u);
    // The link click hid the popup but did not delete it, since it is still queried afterwards.
    // Destroying it and idling lets wx free it.
    popup->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace missivant
