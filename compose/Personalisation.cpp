#include "compose/Personalisation.h"

#include <algorithm>

#include "gateway/ServiceForms.h"
#include "platform/TextCodec.h"
#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string Trimmed(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

// "http://lc.example.com/" -> "lc.example.com".
std::string HostOf(std::string_view prefix) {
    if (const auto scheme = prefix.find("://"); scheme != std::string_view::npos)
        prefix.remove_prefix(scheme + 3);
    if (const auto slash = prefix.find('/'); slash != std::string_view::npos)
        prefix = prefix.substr(0, slash);
    return std::string(prefix);
}

bool Contains(std::u16string_view text, std::u16string_view token) {
    return text.find(token) != std::u16string_view::npos;
}

std::u16string RemoveAll(std::u16string text, std::u16string_view token) {
    if (token.empty()) return text;
    std::u16string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(token, at)) != std::u16string::npos; at = found + token.size())
        out.append(text, at, found - at);
    out.append(text, at, std::u16string::npos);
    return out;
}

}  // namespace

std::u16string CPersonalisationTokens::CustomToken(int index) const {
    return std::u16string(u"{").append(customNames[static_cast<std::size_t>(index)]).append(u"}");
}

std::vector<std::u16string> CPersonalisationTokens::FieldTokens() const {
    std::vector<std::u16string> tokens{std::u16string(kTokenTitle), std::u16string(kTokenFirstName),
                                       std::u16string(kTokenSurname), std::u16string(kTokenDisplayName),
                                       std::u16string(kTokenMobileNo)};
    for (int i = 0; i < 5; ++i) tokens.push_back(CustomToken(i));
    return tokens;
}

std::vector<std::u16string> CPersonalisationTokens::InsertableTokens() const {
    std::vector<std::u16string> tokens = FieldTokens();
    if (offerSignature) tokens.emplace_back(kTokenSignature);
    return tokens;
}

CPersonalisationTokens CurrentPersonalisationTokens() {
    CPersonalisationTokens tokens;
    const CSettingsFile& settings = GetSettingsFile();
    for (int i = 0; i < 5; ++i)
        tokens.customNames[static_cast<std::size_t>(i)] = Utf16FromUtf8(settings.GetCustomFieldName(i + 1));
    tokens.signature = Utf16FromUtf8(settings.GetValue(settings_keys::kPrsSignature));
    tokens.offerSignature = settings.GetInt(settings_keys::kUsePrsSignature) != 0;
    const LinkPrefixes prefixes = GetLinkPrefixes();
    tokens.clickLinkHost = HostOf(prefixes.richClickLink);
    tokens.shortLinkHost = HostOf(prefixes.shortLink);
    return tokens;
}

std::string GetLinkHost(const CPersonalisationTokens& tokens, bool placeholder, bool tagline) {
    const std::string& host = tagline ? tokens.clickLinkHost : tokens.shortLinkHost;
    if (!placeholder) return host;
    return std::string("{https://").append(host).append("/link}");
}

void FillMissingField(std::u16string& text) {
    text = Trimmed(text);
    if (text.empty()) text = kMissingFieldMarker;
}

