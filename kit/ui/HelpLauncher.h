// ShowHelp: opens the program's help book (an HTML help book read by
// wxHtmlHelpController) at its contents, index or search page, placed at 25, 25
// with the screen's width - 50 and height - 75. The book is named after string
// 25003 with the extension ".htb" and lies beside the program. UI thread only.
#pragma once

#include <string>

class wxWindow;

namespace missivant {

inline constexpr int kHelpFileStringId = 25003;

// The help book beside the program ("<program folder>/<name of 25003>.htb").
std::string DefaultHelpBookPath();

// Command 1 contents, 2 index, 3 search. A missing name or book warns (caption
// string 25005) and gives none; another command does nothing. The help window, or nullptr.
wxWindow* ShowHelp(const std::string& helpFile, int command, wxWindow* owner);
inline wxWindow* ShowHelpContents(const std::string& helpFile, wxWindow* owner) {
    return ShowHelp(helpFile, 1, owner);
}
inline wxWindow* ShowHelpIndex(const std::string& helpFile, wxWindow* owner) {
    return ShowHelp(helpFile, 2, owner);
}
inline wxWindow* ShowHelpSearch(const std::string& helpFile, wxWindow* owner) {
    return ShowHelp(helpFile, 3, owner);
}
// The help window open now (nullptr when none).
wxWindow* GetHelpWindow();
// Closes the help window and forgets the book (tests, and the end of the program).
void CloseHelp();

}  // namespace missivant
