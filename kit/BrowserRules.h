// What the browser hosts decide without a window: which navigations a pane lets
// through, the program's own "app:" command links, the phone preview's User-Agent
// and navigation gate, the help launcher's outcomes and the skinned dialog's
// background placement. Tested headless; the hosts in kit/ui carry it out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// The User-Agent the phone preview sends with the program's own navigations.
inline constexpr char kPhoneUserAgent[] =
    "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) AppleWebKit/420+ (KHTML, like Gecko) Version/3.0 "
    "Mobile/1A543a Safari/419.3";

// The scheme of the program's own pages (served from inside the program).
inline constexpr char kResourceScheme[] = "res";

enum class NavigationKind {
    AppCommand,  // "app:<word>": handed to the page's command handler, never navigated
    External,    // http, https, mailto: opened in the user's browser
    Internal,    // the program's own pages, local files, about:blank: navigated in the pane
    Refused,     // everything else
};

struct NavigationDecision {
    NavigationKind kind = NavigationKind::Refused;
    std::string command;  // the text after "app:" for AppCommand
};

// Sorts an address a pane is asked to navigate to. "app:" is recognised in any case.
NavigationDecision ClassifyNavigation(std::string_view url);
// The text after "app:" (any case) when `url` begins with it; false otherwise.
bool SplitAppCommand(std::string_view url, std::string& command);

// The phone preview's gate: a navigation goes through only while the program
// started it. The gate opens before the program's own navigation, remembers the
// address let through, and closes when that address has been navigated to (an
// earlier load that ends meanwhile, say cancelled by this one, leaves it open).
class CNavigationGate {
public:
    void AllowNext() {
        programNavigation_ = true;
        pending_.clear();
    }
    // Whether a navigation about to start may proceed.
    bool MayNavigate() const { return programNavigation_; }
    // A navigation to `url` was let through.
    void OnNavigationStarted(const std::string& url) { pending_ = url; }
    // A navigation to `url` has ended.
    void OnNavigated(const std::string& url) {
        if (programNavigation_ && url == pending_) programNavigation_ = false;
    }

private:
    bool programNavigation_ = false;
    std::string pending_;
};

// The preview pane's gate: exactly one document loads per request; after it has
// loaded, every navigation is refused until the next request.
class CSingleDocumentGate {
public:
    void BeginRequest() { blocked_ = false; }
    bool MayNavigate() const { return !blocked_; }
    void OnLoaded() { blocked_ = true; }
    bool IsBlocked() const { return blocked_; }

private:
    bool blocked_ = false;
};

// ShowHelp: what a help command does.
enum class HelpOutcome {
    NoFileName,   // warning kHelpNoFileText
    FileMissing,  // warning kHelpMissingText
    Nothing,      // command 0 or above 3
    Contents,     // command 1
    Index,        // command 2
    Search,       // command 3
};
inline constexpr char kHelpNoFileText[] = "Internal program error. Helpfile name not specified.";
inline constexpr char kHelpMissingText[] = "Cannot find the required helpfile";
inline constexpr int kHelpContents = 1;
inline constexpr int kHelpIndex = 2;
inline constexpr int kHelpSearch = 3;
// The help command (57670) and where its viewer window goes.
inline constexpr int kHelpCommand = 57670;
inline constexpr int kHelpWindowMargin = 25;

HelpOutcome DecideHelp(const std::string& fileName, bool fileExists, int command);
// The help book's file name from the help file name of the string table ("x.chm" -> "x.htb").
std::string HelpBookFileName(const std::string& helpFileName);
// The help viewer's place on a screen of this size: 25, 25, width - 50, height - 75.
struct HelpWindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const HelpWindowPlace&) const = default;
};
HelpWindowPlace PlaceHelpWindow(int screenWidth, int screenHeight);

// The skinned dialog's background: where copies of the bitmap go for a draw mode.
enum SkinDrawMode : int {
    kSkinNormal = 0,     // copied at the top left, not scaled
    kSkinTiled = 1,      // repeated across and down
    kSkinCentred = 2,    // centre on the client area's centre
    kSkinStretched = 3,  // stretched to the client area
    kSkinResize = 4,     // window resized to the bitmap, copied at the top left
};
struct SkinBlit {
    int x = 0, y = 0, width = 0, height = 0;  // destination
    bool operator==(const SkinBlit&) const = default;
};
// The destination rectangles for a bitmap of `bw` x `bh` in a client area of `cw` x `ch`.
// Normal and resize copy the client-area size from the bitmap's top left; an empty
// bitmap or client area gives none.
std::vector<SkinBlit> SkinBlits(int mode, int bw, int bh, int cw, int ch);

}  // namespace missivant
