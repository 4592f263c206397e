// The service's form interface: the calls under /eapi/ and the web session
// call. Each reads its application/x-www-form-urlencoded body, checks the
// account's user name and password (sent GSM-encoded in every body) and
// answers in the service's reply lines: "code|text" for a status, with
// "|batch id" for a send, and a header line with one line per entry for the
// inbox and the delivery reports. The two send calls honour the duplicate stop
// ("stop_dup_id"): a repeat of an accepted send is answered as the first was and
// charged nothing (SimAccount::SendOnce says what is kept and for how long).
#include <cmath>
#include <cstdio>

#include "platform/TextCodec.h"
#include "tools/service-sim/SimEndpoints.h"
#include "tools/service-sim/SimForm.h"

namespace missivant::sim {

namespace {

// Service codes of the replies.
constexpr int kCodeOk = 0;
constexpr int kCodeSessionOk = 1;
constexpr int kCodeAuthFailed = 23;
constexpr int kCodeValidationFailed = 24;
constexpr int kCodeNoCredits = 25;

std::string Line(int code, const std::string& text) {
    return std::to_string(code) + "|" + text;
}

std::string FormatCredits(double credits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", credits);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

FormFields Form(const httplib::Request& req) {
    return ParseForm(req.body);
}

std::string Field(const FormFields& form, std::string_view name) {
    const auto value = FormValue(form, name);
    return value ? *value : std::string();
}

bool Authenticated(ServiceSimulator& sim, const FormFields& form, std::string_view userField = "username",
                   std::string_view passwordField = "password") {
    const auto user = FormValue(form, userField);
    const auto password = FormValue(form, passwordField);
    return user && password && sim.Account().CheckCredentials(DecodeGsmText(*user), DecodeGsmText(*password));
}

// The recipient numbers of "msisdn": comma-separated; each must be digits only.
bool ReadNumbers(const std::string& field, std::vector<std::string>& numbers) {
    const std::string decoded = PercentDecode(field);
    std::size_t start = 0;
    while (start <= decoded.size()) {
        auto end = decoded.find(',', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string number = decoded.substr(start, end - start);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
        numbers.push_back(number);
        start = end + 1;
    }
    return !numbers.empty();
}

// Message parts: 160 characters in one 7-bit message, 153 per part when
// concatenated; 70 and 67 for a Unicode message.
int PartsOf(const std::string& utf8, bool unicode) {
    const std::size_t chars = Utf16FromUtf8(utf8).size();
    const std::size_t single = unicode ? 70 : 160;
    const std::size_t perPart = unicode ? 67 : 153;
    if (chars <= single) return 1;
    return static_cast<int>((chars + perPart - 1) / perPart);
}

std::string DecodedMessage(const FormFields& form, bool unicode, bool& ok) {
    const std::string raw = Field(form, "message");
    ok = true;
    if (unicode) {
        const auto text = DecodeHexUtf16(raw);
        ok = text.has_value();
        return text ? *text : std::string();
    }
    return DecodeGsmText(raw);
}

// Charges and stores a valid send, once per duplicate-stop number (SimAccount::SendOnce):
// a repeat of an accepted send gets the first reply and costs nothing. A body
// without the number (the grammar check off) is taken as new every time.
std::string Accept(ServiceSimulator& sim, const FormFields& form, double cost, SentBatch batch) {
    const auto take = [&](std::string& reply) {
        if (!sim.Account().Spend(cost)) {
            reply = Line(kCodeNoCredits, "insufficient credits") + "|\n";
            return false;
        }
        const auto id = sim.Account().AddBatch(std::move(batch));
        reply = Line(kCodeOk, "IN_PROGRESS") + "|" + std::to_string(id) + "\n";
        return true;
    };
    const std::string stop = Field(form, "stop_dup_id");
    if (stop.empty() || stop.find_first_not_of("0123456789") != std::string::npos || stop.size() > 19) {
        std::string reply;
        take(reply);
        return reply;
    }
    return sim.Account().SendOnce(std::stoull(stop), take);
}

void SendSms(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "|\n");
    SentBatch batch;
    batch.kind = "send_sms";
    batch.unicode = Field(form, "dca") == "16bit";
    bool ok = true;
    batch.text = DecodedMessage(form, batch.unicode, ok);
    if (!ok || batch.text.empty())
        return ReplyText(res, Line(kCodeValidationFailed, "invalid message") + "|\n");
    std::vector<std::string> numbers;
    if (!ReadNumbers(Field(form, "msisdn"), numbers))
        return ReplyText(res, Line(kCodeValidationFailed, "invalid msisdn") + "|\n");
    batch.sender = PercentDecode(Field(form, "sender"));
    batch.sendTime = PercentDecode(Field(form, "send_time"));
    batch.parts = PartsOf(batch.text, batch.unicode);
    for (auto& n : numbers) batch.recipients.push_back({n, 0});
    const double cost = static_cast<double>(batch.parts) * static_cast<double>(numbers.size());
    ReplyText(res, Accept(sim, form, cost, std::move(batch)));
}

// A batch line as the service reads it: "\"number\",\"text\"" (or the two fields
// unquoted), split on its raw comma before anything is decoded, so that an encoded
// line break, comma or quote of a text stays inside its field. A 7-bit text escapes
// its double quotes as \" and is GSM-encoded; a Unicode text is hexadecimal UTF-16.
// Empty when the line reads; otherwise the reason of the refusal.
std::string ReadBatchLine(std::string_view line, bool unicode, SentRecipient& recipient) {
    std::string_view number, text;
    const std::size_t sep = line.find("\",\"");
    if (line.size() >= 5 && line.front() == '"' && line.back() == '"' && sep != std::string_view::npos) {
        number = line.substr(1, sep - 1);
        text = line.substr(sep + 3, line.size() - sep - 4);
    } else {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) return "invalid msisdn";
        number = line.substr(0, comma);
        text = line.substr(comma + 1);
    }
    recipient.number = PercentDecode(number);
    if (recipient.number.empty() || recipient.number.find_first_not_of("0123456789") != std::string::npos)
        return "invalid msisdn";
    if (unicode) {
        const auto decoded = DecodeHexUtf16(text);
        if (!decoded) return "invalid message";
        recipient.text = *decoded;
    } else {
        std::string unescaped;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') continue;
            unescaped += text[i];
        }
        recipient.text = DecodeGsmText(unescaped);
    }
    return {};
}

void SendBatch(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "|\n");
    const auto data = FormValue(form, "batch_data");
    if (!data) return ReplyText(res, Line(kCodeValidationFailed, "no batch_data") + "|\n");
    // "msisdn,message" then one line per recipient, each ended by a raw line break.
    const std::string_view csv = *data;
    SentBatch batch;
    batch.kind = "send_batch";
    batch.unicode = Field(form, "dca") == "16bit";
    batch.sender = PercentDecode(Field(form, "sender"));
    batch.sendTime = PercentDecode(Field(form, "send_time"));
    std::size_t start = 0;
    bool header = true;
    double cost = 0;
    while (start < csv.size()) {
        auto end = csv.find('\n', start);
        if (end == std::string::npos) end = csv.size();
        std::string_view line = csv.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (header) {
            header = false;
            if (line == "msisdn,message") continue;
            return ReplyText(res, Line(kCodeValidationFailed, "invalid batch_data header") + "|\n");
        }
        SentRecipient recipient;
        if (const std::string why = ReadBatchLine(line, batch.unicode, recipient); !why.empty())
            return ReplyText(res, Line(kCodeValidationFailed, why) + "|\n");
        if (batch.recipients.empty()) batch.text = recipient.text;
        cost += PartsOf(recipient.text, batch.unicode);
        batch.recipients.push_back(std::move(recipient));
    }
    if (batch.recipients.empty())
        return ReplyText(res, Line(kCodeValidationFailed, "invalid msisdn") + "|\n");
    ReplyText(res, Accept(sim, form, cost, std::move(batch)));
}

