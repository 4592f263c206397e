// Personalisation tokens: one contact's text, recognition, the typing estimate and
// the token-free length.
#include <gtest/gtest.h>

#include "compose/Personalisation.h"
#include "gateway/ServiceForms.h"
#include "platform/TextCodec.h"
#include "storage/ContactEntry.h"

namespace missivant {
namespace {

CPersonalisationTokens Tokens() {
    CPersonalisationTokens t;
    // The five names become tokens in braces, such as {Birthday}. The signature is 6 units long, a
    // number that the estimate test relies on.
    t.customNames = {u"Birthday", u"Custom 2", u"Custom 3", u"Custom 4", u"Team"};
    t.signature = u"-- Ann";
    t.clickLinkHost = "lc.example.com";
    t.shortLinkHost = "s.example.com";
    return t;
}

CContactEntryW Contact() {
    CContactEntryW c;
    c.titleW = u"Dr";
    c.firstNameW = u"Anna";
    c.surnameW = u"Berg";
    // Differs from first name plus surname, so a result shows whether the display name was read or
    // put together as Anna Berg.
    c.displayNameW = u"Anna B";
    c.formattedNumberW = u"447700900001";
    // Only the first and the last custom field are filled; the empty ones between them give the
    // missing-field marker.
    c.customW = {u"1 May", u"", u"", u"", u"Blue"};
    c.linkCodeW = u"Xy9";
    return c;
}

// adjust changes the standard contact or tokens for one case and may be left empty. tagline
// selects the click-link host when true and the short-link host when false.
struct Case {
    const char* name;
    std::u16string templ;
    std::function<void(CContactEntryW&, CPersonalisationTokens&)> adjust;
    bool tagline;
    std::u16string expected;
};

TEST(PersonalisationTest, OneContactsText) {
    const std::vector<Case> cases{
        {"every field",
         u"{Title} {First Name} {Surname} ({Display Name}) {Mobile No} {Birthday} {Team}{Signature}",
         {},
         true,
         u"Dr Anna Berg (Anna B) 447700900001 1 May Blue-- Ann"},
        {"missing title", u"Dear {Title} {Surname}", [](CContactEntryW& c, auto&) { c.titleW.clear(); }, true,
         u"Dear [???] Berg"},
        {"title of blanks", u"{Title}", [](CContactEntryW& c, auto&) { c.titleW = u"   "; }, true, u"[???]"},
        {"fields trimmed", u"<{First Name}>", [](CContactEntryW& c, auto&) { c.firstNameW = u"  Anna "; },
         true, u"<Anna>"},
        {"display name from the names", u"{Display Name}",
         [](CContactEntryW& c, auto&) { c.displayNameW.clear(); }, true, u"Anna Berg"},
        {"no names at all", u"{Display Name}",
         [](CContactEntryW& c, auto&) {
             // With the display name empty the other two names are used, and each missing one is
             // filled first, so two markers appear with a blank between them.
             c.displayNameW.clear();
             c.firstNameW.clear();
             c.surnameW.clear();
         },
         true, u"[???] [???]"},
        {"empty custom field", u"{Custom 2}", {}, true, u"[???]"},
        {"empty signature vanishes", u"Hi{Signature}!",
         [](auto&, CPersonalisationTokens& t) { t.signature.clear(); }, true, u"Hi!"},
        {"custom field without a name", u"x{}y",
         [](auto&, CPersonalisationTokens& t) { t.customNames[0].clear(); }, true, u"x1 Mayy"},
        {"other letter case stays",
         u"{title} {FirstName} {first name}",
         {},
         true,
         u"{title} {FirstName} {first name}"},
        {"a field holding a token stays", u"{Title} {First Name}",
         [](CContactEntryW& c, auto&) { c.titleW = u"{Mobile No}"; }, true, u"{Mobile No} Anna"},
        {"a field holding the link stays", u"{First Name}",
         [](CContactEntryW& c, auto&) { c.firstNameW = u"{https://lc.example.com/link}"; }, true,
         u"{https://lc.example.com/link}"},
        {"link after a blank at the end",
         u"See {https://lc.example.com/link}",
         {},
         true,
         u"See https://lc.example.com/Xy9 "},
        {"link between letters",
         u"a{https://lc.example.com/link}b",
         {},
         true,
         u"a https://lc.example.com/Xy9 b"},
        {"link starting the text",
         u"{https://lc.example.com/link}x",
         {},
         true,
         u"https://lc.example.com/Xy9x"},
        {"short-link host without the tagline",
         u"a {https://s.example.com/link} b",
         {},
         false,
         u"a https://s.example.com/Xy9 b"},
        {"the other host is not replaced",
         u"a {https://s.example.com/link}",
         {},
         true,
         u"a {https://s.example.com/link}"},
        {"Unicode fields", u"Cze\u015b\u0107 {First Name}",
         [](CContactEntryW& c, auto&) { c.firstNameW = u"\u0141ukasz"; }, true,
         u"Cze\u015b\u0107 \u0141ukasz"},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case keep one adjustment from reaching the next.
        CContactEntryW contact = Contact();
        CPersonalisationTokens tokens = Tokens();
        // Calling an empty std::function throws, hence the test before the call.
        if (c.adjust) c.adjust(contact, tokens);
        EXPECT_EQ(Utf8FromUtf16(PersonalizeForContact(c.templ, contact, tokens, c.tagline)),
                  Utf8FromUtf16(c.expected))
            << c.name;
    }
}

TEST(PersonalisationTest, RecognisingAPersonalisedText) {
    const CPersonalisationTokens tokens = Tokens();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsPersonalised(u"x " + tokens.CustomToken(i), tokens)) << i;
    EXPECT_TRUE(IsPersonalised(u"{Signature}", tokens));
    EXPECT_TRUE(IsPersonalised(u"Hi {Mobile No}", tokens));
    // A link placeholder alone does not make a text personalised, and neither does a token in
    // other letter case or one without its closing brace.
    EXPECT_FALSE(IsPersonalised(u"See {https://lc.example.com/link}", tokens));
    EXPECT_FALSE(IsPersonalised(u"{first name} {Title", tokens));
}

// Each kind has an assumed length: 20 for a plain field, 40 for the display name, and its real
// length for the signature. The sum is multiplied by 0.65 and the fraction dropped, so 66 gives
// 42.9 and then 42. A token that is repeated adds nothing more.
TEST(PersonalisationTest, EstimateCountsEachKindOnce) {
    const CPersonalisationTokens tokens = Tokens();
    struct Row {
        std::u16string body;
        int extra;
        int kinds;
    };
    const std::vector<Row> rows{
        {u"plain", 0, 0},
        {u"{First Name} and {First Name}", 13, 1},               // 20 x 0.65
        {u"{Title}{Display Name}", 39, 2},                       // 60 x 0.65
        {u"{Mobile No}{Birthday}{Team}{Signature}", 42, 4},      // (20+20+20+6) x 0.65 = 42.9
        {u"{Title}{First Name}{Surname}{Display Name}", 65, 4},  // 100 x 0.65
    };
    for (const Row& r : rows) {
        // Starts at a value that no row expects, so the plain row proves that 0 is really written.
        int kinds = -1;
        EXPECT_EQ(EstimatePersonalisationExtra(r.body, tokens, kinds), r.extra) << Utf8FromUtf16(r.body);
        EXPECT_EQ(kinds, r.kinds) << Utf8FromUtf16(r.body);
    }
}

TEST(PersonalisationTest, TokenFreeLengthKeepsTheSignatureToken) {
    const CPersonalisationTokens tokens = Tokens();
    // Taking the token out leaves Hi, a blank and the exclamation mark, 4 units.
    EXPECT_EQ(GetTokenFreeLength(u"Hi {First Name}!", tokens), 4);
    // The signature token is counted as typed: nine letters and two braces.
    EXPECT_EQ(GetTokenFreeLength(u"{Signature}", tokens), 11);
    // The CRLF counts once, and the line break before the removed token still counts although it
    // now ends the text: a, break, b, break.
    EXPECT_EQ(GetTokenFreeLength(u"a\r\nb\n{Team}", tokens), 4);
    EXPECT_EQ(
        Utf8FromUtf16(RemoveTokens(u"{Title}^{Signature}{https://lc.example.com/link}", tokens, true, true)),
        "^");
    // With the third argument false the link placeholder stays; in the call above it was true and
    // the placeholder went.
    EXPECT_EQ(Utf8FromUtf16(RemoveTokens(u"{https://lc.example.com/link}", tokens, false, true)),
              "{https://lc.example.com/link}");
}

TEST(PersonalisationTest, LinkHostsAndTheTokenList) {
    CPersonalisationTokens tokens = Tokens();
    // The second argument chooses between the bare host and the whole placeholder in braces, the
    // third between the click-link and the short-link host.
    EXPECT_EQ(GetLinkHost(tokens, false, true), "lc.example.com");
    EXPECT_EQ(GetLinkHost(tokens, true, false), "{https://s.example.com/link}");
    std::vector<std::u16string> list = tokens.InsertableTokens();
    // Five fixed tokens come first and the five custom ones follow from index 5. The signature is
    // listed only when it is offered, and then last.
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0], u"{Title}");
    EXPECT_EQ(list[5], u"{Birthday}");
    tokens.offerSignature = true;
    list = tokens.InsertableTokens();
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list.back(), u"{Signature}");
    std::u16string field = u"  ";
    // Works in place, and a field of blanks alone is treated as missing.
    FillMissingField(field);
    EXPECT_EQ(field, u"[???]");
}

