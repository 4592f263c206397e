/*
 * Sorts addresses and computes help and skin placements purely from the arguments, with no state
 * kept between calls. An address is tested against the prefixes in order and the first match
 * settles its kind, so whatever matches nothing ends up refused. The help and skin functions
 * return an outcome or rectangles, and the caller has to act on them.
 */
#include "kit/BrowserRules.h"

#include <cctype>

namespace missivant {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool SplitAppCommand(std::string_view url, std::string& command) {
    if (!StartsWithNoCase(url, "app:")) return false;
    command.assign(url.substr(4));
    return true;
}

NavigationDecision ClassifyNavigation(std::string_view url) {
    NavigationDecision decision;
    // On a match this has already filled decision.command; for the other kinds the command stays
    // empty.
    if (SplitAppCommand(url, decision.command)) {
        decision.kind = NavigationKind::AppCommand;
        return decision;
    }
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
        StartsWithNoCase(url, "mailto:")) {
        decision.kind = NavigationKind::External;
        return decision;
    }
    // Unlike the prefixes, about:blank must match whole and in lower case.
    if (StartsWithNoCase(url, "res:") || StartsWithNoCase(url, "file:") || url == "about:blank") {
        decision.kind = NavigationKind::Internal;
        return decision;
    }
    decision.kind = NavigationKind::Refused;
    return decision;
}

HelpOutcome DecideHelp(const std::string& fileName, bool fileExists, int command) {
    if (fileName.empty()) return HelpOutcome::NoFileName;
    if (!fileExists) return HelpOutcome::FileMissing;
    switch (command) {
        case kHelpContents:
            return HelpOutcome::Contents;
        case kHelpIndex:
            return HelpOutcome::Index;
        case kHelpSearch:
            return HelpOutcome::Search;
        default:
            return HelpOutcome::Nothing;
    }
}

std::string HelpBookFileName(const std::string& helpFileName) {
    const std::size_t slash = helpFileName.find_last_of('/');
    const std::size_t dot = helpFileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/help" becomes "a.b/help.htb", not
    // "a.htb".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? helpFileName.substr(0, dot) : helpFileName) + ".htb";
}

HelpWindowPlace PlaceHelpWindow(int screenWidth, int screenHeight) {
    return {kHelpWindowMargin, kHelpWindowMargin, screenWidth - 50, screenHeight - 75};
}

std::vector<SkinBlit> SkinBlits(int mode, int bw, int bh, int cw, int ch) {
    std::vector<SkinBlit> blits;
    // Besides having nothing to draw, a zero bitmap size would keep the tiling loops from
    // advancing.
    if (bw <= 0 || bh <= 0 || cw <= 0 || ch <= 0) return blits;
    switch (mode) {
        case kSkinTiled:
            // Tiles keep their full size, so the last column and row may reach past the client
            // area.
            for (int y = 0; y < ch; y += bh)
                for (int x = 0; x < cw; x += bw) blits.push_back({x, y, bw, bh});
            break;
        case kSkinCentred:
            // A bitmap larger than the client area gets negative offsets, so it overhangs on both
            // sides.
            blits.push_back({(cw - bw) / 2, (ch - bh) / 2, bw, bh});
            break;
        case kSkinStretched:
            blits.push_back({0, 0, cw, ch});
            break;
        default:  // normal, resize, and any other value
            blits.push_back({0, 0, cw, ch});
            break;
    }
    return blits;
}

}  // namespace missivant