void GetCredits(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "\n");
    ReplyText(res, Line(kCodeOk, FormatCredits(sim.Account().Credits())) + "\n");
}

void GetReport(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "\n");
    const std::string idText = Field(form, "batch_id");
    const unsigned long id = idText.empty() ? 0 : std::strtoul(idText.c_str(), nullptr, 10);
    const auto batch = sim.Account().Batch(static_cast<std::uint32_t>(id));
    if (!batch) return ReplyText(res, Line(kCodeValidationFailed, "unknown batch_id") + "\n");
    std::string reply = Line(kCodeOk, "Returns as many rows as recipients") + "\n";
    // A message in several parts is reported once per part.
    for (int part = 0; part < batch->parts; ++part)
        for (const auto& r : batch->recipients) reply += r.number + "|" + std::to_string(r.status) + "\n";
    ReplyText(res, reply);
}

std::string InboxText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

void GetInbox(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "|0\n");
    const std::string lastText = Field(form, "last_retrieved_id");
    const long last = lastText.empty() ? 0 : std::strtol(lastText.c_str(), nullptr, 10);
    const auto page = sim.Account().InboxAfter(last < 0 ? 0 : static_cast<std::uint32_t>(last),
                                               sim.Options().inboxPageSize);
    std::string reply = Line(kCodeOk, "records to follow") + "|" + std::to_string(page.size()) + "\n";
    for (const auto& m : page) {
        reply += std::to_string(m.id) + "|" + m.sender + "|" + InboxText(m.text) + "|" + m.time + "|" +
                 m.receiver + "|" +
                 (m.referringBatchId ? std::to_string(m.referringBatchId) : std::string()) + "|" +
                 m.encoding + "\n";
    }
    ReplyText(res, reply);
}

