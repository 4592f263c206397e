/*
 * Finds the personalisation tokens in a message text, estimates or strips them, and replaces them
 * with one contact's data. CurrentPersonalisationTokens takes a snapshot of the settings and link
 * hosts; the other functions work from such a value, so a changed setting shows only in a new
 * snapshot. FieldTokens fixes the order that the estimate's weights and the piece kinds of
 * CPersonaliser use as an index. CPersonaliser cuts the template into pieces once and Apply joins
 * them for each contact. Apply writes to member buffers, so one object serves one thread at a
 * time.
 */
#include "compose/Personalisation.h"

#include <algorithm>

#include "gateway/ServiceForms.h"
#include "platform/TextCodec.h"
#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// Covers ASCII blanks only; a no-break space (U+00A0) counts as text, so a field holding just that
// is not taken as missing.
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
    // A prefix without "://" or without a slash passes the step concerned unchanged, and a port
    // stays part of the host.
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
    // An empty token would be found again and again without moving `at` on, and the loop below
    // would not end.
    if (token.empty()) return text;
    std::u16string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // The search continues behind each match in the old text, so what closes up is not looked at
    // again: taking "{Title}" out of "{Ti{Title}tle}" leaves "{Title}".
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
    // The positions matter: kWeights in EstimatePersonalisationExtra and the kinds in
    // CPersonaliser are indexed by them, so a change here has to be made there too.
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
    // The settings number the custom fields from 1 and the array from 0, so customNames[0] holds
    // custom field 1.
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

namespace {

// The text with the blanks at both ends left out.
std::u16string_view TrimmedView(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A field as it goes into a text: trimmed, "[???]" when nothing is left.
std::u16string_view FieldValue(std::u16string_view text) {
    // The result points into the caller's string or at the constant marker, so it holds only while
    // that string is unchanged.
    const std::u16string_view trimmed = TrimmedView(text);
    return trimmed.empty() ? kMissingFieldMarker : trimmed;
}

}  // namespace

CPersonaliser::CPersonaliser(std::u16string_view templ, const CPersonalisationTokens& tokens, bool tagline)
    : templ_(templ),
      signature_(tokens.signature),
      linkBase_(Utf16FromUtf8(ServiceLinkAddress(tagline ? tokens.clickLinkHost : tokens.shortLinkHost, "/"))) {
    // The tokens in replacement order: the first that matches at a position wins, so
    // the order settles a custom name equal to a standard one. What a field brings in
    // is never looked at again, so the pieces depend on the template alone.
    std::vector<std::u16string> table = tokens.FieldTokens();
    // Behind the ten fields these two entries land at indexes 10 and 11, the values of kSignature
    // and kLink. That lets the index of a match be stored directly as the piece's kind.
    table.emplace_back(kTokenSignature);
    table.push_back(Utf16FromUtf8(GetLinkHost(tokens, true, tagline)));
    const std::u16string_view text = templ_;
    const auto literal = [&](std::size_t from, std::size_t to) {
        if (to > from)
            pieces_.push_back(
                {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from), kLiteral});
    };
    // `from` is where the pending literal text starts, `i` where the search goes on. In "Hi
    // {x}{Title}" nothing matches at 3, so that brace stays literal; at 6 "{Title}" matches, which
    // gives a literal of 6 characters, a piece of kind 0, and `from` = 13.
    std::size_t from = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t brace = text.find(u'{', i);
        if (brace == std::u16string_view::npos) break;
        i = brace;
        std::size_t match = table.size();
        for (std::size_t k = 0; k < table.size(); ++k) {
            // The comparison is cut at the end of the template, so a token whose closing part is
            // absent there does not match.
            if (text.compare(i, table[k].size(), table[k]) == 0) {
                match = k;
                break;
            }
        }
        if (match == table.size()) {
            ++i;
            continue;
        }
        literal(from, i);
        pieces_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(table[match].size()),
                           static_cast<std::uint8_t>(match)});
        i += table[match].size();
        from = i;
    }
    literal(from, text.size());
}

