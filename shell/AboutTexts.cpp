/*
 * Puts together short display texts from the version constants and the values passed in, keeping
 * no state.
 */
#include "shell/AboutTexts.h"

namespace missivant {

std::string AboutTexts::VersionLine(const std::string& productTitle) {
    return productTitle + ", version " + std::to_string(kMajor) + "." + std::to_string(kMinor) + " (rev " +
           std::to_string(kRevision) + ") " + kBuildKind;
}

std::string AboutTexts::ServerLine(const std::string& apiHost) {
    return "Using server: " + apiHost;
}

std::string AboutTexts::BuildLine(const std::string& sourceIdParameter) {
    constexpr std::size_t kPrefix = 10;  // "source_id="
    // The prefix is skipped by length, not compared: "source_id=42" gives "TC: 42". The size test
    // also keeps substr from throwing on a shorter text.
    return "TC: " + (sourceIdParameter.size() > kPrefix ? sourceIdParameter.substr(kPrefix) : std::string());
}

}  // namespace missivant
