/*
 * Turns the fetched description document into the page of the update notice and decides which of
 * its links may open. FillTemplate first decodes the template's escaped angle brackets and then
 * replaces the placeholders one after another with values built from the answer and the texts.
 */
#include "account/UpdateTemplate.h"

#include <ctime>

#include "storage/TextUtils.h"

namespace missivant {

namespace {

std::string ReleaseDate(std::int64_t released) {
    // Zero stands for a date that was not given and yields an empty text. Other values are shown
    // as a day in the user's local time zone: 86400 gives "Friday, January 02, 1970" in UTC.
    if (released == 0) return {};
    const std::time_t t = static_cast<std::time_t>(released);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return {};
    char buf[80];
    const std::size_t n = std::strftime(buf, sizeof buf, "%A, %B %d, %Y", &tm);
    return std::string(buf, n);
}

}  // namespace

std::string FillTemplate(const std::string& templateHtml, const CUpdateInfo& answer,
                         const CUpdateTemplateTexts& texts) {
    std::string page = templateHtml;
    // Decoding must come before the fills: done afterwards, it would turn the escaped brackets of
    // the filled-in values back into markup.
    ReplaceAll(page, "&lt;", "<");
    ReplaceAll(page, "&gt;", ">");
    const std::string email = EscapeHtml(texts.supportEmail);
    const std::pair<const char*, std::string> fills[] = {
        {"<%PRODUCT_NAME%>", EscapeHtml(texts.productTitle)},
        {"<%CURRENT_VERSION%>", EscapeHtml(texts.productTitle + ", version 7.5 (rev 3) Release")},
        {"<%NEW_VERSION%>", "version " + std::to_string(answer.major) + "." + std::to_string(answer.minor) +
                                " (rev " + std::to_string(answer.revision) + ")"},
        {"<%FILE_SIZE%>",
         FormatNumberGrouped(static_cast<std::uint32_t>(answer.exactBytes < 0 ? 0 : answer.exactBytes)) +
             " bytes"},
        {"<%TEAM_SIGNATURE%>", "The " + EscapeHtml(texts.brandName) + " Team"},
        {"<%SHORT_DESCRIPTON%>", EscapeHtml(answer.description)},
        {"<%SUPPORT_EMAIL%>",
         "<a href='mailto:" + email + "?subject=Missivant Support Request'>" + email + "</a>"},
        {"<%DATE_RELEASED%>", EscapeHtml(ReleaseDate(answer.released))},
    };
    for (const auto& [placeholder, value] : fills) ReplaceAll(page, placeholder, value);
    return page;
}

bool IsOpenableLink(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
           lower.rfind("mailto:", 0) == 0;
}

}  // namespace missivant
