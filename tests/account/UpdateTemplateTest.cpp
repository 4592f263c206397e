/*
 * Checks the text that FillTemplate puts in place of the update page's placeholders, and which
 * link schemes IsOpenableLink accepts.
 */
#include <gtest/gtest.h>

#include "account/UpdateTemplate.h"

namespace missivant {
namespace {

TEST(UpdateTemplate, FillsEveryPlaceholderAndEscapesRemoteText) {
    CUpdateInfo answer;
    answer.major = 7;
    answer.minor = 6;
    answer.revision = 1;
    answer.exactBytes = 1234567;
    answer.description = "<script>alert(1)</script> & more";
    answer.released = 1793577600;  // 2026-11-02 UTC
    const CUpdateTemplateTexts texts{"Missivant", "Quorvex", "support@missivant.example"};
    // The first placeholder is written with &lt; and &gt; and must be filled like the plain form.
    // PRODUCT_NAME stands at both ends to show that a repeated placeholder is replaced each time.
    const std::string page = FillTemplate(
        "&lt;%PRODUCT_NAME%&gt;|<%CURRENT_VERSION%>|<%NEW_VERSION%>|<%FILE_SIZE%>|<%TEAM_SIGNATURE%>|"
        "<%SHORT_DESCRIPTON%>|<%SUPPORT_EMAIL%>|<%DATE_RELEASED%>|<%PRODUCT_NAME%>",
        answer, texts);
    EXPECT_EQ(
        page,
        "Missivant|Missivant, version 7.5 (rev 3) Release|version 7.6 (rev 1)|1,234,567 bytes|The Quorvex "
        "Team|&lt;script&gt;alert(1)&lt;/script&gt; &amp; more|<a "
        "href='mailto:support@missivant.example?subject=Missivant Support Request'>"
        "support@missivant.example</a>|Monday, November 02, 2026|Missivant");
}

TEST(UpdateTemplate, OnlyWebAndMailLinksOpen) {
    // The scheme is matched without regard to case, hence the capital HTTPS; mailto needs no
    // slashes after its colon.
    for (const char* url : {"http://x.example/", "HTTPS://x.example/", "mailto:a@b.example"})
        EXPECT_TRUE(IsOpenableLink(url)) << url;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "about:blank", ""})
        EXPECT_FALSE(IsOpenableLink(url)) << url;
}

}  // namespace
}  // namespace missivant
