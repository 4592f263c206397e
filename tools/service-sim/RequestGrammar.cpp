/*
 * Checks request bodies strictly against the form the simulated service expects and words the
 * refusals. CheckFormGrammar finds the rule for a path, splits the body into Fields and lets the
 * rule take them one after another, so field order matters as much as the values. Rules return an
 * empty string for a good body and otherwise a reason; the helpers below them return false and put
 * the reason in `why`. CheckXmlRpcCall does the same for XML-RPC calls by peeling the text from
 * the front. Fields and values are views into the body, which must outlive the check.
 */
#include "tools/service-sim/RequestGrammar.h"

#include <functional>
#include <utility>
#include <vector>

namespace missivant::sim {
namespace {

// Compares ASCII ranges directly, so the result does not depend on the locale and bytes above 127
// are refused.
bool IsAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// What form encoding leaves as it stands besides letters and digits (a client
// such as curl sends "demo-password" so); the service reads them as themselves.
bool IsUnescapedMark(char c) {
    return c == '-' || c == '.' || c == '_' || c == '~' || c == '*';
}
// The case of hex digits is part of the grammar: GSM escapes and UTF-16 text use lower case, while
// FormValue and the GSM extension codes use upper case.
bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}
bool IsUpperHex(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F');
}

// An empty value is refused, so a field checked with this must hold at least one digit. The length
// is not limited.
bool Digits(std::string_view v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!IsDigit(c)) return false;
    return true;
}