void Register(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    // The body passed the grammar check of the whole registration form.
    const FormFields form = Form(req);
    const auto user = FormValue(form, "username");
    const auto password = FormValue(form, "password");
    if (!user || !password) return ReplyText(res, Line(kCodeValidationFailed, "no registration data") + "\n");
    int code = 0;
    std::string text;
    sim.Account().Register(DecodeGsmText(*user), DecodeGsmText(*password), req.body, code, text);
    if (code != kCodeOk && code != 1) text = "<span class=\"error\">" + text + "</span>";
    ReplyText(res, Line(code, text) + "\n");
}

void ClaimCredits(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "\n");
    const auto credits = sim.Account().ClaimRegistrationCode(PercentDecode(Field(form, "registration_code")));
    if (!credits) return ReplyText(res, Line(kCodeValidationFailed, "invalid registration code") + "\n");
    ReplyText(res, Line(kCodeOk, FormatCredits(*credits)) + "\n");
}

void ClaimVoucher(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!Authenticated(sim, form))
        return ReplyText(res, Line(kCodeAuthFailed, "Authentication failure") + "\n");
    const auto credits = sim.Account().ClaimVoucher(PercentDecode(Field(form, "voucher_id")));
    if (!credits) return ReplyText(res, Line(kCodeValidationFailed, "invalid voucher") + "\n");
    ReplyText(res, Line(kCodeOk, FormatCredits(*credits)) + "\n");
}

void LoginSession(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const FormFields form = Form(req);
    if (!FormValue(form, "source_id") || !Authenticated(sim, form, "login_username", "login_password"))
        return ReplyText(res, Line(kCodeAuthFailed, "Invalid username or password") + "\n");
    ReplyText(res, Line(kCodeSessionOk, sim.Account().NewSessionId()) + "\n");
}

}  // namespace

std::vector<SimEndpoint> MessageApiEndpoints() {
    return {
        {"POST", "/eapi/submission/send_sms/2/2.0", SendSms},
        {"POST", "/eapi/submission/send_batch/1/1.0", SendBatch},
        {"POST", "/eapi/user/get_credits/1/1.1", GetCredits},
        {"POST", "/eapi/status_reports/get_report/2/2.0", GetReport},
        {"POST", "/eapi/reception/get_inbox/1/1.1", GetInbox},
        {"POST", "/eapi/registration/register/1/1.1/", Register},
        {"POST", "/eapi/registration/claim_credits/1/1.0/", ClaimCredits},
        {"POST", "/eapi/voucher/claim/1/1.0/", ClaimVoucher},
        {"POST", "/login_session.mc", LoginSession},
    };
}

}  // namespace missivant::sim
