/*
 * Form bodies are assembled here as plain strings, in a fixed field order, with texts and
 * credentials passed through the encoders first. The send builders share the sender and time
 * helpers, and most account requests start from the same credentials pair. Batch rows are encoded
 * one at a time by AppendBatchLine and later placed in the body as they are, so link detection has
 * to search encoded text. The link prefixes are the only state kept here, behind their own mutex.
 */
#include "gateway/ServiceForms.h"

#include <ctime>
#include <mutex>
#include <optional>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceStrings.h"
#include "gateway/UrlEncoding.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

// A function-local static exists from its first use, so code running during static initialisation
// can already lock it.
std::mutex& PrefixMutex() {
    static std::mutex mutex;
    return mutex;
}

// Set by SetLinkPrefixes; until then the string table's.
std::optional<LinkPrefixes>& Prefixes() {
    // An empty optional means that nothing was set, which differs from prefixes deliberately set
    // to empty strings.
    static std::optional<LinkPrefixes> prefixes;
    return prefixes;
}

// "repliable=0&sender=..." with a sender, else "repliable=1"; the flag says which.
std::string SenderPart(std::string_view sender, bool& hasSender) {
    // Trimming comes first, so a sender made only of blanks counts as none and the message stays
    // repliable.
    const std::string trimmed = TrimBlanks(sender);
    hasSender = !trimmed.empty();
    return hasSender ? "repliable=0&sender=" + FormEncodeValue(trimmed) : std::string("repliable=1");
}

