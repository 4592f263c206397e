// The texts of the About box and the splash, without a window: the version line,
// the server line and the build line ("TC: " and the source-id parameter after
// its "source_id=" prefix).
#pragma once

#include <string>

namespace missivant {

struct AboutTexts {
    static constexpr int kMajor = 7;
    static constexpr int kMinor = 5;
    static constexpr int kRevision = 3;
    static constexpr const char* kBuildKind = "Release";
    static constexpr const char* kSplashInitialText = "Initializing Missivant...";
    static constexpr const char* kLegalNotice = "Copyright the Missivant authors. All rights reserved.";

    // "%s, version %d.%d (rev %d) %s" of the product title, 7, 5, 3, "Release".
    static std::string VersionLine(const std::string& productTitle);
    // "Using server: %s".
    static std::string ServerLine(const std::string& apiHost);
    // "TC: %s" of the source-id parameter without its first 10 characters (an
    // empty rest when it is shorter).
    static std::string BuildLine(const std::string& sourceIdParameter);
};

}  // namespace missivant
