// ILauncher on the desktop: pages and mail links through wxLaunchDefaultBrowser,
// folders through wxLaunchDefaultApplication; no shell command string is built.
#pragma once

#include <functional>
#include <string>

#include "shell/FrameCommands.h"

namespace missivant {

class CWxLauncher final : public ILauncher {
public:
    bool OpenUrl(const std::string& url) override;
    bool OpenFolder(const std::string& path) override;
    // Where addresses go instead of the desktop's browser (tests); null: the browser.
    void SetUrlSink(std::function<bool(const std::string& url)> sink) { urlSink_ = std::move(sink); }

private:
    std::function<bool(const std::string& url)> urlSink_;
};

}  // namespace missivant
