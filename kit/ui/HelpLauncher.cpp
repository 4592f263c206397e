/*
 * Opens a help book in one window that the whole process shares. ShowHelp first checks the request
 * and warns or gives up, then makes a controller unless the kept one already holds this book,
 * shows the page asked for and places the window. The controller and the path of its book live in
 * one static state, which GetHelpWindow reads and CloseHelp empties, so the next ShowHelp loads
 * the book afresh.
 */
#include "kit/ui/HelpLauncher.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>

#include <filesystem>
#include <memory>

#include "platform/UiServices.h"
#include "kit/BrowserRules.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

namespace {

// Both fields change together: the path names the book the controller has loaded, and is empty
// while there is no controller.
struct HelpState {
    std::unique_ptr<wxHtmlHelpController> controller;
    std::string book;
};

HelpState& State() {
    static HelpState state;
    return state;
}

}  // namespace

// An empty string 25003 gives an empty path. When the link to the running program cannot be read,
// the bare file name is returned, which then counts from the current folder.
std::string DefaultHelpBookPath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string name = GetResourceLibrary().LoadString(kHelpFileStringId);
    if (name.empty()) return {};
    const std::string book = HelpBookFileName(name);
    return ec ? book : (exe.parent_path() / book).string();
}

wxWindow* ShowHelp(const std::string& helpFile, int command, wxWindow* owner) {
    std::error_code ec;
    const bool exists = !helpFile.empty() && std::filesystem::is_regular_file(helpFile, ec);
    const std::string caption = ProductTitle();
    switch (DecideHelp(helpFile, exists, command)) {
        case HelpOutcome::NoFileName:
            MessageBoxes().Show(kHelpNoFileText, BoxIcon::Warning, caption);
            return nullptr;
        case HelpOutcome::FileMissing:
            MessageBoxes().Show(kHelpMissingText, BoxIcon::Warning, caption);
            return nullptr;
        case HelpOutcome::Nothing:
            return nullptr;
        default:
            break;
    }
    // The static initializer runs once, so later calls add no second handler. It must come before
    // AddBook, which reads the archive through wxFileSystem.
    static const bool zipReader = [] {
        wxFileSystem::AddHandler(new wxZipFSHandler);  // the book is a zip archive
        return true;
    }();
    (void)zipReader;
    HelpState& state = State();
    if (!state.controller || state.book != helpFile) {
        state.controller = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, owner);
        if (!state.controller->AddBook(wxFileName(wxString::FromUTF8(helpFile)), false)) {
            // A controller whose book failed to load is dropped, so the next call tries again.
            state.controller.reset();
            state.book.clear();
            MessageBoxes().Show(kHelpMissingText, BoxIcon::Warning, caption);
            return nullptr;
        }
        state.book = helpFile;
    }
    switch (command) {
        case kHelpContents:
            state.controller->DisplayContents();
            break;
        case kHelpIndex:
            state.controller->DisplayIndex();
            break;
        default:
            state.controller->KeywordSearch(wxEmptyString, wxHELP_SEARCH_ALL);
            break;
    }
    wxWindow* window = state.controller->GetFrame();
    if (window == nullptr) return nullptr;
    const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    const HelpWindowPlace place = PlaceHelpWindow(screen.width, screen.height);
    window->SetSize(place.x, place.y, place.width, place.height);
    window->Show();
    window->Raise();
    return window;
}

wxWindow* GetHelpWindow() {
    HelpState& state = State();
    return state.controller ? state.controller->GetFrame() : nullptr;
}

void CloseHelp() {
    HelpState& state = State();
    if (state.controller) state.controller->Quit();
    state.controller.reset();
    state.book.clear();
}

}  // namespace missivant
