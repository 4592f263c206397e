// The update settings' fingerprint list.
#include <gtest/gtest.h>

#include "account/UpdateSettings.h"

namespace missivant::test {
namespace {

TEST(UpdateSettingsTest, FingerprintListsSplitAtCommasSemicolonsAndBlanks) {
    const struct {
        // Each case compares the whole vector, so order counts and a run of separators must give
        // no empty entry: "ab12, cd34" yields two entries although a comma and a blank stand
        // together.
        const char* list;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {" , ;", {}},
        {"AB:CD", {"AB:CD"}},
        {"ab12, cd34;ef56\tff00\n", {"ab12", "cd34", "ef56", "ff00"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitFingerprints(c.list), c.expected) << c.list;
}

TEST(UpdateSettingsTest, TheDefaultsAcceptNoPublisher) {
    // Nothing is loaded here, so the checks see what a new settings object starts with.
    const CUpdateSettings settings;
    EXPECT_EQ(settings.securityToken, kDefaultSecurityToken);
    CSignerInfo signer;
    signer.subjectOrganisation = "";
    signer.subjectName = "";
    EXPECT_FALSE(PublisherMatches(signer, settings.publisher));
}

}  // namespace
}  // namespace missivant::test
