// The grammar of the rich-message service's calls: the common fields
// "sUsername", "sPassword", "sDomainID", then each call's own, in order, nothing
// missing or added. Every value is percent-encoded (letters and digits stand for
// themselves, every other byte is "%XX"), so a Base64 text or a number with "+"
// cannot be misread; the Base64 fields must decode.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/service-sim/RequestGrammar.h"
#include "tools/service-sim/SimForm.h"

namespace missivant::sim {

namespace {

// Checks a form body against an ordered list of fields, each paired with a function that tests its
// still-encoded value. CheckRichMessageGrammar picks the list from the path: reply-link calls
// build theirs in CheckReplyLink, the others take theirs from the Rules() table behind three
// common fields. The body is then compared position by position, and the first mismatch is
// returned as the reason. An empty result means that the body passes.
constexpr std::string_view kPrefix = "/plovenda_api.asmx/";

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// An empty value passes. "a%2Bb" passes, "a+b" fails at the plus sign, and "%4" fails because the
// bounds test finds no second hex digit.
bool Encoded(std::string_view v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
        if (c == '%' && i + 2 < v.size() && IsHex(v[i + 1]) && IsHex(v[i + 2])) {
            // Skips the two hex digits; the loop's own step then passes the percent sign.
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

// Tests the decoded text, so "-5" and "%2D5" both pass. The number of digits is not limited, so
// passing does not mean that the value fits an integer type.
bool Number(std::string_view v) {
    const std::string d = PercentDecode(v);
    std::size_t start = !d.empty() && d[0] == '-' ? 1 : 0;
    // Refuses both the empty value and a lone "-", which have no digit after the optional sign.
    if (start >= d.size()) return false;
    for (std::size_t i = start; i < d.size(); ++i)
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}

// Encoded runs first, so PercentDecode is given only complete escapes.
bool Base64Value(std::string_view v) {
    return Encoded(v) && DecodeBase64(PercentDecode(v)).has_value();
}

// For fields that may be empty; NonEmptyText is the variant for those that may not.
bool Text(std::string_view v) {
    return Encoded(v);
}

bool NonEmptyText(std::string_view v) {
    return !v.empty() && Encoded(v);
}

// Commas and plus signs must themselves be escaped: "%2B2782%2C%2B2783" passes, while a bare comma
// already fails in Encoded. An empty list passes.
bool BatchNumbers(std::string_view v) {
    if (!Encoded(v)) return false;
    const std::string d = PercentDecode(v);
    for (char c : d)
        if (!((c >= '0' && c <= '9') || c == ',' || c == '+')) return false;
    return true;
}

using Check = bool (*)(std::string_view);
// The fields a call adds after the three common ones, in the order they must be sent. The names
// are views and do not own their text, so they must point to literals or other lasting strings.
struct Rule {
    std::string_view operation;
    std::vector<std::pair<std::string_view, Check>> fields;
};

// The table is built on the first call and then kept, so pointers to its rules stay valid for
// later use.
const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = {
        {"GetNextRichMessageID", {}},
        {"GetRichMessageProperties", {{"sRichMessageID", Number}}},
        {"GetResponseRecords", {{"sPreviousResponseID", Number}, {"sMaxRows", Number}}},
        {"GetBatchSummary", {{"sRichMessageID", Number}, {"sSequenceID", Number}}},
        {"SaveBatchData",
         {{"sRichMessageID", Number},
          {"sSequenceID", Number},
          {"sMessageID", Number},
          {"sBatchData", BatchNumbers}}},
        {"SaveHtmlData", {{"sRichMessageID", Number}, {"sHtmlData", Base64Value}}},
        {"SaveImageData",
         {{"sRichMessageID", Number}, {"sTokenName", NonEmptyText}, {"sImageDataBase64", Base64Value}}},
        {"SaveObjectData",
         {{"sRichMessageID", Number},
          {"sTokenName", NonEmptyText},
          {"sObjectDataBase64", Base64Value},
          {"sObjectType", Text},
          {"sMetaDataBase64", Text}}},
    };
    return rules;
}

}  // namespace

static std::string CheckFields(std::string_view body,
                        const std::vector<std::pair<std::string_view, Check>>& expected) {
    const FormFields form = ParseForm(body);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // This test must come before form[i] is read, as a body that is too short has no such
        // element.
        if (i >= form.size()) return "expected field \"" + std::string(expected[i].first) + "\" at the end";
        // A missing, misplaced or misspelt field shows up here as a wrong name: if "senderID" is
        // left out, the reason names it together with the field found in its place.
        if (form[i].first != expected[i].first)
            return "expected field \"" + std::string(expected[i].first) + "\", found \"" + form[i].first +
                   "\"";
        if (!expected[i].second(form[i].second))
            return "field \"" + std::string(expected[i].first) + "\" has a malformed value";
    }
    // The loop has shown that every expected field is there, so the element at expected.size() is
    // the first surplus one.
    if (form.size() > expected.size()) return "unexpected field \"" + form[expected.size()].first + "\"";
    return {};
}

// Builds the list in sending order, so each push_back must keep its place. The single call has 15
// fields; the batch call has 14, as it lacks "messageText" and ends with a different list field.
static std::string CheckReplyLink(std::string_view path, std::string_view body) {
    const bool batch = path == "/vantiro_api.asmx/add_sentbox_batch";
    if (!batch && path != "/vantiro_api.asmx/add_sentbox_item") return "unknown call";
    std::vector<std::pair<std::string_view, Check>> expected = {
        {"siteID", Number}, {"username", NonEmptyText}, {"password", NonEmptyText}, {"senderID", Text}};
    if (!batch) expected.push_back({"messageText", Text});
    for (std::string_view name : {"messageStatus", "messageID", "serverMessageID", "securityType", "pinType"})
        expected.push_back({name, Number});
    expected.push_back({"pinValue", Text});
    for (std::string_view name : {"replyLevel", "sequenceID", "linkID"}) expected.push_back({name, Number});
    expected.push_back(
        {batch ? "pipeDelimitedMobileNumberMessagePairs" : "pipeDelimitedMobileNumbers", NonEmptyText});
    return CheckFields(body, expected);
}

// The first 18 characters are exactly "/vantiro_api.asmx/". Taking substr from position 0 is valid
// for a shorter path too, which then simply does not match.
std::string CheckRichMessageGrammar(std::string_view path, std::string_view body) {
    if (path.substr(0, 18) == "/vantiro_api.asmx/") return CheckReplyLink(path, body);
    if (path.substr(0, kPrefix.size()) != kPrefix) return {};
    const std::string_view operation = path.substr(kPrefix.size());
    const Rule* rule = nullptr;
    for (const Rule& r : Rules())
        if (r.operation == operation) rule = &r;
    // An unknown operation is refused before its body is looked at.
    if (rule == nullptr) return "unknown call \"" + std::string(operation) + "\"";
    // The common fields are put in front of a fresh copy of the rule's own, leaving the shared
    // table unchanged. GetNextRichMessageID has none of its own, so it expects exactly these
    // three.
    std::vector<std::pair<std::string_view, Check>> expected = {
        {"sUsername", NonEmptyText}, {"sPassword", NonEmptyText}, {"sDomainID", Number}};
    expected.insert(expected.end(), rule->fields.begin(), rule->fields.end());
    const FormFields form = ParseForm(body);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i >= form.size()) return "expected field \"" + std::string(expected[i].first) + "\" at the end";
        if (form[i].first != expected[i].first)
            return "expected field \"" + std::string(expected[i].first) + "\", found \"" + form[i].first +
                   "\"";
        // The check gets the value as it was sent, because decoding it first would hide characters
        // that should have been escaped.
        if (!expected[i].second(form[i].second))
            return "field \"" + std::string(expected[i].first) + "\" has a malformed value";
    }
    if (form.size() > expected.size()) return "unexpected field \"" + form[expected.size()].first + "\"";
    return {};
}

}  // namespace missivant::sim
