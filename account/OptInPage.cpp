/*
 * Reads the opt-in page from disk and puts the escaped mobile number in place of each mark.
 * Loading and filling are separate steps, so the caller passes the loaded text on.
 */
#include "account/OptInPage.h"

#include <filesystem>

#include "account/ProfileFolders.h"
#include "platform/AtomicFile.h"
#include "storage/TextUtils.h"

namespace missivant {

std::string FillOptInPage(std::string_view page, const std::string& mobile) {
    const std::string escaped = EscapeHtml(mobile);
    std::string out;
    out.reserve(page.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t at = page.find(kMobileNumberMark, start);
        if (at == std::string_view::npos) break;
        out.append(page.substr(start, at - start));
        out += escaped;
        // The search goes on behind the mark in the source page, so inserted text is never
        // searched again.
        start = at + kMobileNumberMark.size();
    }
    out.append(page.substr(start));
    return out;
}

std::string LoadOptInPage(const std::string& folder) {
    const std::filesystem::path dir =
        folder.empty() ? std::filesystem::path(GetProgramFolder()) : std::filesystem::path(folder);
    std::string page;
    // An unknown program folder leaves dir empty; without this test the name would be looked up in
    // the working directory.
    if (dir.empty() || !ReadWholeFile(dir / kOptInPageFile, page)) return {};
    return page;
}

}  // namespace missivant
