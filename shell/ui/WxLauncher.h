// ILauncher on the desktop: pages and mail links through wxLaunchDefaultBrowser,
// folders through wxLaunchDefaultApplication; no shell command string is built.
#pragma once

#include "shell/FrameCommands.h"

namespace missivant {

class CWxLauncher final : public ILauncher {
public:
    bool OpenUrl(const std::string& url) override;
    bool OpenFolder(const std::string& path) override;
};

}  // namespace missivant