std::string LocalTimeText(std::int64_t t) {
    const std::tm tm = LocalTime(t);
    // The format yields 19 characters for a four-digit year, which leaves ample room in 32 bytes.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// The form a link takes inside GSM-encoded text: letters and digits as they
// are, every other byte as a lower-case escape (the dots too).
std::string EncodedLinkPrefix(std::string_view prefix) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : prefix) {
        // The unsigned value keeps bytes above 127 from becoming negative table indexes after the
        // shift.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            out += ch;
        } else {
            out += '%';
            // High half first, then low: '/' is 0x2F and becomes "%2f", '.' becomes "%2e".
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

bool Contains(std::string_view text, std::string_view part) {
    // An empty part is found at position 0 of every text, so without this check an unset prefix
    // would mark every batch as holding a link.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// The same address under the other scheme: links are written "https://" while the
// deployment's prefixes may say "http://", and the other way round.
std::string OtherScheme(std::string_view prefix) {
    constexpr std::string_view kPlain = "http://";
    constexpr std::string_view kSecure = "https://";
    if (prefix.substr(0, kSecure.size()) == kSecure)
        return std::string(kPlain).append(prefix.substr(kSecure.size()));
    if (prefix.substr(0, kPlain.size()) == kPlain)
        return std::string(kSecure).append(prefix.substr(kPlain.size()));
    return {};
}

// The batch holds a link of that prefix, plain or encoded, under either scheme.
bool HoldsLink(std::string_view batchData, std::string_view prefix) {
    for (const std::string& form : {std::string(prefix), OtherScheme(prefix)}) {
        if (form.empty()) continue;
        // Up to four searches per prefix: two schemes, each as written and in escaped form.
        if (Contains(batchData, form) || Contains(batchData, EncodedLinkPrefix(form))) return true;
    }
    return false;
}

}  // namespace

// Prefixes set explicitly come first, then the override address, then the string table.
LinkPrefixes GetLinkPrefixes() {
    {
        // The block ends the lock before the service context is consulted, so the two mutexes are
        // never held together here. The prefixes are copied out while still locked.
        std::lock_guard lock(PrefixMutex());
        if (Prefixes()) return *Prefixes();
    }
    // A service address that replaces the configured one serves the links too.
    if (ServiceUrl url; GetServiceContext().GetServiceUrlOverride(url)) {
        // The closing slash ends the host part, so an address that merely begins with the same
        // characters does not match.
        const std::string base = ServiceUrlText(url) + "/";
        return LinkPrefixes{base, base};
    }
    return LinkPrefixes{ServiceString(res::IDS_RICH_LINK_PREFIX), ServiceString(res::IDS_SHORT_LINK_PREFIX)};
}

// The path is appended unchanged, so it has to bring its own leading slash.
std::string ServiceLinkAddress(std::string_view host, std::string_view path) {
    ServiceUrl url;
    std::string address =
        GetServiceContext().GetServiceUrlOverride(url) ? ServiceUrlText(url) : std::string("https://").append(host);
    return address.append(path);
}

void SetLinkPrefixes(LinkPrefixes prefixes) {
    std::lock_guard lock(PrefixMutex());
    Prefixes() = std::move(prefixes);
}

std::string EncodeCredential(std::string_view value) {
    std::string out;
    if (!UrlEncodeGsm(value, out, false)) return std::string(value);
    return out;
}

// The message is encoded before body is touched, so on false the caller's body keeps its old
// content. The unicode flag decides first and takes the UTF-16 text as hex; otherwise hasUtf16Text
// chooses between the wide and the narrow GSM encoder.
bool BuildSendSmsBody(const SendSmsFields& f, std::string_view sourceIdParameter, std::string& body) {
    std::string message;
    bool encoded = false;
    if (f.unicode)
        encoded = HexEncodeUtf16(f.utf16Text, message);
    else if (f.hasUtf16Text)
        encoded = UrlEncodeGsmWide(f.utf16Text, message, false);
    else
        encoded = UrlEncodeGsm(f.text, message, false);
    if (!encoded) return false;

    bool hasSender = false;
    const std::string sender = SenderPart(f.sender, hasSender);
    body = "strict_sender_validation=";
    body += hasSender ? "1" : "0";
    if (f.unicode) body += "&dca=16bit";
    // Unicode messages send 0 for both concatenation fields, whatever the caller asked for.
    body += "&allow_concat_text_sms=" + std::to_string(f.unicode ? 0 : (f.allowConcatenation ? 1 : 0));
    body += "&concat_text_sms_max_parts=" + std::to_string(f.unicode ? 0 : f.maxParts);
    body += "&";
    // The parameter already has the form name=value, so it goes in without a key.
    body += sourceIdParameter;
    body += "&" + sender;
    body += "&want_report=1";
    if (f.scheduled) body += "&send_time=" + LocalTimeText(f.scheduledTime);
    body += "&msg_class=" + std::to_string(f.messageClass);
    body += "&stop_dup_id=" + std::to_string(f.duplicateStop);
    body += "&username=" + EncodeCredential(f.userName);
    body += "&password=" + EncodeCredential(f.password);
    body += "&message=" + message;
    body += "&msisdn=";
    // Each number is encoded by itself and the commas are added raw, so they remain separators. An
    // empty list leaves the field present but empty.
    for (std::size_t i = 0; i < f.numbers.size(); ++i) {
        if (i > 0) body += ',';
        body += FormEncodeValue(f.numbers[i]);
    }
    return true;
}

// The rich link is tested first, so a batch holding both kinds gets "r". When both prefixes are
// equal, as under an address override, "c" cannot occur.
std::string BatchLinkMarker(std::string_view batchData, const LinkPrefixes& prefixes) {
    if (HoldsLink(batchData, prefixes.richClickLink)) return "r";
    if (HoldsLink(batchData, prefixes.shortLink)) return "c";
    return {};
}

std::string BuildSendBatchBody(const SendBatchFields& f, std::string_view sourceIdParameter,
                               const LinkPrefixes& prefixes) {
    bool hasSender = false;
    const std::string sender = SenderPart(f.sender, hasSender);
    std::string body(sourceIdParameter);
    // No "&" comes before the marker: it extends the source id's value, turning an ending of
    // "07.05.03" into "07.05.03r". Without links the id is unchanged.
    body += BatchLinkMarker(f.batchData, prefixes);
    body += "&" + sender;
    body += "&want_report=1&dca=";
    body += f.unicode ? "16bit" : "7bit";
    if (f.scheduled) body += "&send_time=" + LocalTimeText(f.scheduledTime);
    body += "&msg_class=" + std::to_string(f.messageClass);
    body += "&stop_dup_id=" + std::to_string(f.duplicateStop);
    body += "&username=" + EncodeCredential(f.userName);
    body += "&password=" + EncodeCredential(f.password);
    body += "&strict_sender_validation=";
    body += hasSender ? "1" : "0";
    body += "&";
    // The batch data goes in last and unencoded, so it must already be in form-ready shape,
    // including any field name it needs.
    body += f.batchData;
    return body;
}

// Adds one row of the form "number","text" and a newline. The quotes, comma and newline are
// written raw, while both values are encoded. The row is appended even when encoding the text
// fails, so a caller that gets false still has that row in batchData.
bool AppendBatchLine(std::string& batchData, std::u16string_view number, std::u16string_view text,
                     bool unicode) {
    std::string encoded;
    const bool ok = unicode ? HexEncodeUtf16(text, encoded) : UrlEncodeGsmWide(text, encoded, true);
    batchData += '"';
    batchData += FormEncodeValue(Utf8FromUtf16(number));
    batchData += "\",\"";
    batchData += encoded;
    batchData += "\"\n";
    return ok;
}

// The common start of the report, inbox and claim bodies; they append their own field after it, so
// it ends without an "&".
std::string BuildCredentialsBody(std::string_view userName, std::string_view password) {
    return "username=" + EncodeCredential(userName) + "&password=" + EncodeCredential(password);
}

std::string BuildStatusReportBody(std::string_view userName, std::string_view password,
                                  std::uint32_t batchId) {
    return BuildCredentialsBody(userName, password) + "&batch_id=" + std::to_string(batchId);
}

std::string BuildInboxBody(std::string_view userName, std::string_view password, int lastRetrievedId) {
    return BuildCredentialsBody(userName, password) + "&last_retrieved_id=" + std::to_string(lastRetrievedId);
}

std::string BuildClaimCreditsBody(std::string_view userName, std::string_view password,
                                  std::string_view registrationCode) {
    return BuildCredentialsBody(userName, password) +
           "&registration_code=" + FormEncodeValue(registrationCode);
}

std::string BuildClaimVoucherBody(std::string_view userName, std::string_view password,
                                  std::string_view voucherId) {
    return BuildCredentialsBody(userName, password) + "&voucher_id=" + FormEncodeValue(voucherId);
}

// The session request uses its own field names, login_username and login_password, so it cannot
// build on BuildCredentialsBody.
std::string BuildLoginSessionBody(std::string_view sourceIdParameter, std::string_view userName,
                                  std::string_view password) {
    return std::string(sourceIdParameter) + "&login_username=" + EncodeCredential(userName) +
           "&login_password=" + EncodeCredential(password);
}

}  // namespace missivant