void CPersonaliser::Apply(const CContactEntryW& contact, std::u16string& out) {
    // Indexed by piece kind, 0 to 10. The views point into the contact, display_ and signature_,
    // so none of these may change until the pieces are joined.
    std::u16string_view values[kSignature + 1];
    values[0] = FieldValue(contact.titleW);
    values[1] = FieldValue(contact.firstNameW);
    values[2] = FieldValue(contact.surnameW);
    values[4] = FieldValue(contact.formattedNumberW);
    for (std::size_t c = 0; c < 5; ++c) values[5 + c] = FieldValue(contact.customW[c]);
    if (contact.displayNameW.empty()) {
        display_.assign(values[1]);
        display_.push_back(u' ');
        display_.append(values[2]);
        values[3] = display_;
    } else {
        values[3] = contact.displayNameW;
    }
    values[kSignature] = signature_;

    out.clear();
    links_.clear();
    const std::u16string_view text = templ_;
    // One allocation for a fresh buffer (the links are placed into another one).
    std::size_t size = 0;
    for (const Piece& piece : pieces_)
        size += piece.kind == kLiteral ? piece.length : piece.kind == kLink ? 0 : values[piece.kind].size();
    out.reserve(size);
    // A link adds no text in this pass; its offset in `out` is noted, and the offsets come out in
    // ascending order.
    for (const Piece& piece : pieces_) {
        if (piece.kind == kLiteral)
            out.append(text.substr(piece.begin, piece.length));
        else if (piece.kind == kLink)
            links_.push_back(out.size());
        else
            out.append(values[piece.kind]);
    }
    if (links_.empty()) return;

    // The click links are placed last, once the text on both sides of each is known.
    const std::u16string_view code = contact.linkCodeW;
    linked_.clear();
    // The 2 allows for a blank on each side of a link, so the joining below needs no further
    // allocation.
    linked_.reserve(out.size() + links_.size() * (linkBase_.size() + code.size() + 2));
    std::size_t from = 0;
    // The offsets refer to `out`, which stays unchanged while linked_ grows. With base B and code
    // 7, "See{link}now" has its link at 3 and becomes "See B7 now", while "See {link}" gets no
    // second blank before the link but one after it.
    for (const std::size_t at : links_) {
        linked_.append(out, from, at - from);
        from = at;
        // A link that starts the text stands alone; elsewhere it is set off by one
        // blank on each side (the end of the text counts as no blank).
        const bool atStart = linked_.empty();
        if (!atStart && linked_.back() != u' ') linked_.push_back(u' ');
        linked_.append(linkBase_).append(code);
        if (!atStart && !(from < out.size() && out[from] == u' ')) linked_.push_back(u' ');
    }
    linked_.append(out, from, std::u16string::npos);
    // The caller receives the joined text and linked_ keeps the other buffer, so both allocations
    // serve again for the next contact.
    out.swap(linked_);
}

std::u16string PersonalizeForContact(std::u16string_view templ, const CContactEntryW& contact,
                                     const CPersonalisationTokens& tokens, bool tagline) {
    CPersonaliser personaliser(templ, tokens, tagline);
    std::u16string out;
    personaliser.Apply(contact, out);
    return out;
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
    // One weight per entry of FieldTokens, in its order; a longer token list would read past the
    // end.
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
    // "{First Name}" twice and "{Title}" once give 2 kinds and 20 + 10 = 30; 30 * 0.65 = 19.5 is
    // cut to 19.
    return static_cast<int>(sum * 0.65);
}

int GetTokenFreeLength(std::u16string_view body, const CPersonalisationTokens& tokens) {
    std::u16string text(body);
    // The click-link placeholder is not taken out and counts in full. "Hi {Title}\r\nBob" gives 3
    // + 1 + 3 = 7.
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
    // Only the placeholder for the host chosen by `tagline` is removed, so the flag has to match
    // the state in which the placeholder was inserted.
    if (linkPlaceholder) text = RemoveAll(std::move(text), Utf16FromUtf8(GetLinkHost(tokens, true, tagline)));
    return text;
}

}  // namespace missivant
