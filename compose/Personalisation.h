// Personalisation tokens: the mail-merge tokens of a message text ("{First Name}",
// ...), how a text is recognised as personalised, how much the tokens add while
// the text is typed, and the text one contact receives. Pure functions over a
// CPersonalisationTokens value, which CurrentPersonalisationTokens() fills from the
// settings (custom field names, personal signature) and the link prefixes; any
// thread may call them. Texts are UTF-16; lengths count UTF-16 units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace missivant {

class CContactEntryW;

inline constexpr std::u16string_view kTokenTitle = u"{Title}";
inline constexpr std::u16string_view kTokenFirstName = u"{First Name}";
inline constexpr std::u16string_view kTokenSurname = u"{Surname}";
inline constexpr std::u16string_view kTokenDisplayName = u"{Display Name}";
inline constexpr std::u16string_view kTokenMobileNo = u"{Mobile No}";
inline constexpr std::u16string_view kTokenSignature = u"{Signature}";
// What an empty contact field becomes; a text holding it cannot be sent.
inline constexpr std::u16string_view kMissingFieldMarker = u"[???]";

// The token set in force: the five custom tokens take their names from the
// settings, "{Signature}" the personal signature, and the click link one of two
// hosts of the rich-message service (the click-link host while the tagline discount
// is on, the short-link host while it is off).
struct CPersonalisationTokens {
    std::array<std::u16string, 5> customNames;  // "Custom 1" ... by default
    std::u16string signature;                   // PrsSignature
    bool offerSignature = false;                // UsePrsSignature
    std::string clickLinkHost;                  // e.g. "lc.example.com"
    std::string shortLinkHost;

    // "{" + name + "}" of custom field `index` (0..4).
    std::u16string CustomToken(int index) const;
    // The ten field tokens in replacement order: title, first name, surname, display
    // name, mobile number, custom 1..5.
    std::vector<std::u16string> FieldTokens() const;
    // The tokens the token list offers, in order; "{Signature}" only while offered.
    std::vector<std::u16string> InsertableTokens() const;
};

// The token set of the settings and the service's link prefixes.
CPersonalisationTokens CurrentPersonalisationTokens();

// The link host for the tagline state, or the placeholder "{https://<host>/link}"
// that stands for a contact's click link in a message text.
std::string GetLinkHost(const CPersonalisationTokens& tokens, bool placeholder, bool tagline);

// Trims `text`; an empty result becomes "[???]".
void FillMissingField(std::u16string& text);

// The text one contact receives. Every token of `templ` is replaced in one pass (a
// contact field that holds a token's text stays as it is); empty fields become
// "[???]"; the click-link placeholder of the tagline state becomes the contact's
// click link, ServiceLinkAddress(<host>, "/<contact's link code>"), set off by blanks
// from the text around it.
std::u16string PersonalizeForContact(std::u16string_view templ, const CContactEntryW& contact,
                                     const CPersonalisationTokens& tokens, bool tagline);

// A template made ready for many contacts: its tokens are found once, and each
// contact's text is written into a buffer the caller keeps from one contact to the
// next, the fields read in place. Gives the text PersonalizeForContact gives.
class CPersonaliser {
public:
    CPersonaliser(std::u16string_view templ, const CPersonalisationTokens& tokens, bool tagline);
    // Sets `out` to the text `contact` receives.
    void Apply(const CContactEntryW& contact, std::u16string& out);

private:
    // What a piece of the template stands for: a field (title, first name, surname,
    // display name, mobile number, custom 1..5), the signature, the click link, or
    // the template's own text.
    enum Kind : std::uint8_t { kSignature = 10, kLink = 11, kLiteral = 12 };
    struct Piece {
        std::uint32_t begin;
        std::uint32_t length;
        std::uint8_t kind;
    };
    std::u16string templ_;
    std::vector<Piece> pieces_;
    std::u16string signature_;
    std::u16string linkBase_;  // the click links' address before the contact's code
    std::u16string display_;
    std::u16string linked_;
    std::vector<std::size_t> links_;
};

// True when the body holds one of the ten field tokens or "{Signature}" (the link
// placeholder alone is not personalisation).
bool IsPersonalised(std::u16string_view body, const CPersonalisationTokens& tokens);

// The characters the tokens are estimated to add while the text is typed: each token
// kind present counts once ({Title} 10, {First Name} 20, {Surname} 20,
// {Display Name} 50, {Mobile No} 20, a custom token 20, {Signature} the signature's
// length), the sum times 0.65 cut to a whole number. `kinds` receives the number of
// token kinds found.
int EstimatePersonalisationExtra(std::u16string_view body, const CPersonalisationTokens& tokens, int& kinds);

// The body's length without its ten field tokens ("{Signature}" stays and counts
// its 11 characters). A line break counts once, as it is sent.
int GetTokenFreeLength(std::u16string_view body, const CPersonalisationTokens& tokens);

// The body with the ten field tokens, "{Signature}" and, when `linkPlaceholder`, the
// click-link placeholder of the tagline state removed: what the escape count of a
// personalised template is taken from.
std::u16string RemoveTokens(std::u16string_view body, const CPersonalisationTokens& tokens,
                            bool linkPlaceholder, bool tagline);

}  // namespace missivant