// The click links a row carries are the ones the send marks its batch by, with the
// deployment's link prefixes (click links for the tagline discount, short links
// without it).
TEST(PersonalisationTest, RowLinksAreMarkedByTheSend) {
    // These are the current settings and not the fixed tokens above, so the template takes its
    // placeholder from GetLinkHost instead of spelling out a host.
    const CPersonalisationTokens tokens = CurrentPersonalisationTokens();
    struct LinkCase {
        bool tagline;
        const char* marker;
    };
    for (const LinkCase& c : {LinkCase{true, "r"}, LinkCase{false, "c"}}) {
        const std::u16string templ =
            u"Hi {First Name} see " + Utf16FromUtf8(GetLinkHost(tokens, true, c.tagline));
        const std::u16string text = PersonalizeForContact(templ, Contact(), tokens, c.tagline);
        // Makes sure that the placeholder was replaced by a link, since the marker check below
        // means nothing without one.
        ASSERT_NE(text.find(u"https://"), std::u16string::npos) << Utf8FromUtf16(text);
        std::string batch;
        ASSERT_TRUE(AppendBatchLine(batch, u"447700900001", text, false));
        // The marker is worked out from the finished batch and the configured prefixes, so
        // personalisation and sending must agree on the form of a link: r with the tagline, c
        // without it.
        EXPECT_EQ(BatchLinkMarker(batch, GetLinkPrefixes()), c.marker) << batch;
    }
}

}  // namespace
}  // namespace missivant
