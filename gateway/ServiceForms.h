// The form bodies of the service's message interface, composed exactly as the
// service expects them: fields in its order, user name and password in the GSM
// encoding, message texts in the GSM or Unicode hex encoding, and every other
// outside value (sender, numbers, codes) percent-encoded. Pure functions; the
// calls that post them are in ServiceApi.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// Default ports of the message interface (a port of -1 in the settings).
constexpr int kMessageApiPort = 5567;
constexpr int kRegistrationApiPort = 7512;
constexpr int kSchemeDefaultPort = 0;

// Paths of the operations.
inline constexpr char kSendSmsPath[] = "/eapi/submission/send_sms/2/2.0";
inline constexpr char kSendBatchPath[] = "/eapi/submission/send_batch/1/1.0";
inline constexpr char kGetCreditsPath[] = "/eapi/user/get_credits/1/1.1";
inline constexpr char kGetStatusReportPath[] = "/eapi/status_reports/get_report/2/2.0";
inline constexpr char kGetInboxPath[] = "/eapi/reception/get_inbox/1/1.1";
inline constexpr char kRegisterPath[] = "/eapi/registration/register/1/1.1/";
inline constexpr char kClaimCreditsPath[] = "/eapi/registration/claim_credits/1/1.0/";
inline constexpr char kClaimVoucherPath[] = "/eapi/voucher/claim/1/1.0/";
inline constexpr char kLoginSessionPath[] = "/login_session.mc";
inline constexpr char kXmlRpcPath[] = "/xmlrpc/1.0";

// The first line of every batch's data.
inline constexpr char kBatchDataHeader[] = "batch_data=msisdn,message\n";

// What a single send carries.
struct SendSmsFields {
    std::string userName;
    std::string password;
    std::vector<std::string> numbers;
    std::string text;  // the narrow (UTF-8) message text
    bool allowConcatenation = false;
    int maxParts = 0;
    bool scheduled = false;
    std::int64_t scheduledTime = 0;  // seconds since 1970 UTC, sent as local time
    int messageClass = 2;
    std::uint32_t duplicateStop = 0;
    std::string sender;
    std::u16string utf16Text;  // the UTF-16 text, when the message has one
    bool hasUtf16Text = false;
    bool unicode = false;
};

// What a batch send carries besides its data.
struct SendBatchFields {
    std::string userName;
    std::string password;
    std::string batchData;  // begins with kBatchDataHeader
    bool scheduled = false;
    std::int64_t scheduledTime = 0;
    int messageClass = 2;
    std::uint32_t duplicateStop = 0;
    std::string sender;
    bool unicode = false;
};

// The address prefixes of the links a batch may carry: the rich-message
// service's click links ("r") and the short-link service's links ("c").
// Deployment values: strings 25112 and 25113 of the string table (a resource
// library may override them) unless SetLinkPrefixes has set others; while
// MISSIVANT_SERVICE_URL names the service, both are that address.
struct LinkPrefixes {
    std::string richClickLink;
    std::string shortLink;
};
LinkPrefixes GetLinkPrefixes();
void SetLinkPrefixes(LinkPrefixes prefixes);
// The one rule for every address of the service that the program builds for a
// browser or a message text (the recipients' card links, the phone preview, the
// reply-link page, the account pages): "https://<host><path>"; while
// MISSIVANT_SERVICE_URL names the service, that address (its scheme, host and
// port) takes the place of "https://<host>", as it does for every request.
std::string ServiceLinkAddress(std::string_view host, std::string_view path);

// User name or password: GSM-encoded; an empty value stays empty.
std::string EncodeCredential(std::string_view value);

// The send body; false when the message text cannot be encoded (it is empty).
bool BuildSendSmsBody(const SendSmsFields& fields, std::string_view sourceIdParameter, std::string& body);

// The marker letter of a batch's links: "r", "c" or "". A link counts in its
// plain or encoded form, under "http://" or "https://" whichever the prefix says.
std::string BatchLinkMarker(std::string_view batchData, const LinkPrefixes& prefixes);
std::string BuildSendBatchBody(const SendBatchFields& fields, std::string_view sourceIdParameter,
                               const LinkPrefixes& prefixes);

// Appends one recipient line of a personalised batch: the number (percent-encoded)
// and the text (Unicode hex, or the wide GSM encoding with quote escaping), each in
// double quotes. False when the text is empty (the line is still written).
bool AppendBatchLine(std::string& batchData, std::u16string_view number, std::u16string_view text,
                     bool unicode);

std::string BuildCredentialsBody(std::string_view userName, std::string_view password);
std::string BuildStatusReportBody(std::string_view userName, std::string_view password,
                                  std::uint32_t batchId);
std::string BuildInboxBody(std::string_view userName, std::string_view password, int lastRetrievedId);
std::string BuildClaimCreditsBody(std::string_view userName, std::string_view password,
                                  std::string_view registrationCode);
std::string BuildClaimVoucherBody(std::string_view userName, std::string_view password,
                                  std::string_view voucherId);
std::string BuildLoginSessionBody(std::string_view sourceIdParameter, std::string_view userName,
                                  std::string_view password);

}  // namespace missivant
