// The United States opt-in page (CUSAOptinDlg): the page is our own text,
// shipped beside the program as "usa_optin.htm"; the user's mobile number is
// escaped and put in place of every "&lt;MOBILE_NUMBER&gt;" before the page is
// shown, so a number can never add markup to it.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

inline constexpr char kOptInPageFile[] = "usa_optin.htm";
inline constexpr std::string_view kMobileNumberMark = "&lt;MOBILE_NUMBER&gt;";

// `page` with every mark replaced by the escaped `mobile`.
std::string FillOptInPage(std::string_view page, const std::string& mobile);

// The page file of `folder` (the program's folder when empty); empty when it cannot be read.
std::string LoadOptInPage(const std::string& folder = {});

}  // namespace missivant