// The GSM percent encoding: letters, digits and the unescaped marks, "%BB%" and an extension code of
// the GSM table in upper-case hex, or "%" and two lower-case hex digits. With
// `rawQuote` a double quote may stand as it is; with `escapedQuote` only as \".
bool GsmText(std::string_view v, bool rawQuote, bool escapedQuote) {
    static constexpr std::string_view kExtensionCodes[] = {"14", "28", "29", "2F", "3C",
                                                           "3D", "3E", "40", "65"};
    // Consumes one unit per turn. "a%0a%BB%65" moves i from 0 to 1, 4 and 10, the end, and passes.
    // An empty text passes too, so callers that need content test for it themselves.
    for (std::size_t i = 0; i < v.size();) {
        const char c = v[i];
        if (IsAlnum(c) || IsUnescapedMark(c)) {
            ++i;
        } else if (c == '"' && rawQuote) {
            ++i;
        } else if (c == '\\' && escapedQuote && i + 1 < v.size() && v[i + 1] == '"') {
            // Both characters are taken together; a backslash before anything else falls through
            // to the refusal.
            i += 2;
        } else if (v.substr(i, 4) == "%BB%" && i + 6 <= v.size()) {
            // The prefix alone is not enough: "%BB%" followed by a code outside the table is
            // refused. Elsewhere an escape with upper-case letters fails, because the next branch
            // takes lower case only.
            bool known = false;
            for (auto code : kExtensionCodes) known = known || v.substr(i + 4, 2) == code;
            if (!known) return false;
            i += 6;
        } else if (c == '%' && i + 2 < v.size() && IsLowerHex(v[i + 1]) && IsLowerHex(v[i + 2])) {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool HexUtf16(std::string_view v) {
    // Each UTF-16 unit takes four digits, so "004100e9" is two units, while "004" and an empty
    // text are refused.
    if (v.empty() || v.size() % 4 != 0) return false;
    for (char c : v)
        if (!IsLowerHex(c)) return false;
    return true;
}

// A percent-encoded outside value: letters, digits and the unescaped marks, or "%"
// and two upper-case hex digits.
bool FormValue(std::string_view v) {
    // The hex case is the reverse of GsmText: "%2B" passes here and "%2b" does not. An empty value
    // passes, so callers that need one check that first.
    for (std::size_t i = 0; i < v.size();) {
        if (IsAlnum(v[i]) || IsUnescapedMark(v[i])) {
            ++i;
        } else if (v[i] == '%' && i + 2 < v.size() && IsUpperHex(v[i + 1]) && IsUpperHex(v[i + 2])) {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool Numbers(std::string_view v) {
    // An empty list passes this check; ReadNumbers in MessageApiEndpoints.cpp is what refuses it.
    if (v.empty()) return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = v.find(',', start);
        const std::string_view number =
            v.substr(start, comma == std::string_view::npos ? v.npos : comma - start);
        // An empty item fails, which rules out doubled, leading and trailing commas. For "1," the
        // second turn starts at the end of the text, where substr still gives a valid empty view.
        if (number.empty() || !FormValue(number)) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

bool SendTime(std::string_view v) {
    // Each 'd' stands for a digit and other characters must match exactly. Only the shape is
    // checked, so a month of 99 passes.
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (v.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (kShape[i] == 'd' ? !IsDigit(v[i]) : v[i] != kShape[i]) return false;
    return true;
}

// "QVRLN.<brand>.07.05.03", with a link marker letter for a batch.
bool SourceId(std::string_view v, bool markerAllowed) {
    constexpr std::string_view kProduct = "QVRLN.";
    constexpr std::string_view kVersion = ".07.05.03";
    if (v.substr(0, kProduct.size()) != kProduct) return false;
    // The version ends in a digit, so dropping a final 'r' or 'c' cannot cut into an unmarked
    // identifier.
    if (markerAllowed && !v.empty() && (v.back() == 'r' || v.back() == 'c')) v.remove_suffix(1);
    // The length test comes first so that the subtraction after it cannot wrap below zero. It also
    // demands at least one character between the product and the version.
    if (v.size() <= kProduct.size() + kVersion.size() || v.substr(v.size() - kVersion.size()) != kVersion)
        return false;
    for (char c : v.substr(kProduct.size(), v.size() - kProduct.size() - kVersion.size()))
        if (!IsAlnum(c)) return false;
    return true;
}

// The lines of a batch: "msisdn,message\n" and one "\"number\",\"text\"\n" per recipient.
bool BatchData(std::string_view v, bool unicode, std::string& why) {
    constexpr std::string_view kHeader = "msisdn,message\n";
    // The comma operator here and below sets the reason and returns false in one statement.
    if (v.substr(0, kHeader.size()) != kHeader)
        return why = "batch_data does not begin with its header", false;
    v.remove_prefix(kHeader.size());
    if (v.empty()) return why = "batch_data has no recipient line", false;
    int line = 0;
    while (!v.empty()) {
        // Recipient lines are numbered from 1, without counting the header.
        ++line;
        const std::size_t end = v.find('\n');
        if (end == std::string_view::npos)
            return why = "batch line " + std::to_string(line) + " has no line end", false;
        std::string_view l = v.substr(0, end);
        v.remove_prefix(end + 1);
        // A raw comma is valid in neither field, so the first separator is the only one a
        // well-formed line can have.
        const std::size_t sep = l.find("\",\"");
        if (l.size() < 5 || l.front() != '"' || l.back() != '"' || sep == std::string_view::npos)
            return why = "batch line " + std::to_string(line) + " is not two quoted fields", false;
        // For "27","hi" with its quotes, 9 characters long, sep is 3: the number is the 2
        // characters from offset 1 and the text the 9 - 3 - 4 = 2 characters from offset 6.
        const std::string_view number = l.substr(1, sep - 1);
        const std::string_view text = l.substr(sep + 3, l.size() - sep - 4);
        if (number.empty() || !FormValue(number))
            return why = "batch line " + std::to_string(line) + " has a malformed number", false;
        // Quotes delimit the fields, so a quote inside a 7-bit text must be escaped. An empty
        // 7-bit text passes, an empty Unicode one does not.
        if (unicode ? !HexUtf16(text) : !GsmText(text, false, true))
            return why = "batch line " + std::to_string(line) + " has a malformed text", false;
    }
    return true;
}

// Walks the fields of a form body in order.
class Fields {
public:
    // Splits the body at '&' and each pair at its first '='. Problems do not stop the split but
    // are kept in bad_, where a later bad pair replaces an earlier one; CheckFormGrammar reads it
    // before any rule runs.
    explicit Fields(std::string_view body) {
        std::size_t start = 0;
        while (start < body.size()) {
            std::size_t end = body.find('&', start);
            if (end == std::string_view::npos) end = body.size();
            const std::string_view pair = body.substr(start, end - start);
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                bad_ = "field \"" + std::string(pair) + "\" has no '='";
            } else if (pair.find('=', eq + 1) != std::string_view::npos) {
                bad_ = "field \"" + std::string(pair.substr(0, eq)) + "\" has a raw '=' in its value";
            }
            // Without '=', eq is npos and min() makes the whole pair the name, with an empty
            // value.
            fields_.emplace_back(pair.substr(0, std::min(eq, pair.size())),
                                 eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
            start = end + 1;
        }
        // A final '&' yields no pair, as the loop ends once start reaches the body's size, so it
        // needs its own test.
        if (!body.empty() && body.back() == '&' && !bad_.size()) bad_ = "the body ends with '&'";
    }

    const std::string& Bad() const { return bad_; }
    bool AtEnd() const { return next_ == fields_.size(); }
    std::string Extra() const { return AtEnd() ? std::string() : std::string(fields_[next_].first); }

    // The next field when it has this name.
    bool Take(std::string_view name, std::string_view& value) {
        // On a mismatch nothing is consumed and `value` is left alone. That lets rules probe for
        // an optional field and go on with the next name at the same position.
        if (AtEnd() || fields_[next_].first != name) return false;
        value = fields_[next_++].second;
        return true;
    }

private:
    std::vector<std::pair<std::string_view, std::string_view>> fields_;
    std::size_t next_ = 0;
    std::string bad_;
};

using Check = std::function<bool(std::string_view)>;

// Takes a required field and checks its value.
bool Need(Fields& f, std::string_view name, const Check& check, std::string& why,
          std::string_view* out = nullptr) {
    std::string_view v;
    // A missing field and one out of order look the same here; the reason names the field found
    // instead, or says that the body has ended.
    if (!f.Take(name, v)) {
        why = "expected field \"" + std::string(name) + "\"" +
              (f.AtEnd() ? " at the end" : ", found \"" + f.Extra() + "\"");
        return false;
    }
    if (!check(v)) {
        why = "field \"" + std::string(name) + "\" has a malformed value";
        return false;
    }
    // Written only on success, so callers must not use it after a false return.
    if (out) *out = v;
    return true;
}

bool Is(std::string_view v, std::string_view what) {
    return v == what;
}
bool Bit(std::string_view v) {
    return v == "0" || v == "1";
}
bool Credential(std::string_view v) {
    return GsmText(v, false, false);
}
bool SignedDigits(std::string_view v) {
    // Strips one leading minus: "-5" is checked as "5", and "-" alone leaves an empty text, which
    // Digits refuses.
    return Digits(v.substr(!v.empty() && v[0] == '-' ? 1 : 0));
}

bool Credentials(Fields& f, std::string& why) {
    // The user name must come first. Empty values pass, since GsmText accepts them.
    return Need(f, "username", Credential, why) && Need(f, "password", Credential, why);
}

// "repliable=1", or "repliable=0&sender=..." with a sender; `hasSender` says which.
bool SenderPart(Fields& f, bool& hasSender, std::string& why) {
    std::string_view repliable;
    if (!Need(f, "repliable", Bit, why, &repliable)) return false;
    // With repliable=1 no sender is taken, so a stray "sender" is reported by the next Need as the
    // wrong field.
    hasSender = repliable == "0";
    return !hasSender || Need(
                             f, "sender", [](std::string_view v) { return !v.empty() && FormValue(v); }, why);
}

std::string End(Fields& f, std::string why) {
    // Closes a rule: an earlier reason is passed on, otherwise the first field nobody took is
    // reported.
    if (!why.empty()) return why;
    if (!f.AtEnd()) return "unexpected field \"" + f.Extra() + "\"";
    return {};
}

// Rule for a single message. The field order is fixed, with "dca" and "send_time" optional; the
// values that depend on each other are compared once they have been read.
std::string SendSms(Fields& f) {
    std::string why;
    std::string_view strict, concat, parts, ignored;
    if (!Need(f, "strict_sender_validation", Bit, why, &strict)) return why;
    // "dca" appears only for Unicode here, so its absence means 7-bit. In SendBatch it is required
    // and names either encoding.
    const bool unicode = f.Take("dca", ignored);
    if (unicode && ignored != "16bit") return "field \"dca\" must be 16bit here";
    bool hasSender = false;
    if (!Need(f, "allow_concat_text_sms", Bit, why, &concat) ||
        !Need(f, "concat_text_sms_max_parts", Digits, why, &parts) ||
        !Need(
            f, "source_id", [](std::string_view v) { return SourceId(v, false); }, why) ||
        !SenderPart(f, hasSender, why) ||
        !Need(
            f, "want_report", [](std::string_view v) { return Is(v, "1"); }, why))
        return why;
    if (unicode && (concat != "0" || parts != "0")) return "a Unicode message allows no concatenation";
    // Strict validation must be on exactly when a sender is given: strict 1 goes with repliable=0,
    // strict 0 with repliable=1.
    if ((strict == "1") != hasSender) return "strict_sender_validation does not match the sender";
    if (f.Take("send_time", ignored) && !SendTime(ignored))
        return "field \"send_time\" has a malformed value";
    if (!Need(f, "msg_class", Digits, why) || !Need(f, "stop_dup_id", Digits, why) || !Credentials(f, why))
        return why;
    // A 7-bit message may hold raw double quotes but not the \" form, the opposite of a batch
    // text, because no quotes enclose it here.
    const Check message =
        unicode ? Check(HexUtf16)
                : Check([](std::string_view v) { return !v.empty() && GsmText(v, true, false); });
    if (!Need(f, "message", message, why) || !Need(f, "msisdn", Numbers, why)) return why;
    return End(f, why);
}

// Rule for a batch. Its order differs from SendSms: strict_sender_validation follows the
// credentials, so the comparison with the sender has to wait until then, and batch_data comes
// last.
std::string SendBatch(Fields& f) {
    std::string why;
    std::string_view dca, strict, data, time;
    bool hasSender = false;
    if (!Need(
            f, "source_id", [](std::string_view v) { return SourceId(v, true); }, why) ||
        !SenderPart(f, hasSender, why) ||
        !Need(
            f, "want_report", [](std::string_view v) { return Is(v, "1"); }, why) ||
        !Need(
            f, "dca", [](std::string_view v) { return v == "7bit" || v == "16bit"; }, why, &dca))
        return why;
    if (f.Take("send_time", time) && !SendTime(time)) return "field \"send_time\" has a malformed value";
    if (!Need(f, "msg_class", Digits, why) || !Need(f, "stop_dup_id", Digits, why) || !Credentials(f, why) ||
        !Need(f, "strict_sender_validation", Bit, why, &strict))
        return why;
    if ((strict == "1") != hasSender) return "strict_sender_validation does not match the sender";
    if (!f.Take("batch_data", data)) return "expected field \"batch_data\"";
    // The encoding read earlier decides how each recipient's text is checked.
    if (!BatchData(data, dca == "16bit", why)) return why;
    return End(f, why);
}

// Shared by the calls that send credentials and at most one more field. An empty name means no
// further field; `check` is then not called, so it may be an empty function.
std::string CredentialsAnd(Fields& f, std::string_view name, const Check& check) {
    std::string why;
    if (!Credentials(f, why) || (!name.empty() && !Need(f, name, check, why))) return why;
    return End(f, why);
}

std::string LoginSession(Fields& f) {
    std::string why;
    if (!Need(
            f, "source_id", [](std::string_view v) { return SourceId(v, false); }, why) ||
        !Need(f, "login_username", Credential, why) || !Need(f, "login_password", Credential, why))
        return why;
    return End(f, why);
}

// Text between XML tags as our client writes it: '&' only as an entity, no raw '<'.
bool XmlText(std::string_view v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '<') return false;
        // substr is clipped at the end of the text, so a cut-off entity such as "&am" matches
        // nothing and is refused. Numeric references are refused too, while a raw '>' or quote
        // passes.
        if (v[i] == '&' && v.substr(i, 5) != "&amp;" && v.substr(i, 4) != "&lt;" &&
            v.substr(i, 4) != "&gt;" && v.substr(i, 6) != "&quot;" && v.substr(i, 6) != "&apos;")
            return false;
    }
    return true;
}

// The registration form: every field in the service's order; typed values in the
// GSM encoding (empty where the form allows it), the fillers as they stand.
std::string Register(Fields& f) {
    std::string why;
    // `text` may be empty, which the form allows for postal_country and time_zone; `given` needs
    // at least one character.
    const Check text = [](std::string_view v) { return GsmText(v, false, false); };
    const Check given = [](std::string_view v) { return !v.empty() && GsmText(v, false, false); };
    const Check textValue = [](std::string_view v) {
        return v == "not_applicable" || (!v.empty() && GsmText(v, false, false));
    };
    if (!Need(
            f, "source_id", [](std::string_view v) { return SourceId(v, false); }, why) ||
        !Need(f, "username", given, why) || !Need(f, "password", given, why) ||
        !Need(
            f, "msisdn", [](std::string_view v) { return Digits(v); }, why) ||
        !Need(f, "email", given, why) || !Need(f, "country", given, why) ||
        !Need(f, "postal_country", text, why) || !Need(f, "time_zone", text, why) ||
        !Need(f, "givenname", textValue, why) || !Need(f, "surname", textValue, why))
        return why;
    // The details: typed values or their fillers; without details, the fixed "na" block.
    const Check detail = [](std::string_view v) {
        return v == "na" || v == "not_applicable" || v == "hfu-todo" ||
               (!v.empty() && GsmText(v, false, false));
    };
    const Check number = [](std::string_view v) {
        return v == "11111111" || (!v.empty() && GsmText(v, false, false));
    };
    // The order is that of the form and also gives the indexes into `values`: hear_from_us must
    // stay at index 6, which the code below relies on.
    static constexpr std::string_view kDetailFields[] = {
        "telephone",   "fax",          "company",         "street1",         "street2",
        "city",        "hear_from_us", "postal_address1", "postal_address2", "postal_address3",
        "postal_city", "postal_code"};
    std::vector<std::string_view> values;
    for (const auto name : kDetailFields) {
        std::string_view v;
        const bool isNumber = name == "telephone" || name == "fax" || name == "postal_code";
        if (!Need(f, name, isNumber ? number : detail, why, &v)) return why;
        values.push_back(v);
    }
    const bool withDetails = values[6] == "hfu-todo";
    if (!withDetails && values[6] != "na") return "field \"hear_from_us\" has a malformed value";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string_view name = kDetailFields[i];
        const bool isNumber = name == "telephone" || name == "fax" || name == "postal_code";
        if (i == 6) continue;
        // With hear_from_us "na", a city of "Paris" is refused even though it passed its own
        // check. With details, single fields may still hold fillers.
        if (!withDetails && values[i] != (isNumber ? "11111111" : "na"))
            return "field \"" + std::string(name) + "\" must be the filler without details";
    }
    return End(f, why);
}

}  // namespace

// Returns an empty string when the body is accepted, otherwise the reason. Paths must match
// exactly, including the final slash some of them have.
std::string CheckFormGrammar(std::string_view path, std::string_view body) {
    using Rule = std::string (*)(Fields&);
    // The lambdas capture nothing, so they convert to plain function pointers like the named
    // rules.
    static const std::pair<std::string_view, Rule> kRules[] = {
        {"/eapi/submission/send_sms/2/2.0", SendSms},
        {"/eapi/submission/send_batch/1/1.0", SendBatch},
        {"/eapi/user/get_credits/1/1.1", [](Fields& f) { return CredentialsAnd(f, {}, {}); }},
        {"/eapi/status_reports/get_report/2/2.0",
         [](Fields& f) { return CredentialsAnd(f, "batch_id", Digits); }},
        {"/eapi/reception/get_inbox/1/1.1",
         [](Fields& f) { return CredentialsAnd(f, "last_retrieved_id", SignedDigits); }},
        {"/eapi/registration/claim_credits/1/1.0/",
         [](Fields& f) { return CredentialsAnd(f, "registration_code", FormValue); }},
        {"/eapi/voucher/claim/1/1.0/", [](Fields& f) { return CredentialsAnd(f, "voucher_id", FormValue); }},
        {"/login_session.mc", LoginSession},
        {"/eapi/registration/register/1/1.1/", Register},
    };
    for (const auto& [rulePath, rule] : kRules) {
        if (rulePath != path) continue;
        Fields fields(body);
        // Faults in the splitting come first, as the rules expect well-formed pairs.
        if (!fields.Bad().empty()) return fields.Bad();
        return rule(fields);
    }
    // Paths without a rule in the table are left to the rich message check.
    return CheckRichMessageGrammar(path, body);
}

// Peels the call from the front: head, method name, parameters, tail. The fixed parts must match
// to the character, so other spacing or quotes in the declaration are refused.
std::string CheckXmlRpcCall(std::string_view body) {
    constexpr std::string_view kHead = "<?xml version='1.0'?><methodCall><methodName>";
    constexpr std::string_view kParams = "</methodName><params>";
    constexpr std::string_view kTail = "</params></methodCall>";
    constexpr std::string_view kParamOpen = "<param><value><string>";
    constexpr std::string_view kParamClose = "</string></value></param>";
    if (body.substr(0, kHead.size()) != kHead)
        return "the call does not begin with its XML declaration and methodCall";
    body.remove_prefix(kHead.size());
    const std::size_t nameEnd = body.find(kParams);
    if (nameEnd == std::string_view::npos || nameEnd == 0) return "the call has no method name";
    for (char c : body.substr(0, nameEnd))
        if (!IsAlnum(c) && c != '.' && c != '_') return "the method name is malformed";
    body.remove_prefix(nameEnd + kParams.size());
    // Only string parameters are recognised, and there may be none. Anything else ends the loop
    // and then fails the comparison with the tail.
    while (body.substr(0, kParamOpen.size()) == kParamOpen) {
        body.remove_prefix(kParamOpen.size());
        // The first closing sequence is the real end of the value, because XmlText allows no raw
        // '<' inside it.
        const std::size_t close = body.find(kParamClose);
        if (close == std::string_view::npos) return "a parameter is not closed";
        if (!XmlText(body.substr(0, close))) return "a string parameter is not escaped";
        body.remove_prefix(close + kParamClose.size());
    }
    if (body != kTail) return "the call does not end with its params and methodCall";
    return {};
}

// Wraps a reason in the reply line of the called interface. The extra columns match those of the
// endpoints' own refusals: an empty batch id for a submission and a record count of 0 for the
// inbox, as in "24|Data validation failed: ...|0".
std::string GrammarRefusal(std::string_view path, const std::string& reason) {
    std::string reply = "24|Data validation failed: " + reason;
    if (path.find("/submission/") != std::string_view::npos) reply += "|";
    if (path.find("/reception/") != std::string_view::npos) reply += "|0";
    return reply + "\n";
}

std::string XmlRpcRefusal(const std::string& reason) {
    std::string text;
    // '&' and '<' cannot stand raw in XML text, so they are escaped before the reason goes into
    // faultString.
    for (char c : "Malformed call: " + reason) {
        if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else
            text += c;
    }
    return "<?xml version=\"1.0\"?>\n<methodResponse><fault><value><struct>"
           "<member><name>faultCode</name><value><int>3</int></value></member>"
           "<member><name>faultString</name><value><string>" +
           text + "</string></value></member></struct></value></fault></methodResponse>\n";
}

}  // namespace missivant::sim