std::u16string PersonalizeForContact(std::u16string_view templ, const CContactEntryW& contact,
                                     const CPersonalisationTokens& tokens, bool tagline) {
    // The field set, each empty field marked.
    std::u16string title = contact.titleW;
    std::u16string first = contact.firstNameW;
    std::u16string surname = contact.surnameW;
    std::u16string number = contact.formattedNumberW;
    FillMissingField(title);
    FillMissingField(first);
    FillMissingField(surname);
    FillMissingField(number);
    std::array<std::u16string, 5> custom = contact.customW;
    for (auto& field : custom) FillMissingField(field);
    std::u16string display = contact.displayNameW;
    if (display.empty()) display = std::u16string(first).append(u" ").append(surname);

    // Token and value in replacement order; the first token that matches at a
    // position wins, so the order settles a custom name equal to a standard one.
    struct Replacement {
        std::u16string token;
        const std::u16string* value;  // null: the click link
    };
    std::vector<Replacement> table{{std::u16string(kTokenTitle), &title},
                                   {std::u16string(kTokenFirstName), &first},
                                   {std::u16string(kTokenSurname), &surname},
                                   {std::u16string(kTokenDisplayName), &display},
                                   {std::u16string(kTokenMobileNo), &number}};
    for (int i = 0; i < 5; ++i)
        table.push_back({tokens.CustomToken(i), &custom[static_cast<std::size_t>(i)]});
    table.push_back({std::u16string(kTokenSignature), &tokens.signature});
    const std::u16string placeholder = Utf16FromUtf8(GetLinkHost(tokens, true, tagline));
    table.push_back({placeholder, nullptr});

    // One pass: what a field brings in is never looked at again. The click links are
    // placed last, once the text on both sides of each is known.
    std::u16string out;
    out.reserve(templ.size() + 64);
    std::vector<std::size_t> links;  // positions in `out`
    std::size_t i = 0;
    while (i < templ.size()) {
        const std::size_t brace = templ.find(u'{', i);
        if (brace == std::u16string_view::npos) {
            out.append(templ.substr(i));
            break;
        }
        out.append(templ.substr(i, brace - i));
        i = brace;
        const Replacement* match = nullptr;
        for (const Replacement& r : table) {
            if (templ.compare(i, r.token.size(), r.token) == 0) {
                match = &r;
                break;
            }
        }
        if (match == nullptr) {
            out.push_back(templ[i]);
            ++i;
            continue;
        }
        if (match->value != nullptr)
            out.append(*match->value);
        else
            links.push_back(out.size());
        i += match->token.size();
    }
    if (links.empty()) return out;

    const std::u16string host = Utf16FromUtf8(tagline ? tokens.clickLinkHost : tokens.shortLinkHost);
    const std::u16string& code = contact.linkCodeW;
    std::u16string result;
    result.reserve(out.size() + links.size() * (host.size() + code.size() + 12));
    std::size_t from = 0;
    for (const std::size_t at : links) {
        result.append(out, from, at - from);
        from = at;
        // A link that starts the text stands alone; elsewhere it is set off by one
        // blank on each side (the end of the text counts as no blank).
        const bool atStart = result.empty();
        if (!atStart && result.back() != u' ') result.push_back(u' ');
        result.append(u"https://").append(host).append(u"/").append(code);
        if (!atStart && !(from < out.size() && out[from] == u' ')) result.push_back(u' ');
    }
    result.append(out, from, std::u16string::npos);
    return result;
}

bool IsPersonalised(std::u16string_view body, const CPersonalisationTokens& tokens) {
    for (const std::u16string& token : tokens.FieldTokens())
        if (Contains(body, token)) return true;
    return Contains(body, kTokenSignature);
}

int EstimatePersonalisationExtra(std::u16string_view body, const CPersonalisationTokens& tokens, int& kinds) {
    kinds = 0;
    int sum = 0;
    const std::vector<std::u16string> fields = tokens.FieldTokens();
    static constexpr int kWeights[] = {10, 20, 20, 50, 20, 20, 20, 20, 20, 20};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (!Contains(body, fields[k])) continue;
        ++kinds;
        sum += kWeights[k];
    }
    if (Contains(body, kTokenSignature)) {
        ++kinds;
        sum += static_cast<int>(tokens.signature.size());
    }
    return static_cast<int>(sum * 0.65);
}

int GetTokenFreeLength(std::u16string_view body, const CPersonalisationTokens& tokens) {
    std::u16string text(body);
    for (const std::u16string& token : tokens.FieldTokens()) text = RemoveAll(std::move(text), token);
    // A line break is one unit, as the text is sent.
    return static_cast<int>(text.size() -
                            static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r')));
}

std::u16string RemoveTokens(std::u16string_view body, const CPersonalisationTokens& tokens,
                            bool linkPlaceholder, bool tagline) {
    std::u16string text(body);
    for (const std::u16string& token : tokens.FieldTokens()) text = RemoveAll(std::move(text), token);
    text = RemoveAll(std::move(text), kTokenSignature);
    if (linkPlaceholder) text = RemoveAll(std::move(text), Utf16FromUtf8(GetLinkHost(tokens, true, tagline)));
    return text;
}

}  // namespace missivant
