/*
 * Converts UTF-8 addresses and paths for wxWidgets; a set sink takes addresses first and its
 * result is returned.
 */
#include "shell/ui/WxLauncher.h"

#include <wx/utils.h>

namespace missivant {

bool CWxLauncher::OpenUrl(const std::string& url) {
    if (urlSink_) return urlSink_(url);
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

bool CWxLauncher::OpenFolder(const std::string& path) {
    return wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

}  // namespace missivant
