// The prepared personaliser (tokens found once per template, fields read in place,
// one buffer for every contact) against a plain one-pass replacement written out
// here, on templates and fields that stress the token scan; and the in-place forms
// of the counted text and of the UTF-8 to UTF-16 conversion against their copying forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/MessageLength.h"
#include "compose/Personalisation.h"
#include "platform/TextCodec.h"
#include "storage/ContactEntry.h"

namespace missivant {
namespace {

bool IsBlankUnit(char16_t c) {
    // Only these six ASCII characters count as blank. The set has to match the trimming in the
    // personaliser, or the comparison would fail on fields with blanks at the ends.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string Filled(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlankUnit(text[begin])) ++begin;
    while (end > begin && IsBlankUnit(text[end - 1])) --end;
    std::u16string out(text.substr(begin, end - begin));
    return out.empty() ? std::u16string(kMissingFieldMarker) : out;
}

// The straightforward form: every field copied and filled, the token table built
// for this one contact, then one scan of the template and the links placed last.
std::u16string Reference(std::u16string_view templ, const CContactEntryW& contact,
                         const CPersonalisationTokens& tokens, bool tagline) {
    const std::u16string title = Filled(contact.titleW);
    const std::u16string first = Filled(contact.firstNameW);
    const std::u16string surname = Filled(contact.surnameW);
    const std::u16string number = Filled(contact.formattedNumberW);
    std::vector<std::u16string> custom;
    for (const auto& field : contact.customW) custom.push_back(Filled(field));
    std::u16string display = contact.displayNameW;
    if (display.empty()) display = first + u" " + surname;
    struct Replacement {
        std::u16string token;
        // Points at a string that outlives the table; null marks the link placeholder, which has
        // no fixed text of its own.
        const std::u16string* value;
    };
    // Order matters, because the first entry that matches wins. One custom field is also named
    // First Name, and the fixed token must come before it.
    std::vector<Replacement> table{{std::u16string(kTokenTitle), &title},
                                   {std::u16string(kTokenFirstName), &first},
                                   {std::u16string(kTokenSurname), &surname},
                                   {std::u16string(kTokenDisplayName), &display},
                                   {std::u16string(kTokenMobileNo), &number}};
    // The custom vector is complete by now; adding to it later could move its strings and leave
    // these pointers dangling.
    for (int i = 0; i < 5; ++i)
        table.push_back({tokens.CustomToken(i), &custom[static_cast<std::size_t>(i)]});
    table.push_back({std::u16string(kTokenSignature), &tokens.signature});
    // Only the placeholder for the chosen host is in the table, so one for the other host is
    // copied through as ordinary text.
    table.push_back({Utf16FromUtf8(GetLinkHost(tokens, true, tagline)), nullptr});
    std::u16string out;
    std::vector<std::size_t> links;
    for (std::size_t i = 0; i < templ.size();) {
        const Replacement* match = nullptr;
        // Every token begins with a brace, so other characters skip the table. Near the end substr
        // returns a shorter piece, which then fails to match, so an unclosed {Title needs no check
        // of its own.
        if (templ[i] == u'{')
            for (const Replacement& r : table)
                if (templ.substr(i, r.token.size()) == r.token) {
                    match = &r;
                    break;
                }
        // Moves on by a single unit, so a token can still start right after a stray brace:
        // {{Title} copies the first brace, matches at the second and gives {Dr for the title Dr.
        if (match == nullptr) {
            out.push_back(templ[i++]);
            continue;
        }
        // A link only has its position in the output noted here, because its blanks depend on the
        // text on both sides, and what follows is not known yet.
        if (match->value != nullptr)
            out += *match->value;
        else
            links.push_back(out.size());
        // The scan continues behind the token in the template, so an inserted value that looks
        // like a token is never replaced.
        i += match->token.size();
    }
    const std::u16string host = Utf16FromUtf8(tagline ? tokens.clickLinkHost : tokens.shortLinkHost);
    std::u16string result;
    std::size_t from = 0;
    // Positions were noted in rising order, so each round copies the text since the last link and
    // then adds the next one. Two placeholders alone are both at position 0: the first opens the
    // result and gets no blanks, the second gets one before and one after it.
    for (const std::size_t at : links) {
        result += out.substr(from, at - from);
        from = at;
        // Taken before the link is added, since the result is no longer empty afterwards; it also
        // keeps back() from being called on an empty string.
        const bool atStart = result.empty();
        if (!atStart && result.back() != u' ') result += u' ';
        // The link code is used as it is, without trimming or marker, so an empty code leaves the
        // address ending in a slash.
        result += u"https://" + host + u"/" + contact.linkCodeW;
        // The size test comes first because a link at the very end has no next character to read;
        // it gets a closing blank.
        if (!atStart && !(from < out.size() && out[from] == u' ')) result += u' ';
    }
    // Adds what follows the last link, or the whole output when there was none.
    return result + out.substr(from);
}

CPersonalisationTokens Tokens() {
    CPersonalisationTokens t;
    // The third name repeats a built-in token, so its field never shows in a result; the fourth is
    // empty and gives the token {}.
    t.customNames = {u"Birthday", u"Custom 2", u"First Name", u"", u"\u00c9quipe"};
    // Holds a token itself, which has to come out unchanged.
    t.signature = u"-- Ann {Title}";
    t.clickLinkHost = "lc.example.com";
    t.shortLinkHost = "s.example.com";
    return t;
}

std::vector<CContactEntryW> Contacts() {
    std::vector<CContactEntryW> contacts(5);
    CContactEntryW& full = contacts[0];
    full.titleW = u"Dr";
    full.firstNameW = u"Anna";
    full.surnameW = u"Berg";
    full.displayNameW = u"Anna B";
    full.formattedNumberW = u"447700900001";
    full.customW = {u"1 May", u"x", u"y", u"z", u"Blue"};
    full.linkCodeW = u"Xy9";
    // Every field empty or blank: markers everywhere, the display name from them.
    CContactEntryW& empty = contacts[1];
    // Blank and empty fields are mixed here, and both have to end up as the marker.
    empty.titleW = u" \t ";
    empty.surnameW = u"\r\n";
    // Fields that hold tokens, braces and the link placeholder: never replaced again.
    CContactEntryW& tokens = contacts[2];
    tokens.titleW = u"{Mobile No}";
    tokens.firstNameW = u"{";
    tokens.surnameW = u"{https://lc.example.com/link}";
    tokens.formattedNumberW = u"  447700900002  ";
    tokens.customW = {u"{Signature}", u"}", u"{{", u"", u"{Birthday}"};
    tokens.linkCodeW = u"";
    // Non-ASCII and GSM escape characters, and a longer text than any before.
    CContactEntryW& wide = contacts[3];
    wide.titleW = u"\u0141";
    wide.firstNameW = u"Zo\u00eb \U0001F600";
    wide.surnameW = std::u16string(300, u'\u20ac');
    wide.displayNameW = u" [x] ^{} \\ ~ | ";
    wide.formattedNumberW = u"4477\u0660";
    wide.customW = {u"\u20ac10", u"\u00e9", u"[???]", u"", u"\u0394"};
    wide.linkCodeW = u"\u00e9";
    // Only a first name: the display name keeps the marker for the surname.
    contacts[4].firstNameW = u"Ola";
    return contacts;
}

TEST(PersonaliserTest, GivesTheTextOfThePlainReplacementForEveryTemplateAndContact) {
    const std::vector<std::u16string> templates{
        u"",
        u"no tokens at all",
        u"{Title}",
        u"{First Name}{Surname}{Display Name}{Mobile No}",
        u"{Title}x{Title}",
        u"{Unknown} {first name} {Title {Title}} {{Title}",
        u"{",
        u"}{",
        u"text {",
        u"{{{{First Name}}}}",
        u"{Birthday}{Custom 2}{}{\u00c9quipe}{Signature}",
        u"{https://lc.example.com/link}",
        u"{https://lc.example.com/link}{https://lc.example.com/link}",
        u"a{https://lc.example.com/link} b {https://lc.example.com/link}c ",
        u"{https://s.example.com/link} and {https://lc.example.com/link/}",
        u"Cze\u015b\u0107 {First Name} \u20ac{Custom 2}^ [{Surname}]",
        u"  {Title}\r\n{Surname}  ",
        u"{Title",
        u"First Name}",
    };
    const CPersonalisationTokens tokens = Tokens();
    const std::vector<CContactEntryW> contacts = Contacts();
    // Each placeholder is replaced under one setting and left as text under the other, so both
    // paths are taken for each host.
    for (const bool tagline : {true, false}) {
        for (const std::u16string& templ : templates) {
            // Built once and then used for all contacts, so anything that one contact leaves
            // behind would spoil the next result.
            CPersonaliser personaliser(templ, tokens, tagline);
            // The old content must vanish on the first call, which shows that Apply replaces the
            // buffer and does not append to it.
            std::u16string out = u"left from before";
            for (std::size_t c = 0; c < contacts.size(); ++c) {
                personaliser.Apply(contacts[c], out);
                EXPECT_EQ(out, Reference(templ, contacts[c], tokens, tagline))
                    << Utf8FromUtf16(templ) << " / contact " << c << " / tagline " << tagline;
                // The one-call form has to give the same text as the prepared one.
                EXPECT_EQ(PersonalizeForContact(templ, contacts[c], tokens, tagline), out);
            }
        }
    }
}

// Shows only that the two forms agree; fixed expected results for the folding are in
// CountedTextTest.
TEST(PersonaliserTest, CountedTextInPlaceMatchesTheCopy) {
    const std::vector<std::u16string> texts{
        u"",    u"   ",     u"a",        u" a\r\nb ",  u"\r\n\r\nx\r\n\r\n",
        u"x\r", u"\rx\r\n", u"a\r\r\nb", u"\t\v\fz\f", u"\u20ac \u0141\r\n\U0001F600",
    };
    for (const std::u16string& text : texts) {
        std::u16string inPlace = text;
        MakeCountedTextInPlace(inPlace);
        EXPECT_EQ(inPlace, MakeCountedText(text)) << Utf8FromUtf16(text);
    }
}

TEST(PersonaliserTest, ConversionIntoABufferMatchesTheCopy) {
    // Two of the texts are not valid UTF-8, and both forms must treat them alike. The last one is
    // given its length because a plain literal would end at the zero byte.
    const std::vector<std::string> texts{
        "",        "plain",    "Zo\xc3\xab",          "\xf0\x9f\x98\x80",
        "caf\xe9", "\x80\x9f", std::string(200, 'x'), std::string("a\0b", 3)};
    // One buffer serves all the texts. It starts out long, and later 3 units follow 200, so units
    // left from a longer text would be noticed.
    std::u16string buffer = u"a longer text than some of the texts below hold";
    for (const std::string& text : texts) {
        AssignUtf16FromUtf8(buffer, text);
        EXPECT_EQ(buffer, Utf16FromUtf8(text)) << text;
    }
}

}  // namespace
}  // namespace missivant
