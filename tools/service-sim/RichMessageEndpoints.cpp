// The rich-message service: form calls under "/plovenda_api.asmx/", each
// answered with an XML document whose "string" element holds the reply text
// (escaped once more as the element's text). Nested reports are XML of their
// own, with their texts escaped inside them.
#include <cstdio>

#include "platform/TextCodec.h"
#include "richpages/HtmlComposer.h"
#include "richpages/LinkCode.h"
#include "storage/TextUtils.h"
#include "tools/service-sim/SimEndpoints.h"
#include "tools/service-sim/SimForm.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant::sim {

namespace {

// Answers the rich-message and reply-link form calls and serves the page a reader opens from a
// link. Each form call is parsed, its credentials are checked, and only then does it reach the
// code that reads or changes the SimRichMessages store, whose result is wrapped as an XML string.
// That store joins both sides: what SaveHtmlData, SaveImageData and SaveObjectData put in is what
// ServeRichPage later shows, and a reader's answer goes back into it. A page must therefore be
// saved before its link can be served.
constexpr char kPath[] = "/plovenda_api.asmx/";

// Escapes the whole reply, so a handler's own tags travel as text: "<h></h>" is sent as
// "&lt;h&gt;&lt;/h&gt;". Text a handler has already escaped is escaped twice, and the client must
// undo both layers.
void ReplyString(httplib::Response& res, const std::string& text) {
    res.status = 200;
    res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\">" +
                        XmlEscape(text) + "</string>",
                    "text/xml; charset=utf-8");
}

// The decoded value of a field (percent escapes give Windows-1252 bytes, read as UTF-8 text).
std::string Value(const FormFields& form, std::string_view name) {
    // Percent escapes are undone before the character conversion, as the escapes stand for single
    // Windows-1252 bytes: "%E9" becomes byte E9 and then the two UTF-8 bytes C3 A9. A missing
    // field reads the same as an empty one.
    const auto v = FormValue(form, name);
    return v ? Utf8FromWindows1252(PercentDecode(*v)) : std::string();
}

// A field of the form on the reader page, as a browser sends it: the page is UTF-8,
// so the form's bytes are UTF-8 text. Bytes that are not UTF-8 are read as Windows-1252.
std::string BrowserValue(const FormFields& form, std::string_view name) {
    const auto v = FormValue(form, name);
    if (!v) return {};
    std::string bytes = PercentDecode(*v);
    // "%C3%A9" is valid UTF-8 and stays as it is, while a lone "%E9" is not and is converted; both
    // end as the same letter.
    return IsValidUtf8(bytes) ? bytes : Utf8FromWindows1252(bytes);
}

// Gives the raw bytes of a Base64 field, with no character conversion, so pictures and documents
// stay intact. A missing field and one that does not decode both give an empty string, so the
// caller cannot tell them apart.
std::string Bytes(const FormFields& form, std::string_view name) {
    const auto v = FormValue(form, name);
    if (!v) return {};
    const auto decoded = DecodeBase64(PercentDecode(*v));
    return decoded ? *decoded : std::string();
}

// strtol stops at the first character that is no digit, so "12abc" gives 12, and a missing or
// non-numeric field gives 0.
std::int32_t Int(const FormFields& form, std::string_view name) {
    return static_cast<std::int32_t>(std::strtol(Value(form, name).c_str(), nullptr, 10));
}

using RichHandler = std::function<std::string(ServiceSimulator&, SimRichMessages&, const FormFields&)>;

// Wraps a handler with the steps shared by the rich-message calls. The handler is captured by
// value because the endpoint outlives the call that builds it.
SimEndpoint Endpoint(const std::string& operation, RichHandler handler) {
    return {"POST", std::string(kPath) + operation,
            [handler](ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
                const FormFields form = ParseForm(req.body);
                // A failed log-in is still HTTP status 200; the client sees it only from the
                // leading "0" of the reply text. The handler has not run at this point, so the
                // store is unchanged.
                if (!sim.Account().CheckCredentials(Value(form, "sUsername"), Value(form, "sPassword"))) {
                    return ReplyString(res, "0,Authentication failed");
                }
                ReplyString(res, handler(sim, sim.RichMessages(), form));
            }};
}

// The text goes in unescaped so that tags can be nested; a caller passing free text must run
// XmlEscape on it first.
std::string Tag(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

}  // namespace

// Handlers return plain reply text and leave escaping and HTTP details to Endpoint. An operation
// added here also needs an entry in Rules() of the grammar, or CheckRichMessageGrammar reports it
// as an unknown call.
std::vector<SimEndpoint> RichMessageEndpoints() {
    return {
        Endpoint("GetNextRichMessageID",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields&) {
                     return "1[" + std::to_string(rich.NextID()) + "]";
                 }),
        Endpoint("GetRichMessageProperties",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) {
                     const SimRichProperties p = rich.Properties(Int(form, "sRichMessageID"));
                     // The limits are asked for without a message id, so they do not depend on the
                     // message named in the call.
                     const auto [group, kb] = rich.Limits();
                     return Tag("Report", Tag("ResponseCode", std::to_string(p.code)) +
                                              Tag("ResponseDesc", XmlEscape(p.description)) +
                                              Tag("MaxMissivantGroupSize", std::to_string(group)) +
                                              Tag("MaxMessageSizeInKB", std::to_string(kb)));
                 }),
        Endpoint("GetResponseRecords",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) {
                     // A missing, zero or negative row count is passed on as 0, so AnswersAfter
                     // never receives a negative limit.
                     const int maxRows = Int(form, "sMaxRows");
                     const auto answers =
                         rich.AnswersAfter(Int(form, "sPreviousResponseID"), maxRows > 0 ? maxRows : 0);
                     std::string records;
                     for (const SimRichAnswer& a : answers) {
                         records +=
                             Tag("Rec", Tag("id", std::to_string(a.id)) + Tag("msd", XmlEscape(a.number)) +
                                            Tag("dt", XmlEscape(a.dateTime)) + Tag("msg", XmlEscape(a.text)));
                     }
                     // RecordsToFollow counts the records in this very reply, not those still
                     // waiting after it.
                     return Tag("Report", Tag("ResponseCode", "1") +
                                              Tag("RecordsToFollow", std::to_string(answers.size())) +
                                              Tag("Records", records));
                 }),
        Endpoint("GetBatchSummary",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) -> std::string {
                     const std::int32_t id = Int(form, "sRichMessageID");
                     const int sequence = Int(form, "sSequenceID");
                     std::int32_t messageID = 0;
                     // The loop does not stop at a match, so if several batches share the message
                     // id and sequence number, the last one in the list decides.
                     for (const SimRichBatch& b : rich.Batches())
                         if (b.richMessageID == id && b.sequenceNo == sequence) messageID = b.messageID;
                     // Zero doubles as "no batch found": such a call still succeeds, with the
                     // empty header "1,OK<h></h>".
                     if (messageID == 0) return "1,OK" + Tag("h", "");
                     const auto reads = rich.Reads(id, sequence);
                     // The "r" elements come after the closed "h" element, not inside it. Two
                     // reads give
                     // "1,OK<h>...<RowsToFollow>2</RowsToFollow></h><r>...</r><r>...</r>".
                     std::string out =
                         "1,OK" + Tag("h", Tag("BatchDateTime", "2026-01-01 00:00:00") +
                                               Tag("MessageID", std::to_string(messageID)) +
                                               Tag("RowsToFollow", std::to_string(reads.size())));
                     for (const SimReadEvent& r : reads)
                         out += Tag("r", Tag("d", r.dateTime) + Tag("i", std::to_string(r.value)) +
                                             Tag("m", XmlEscape(r.number)));
                     return out;
                 }),
        Endpoint("SaveBatchData",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) {
                     // The message id comes before the sequence number here, while the form sends
                     // them the other way round. Fields are looked up by name, so only the order
                     // in these braces matters.
                     rich.StoreBatch({Int(form, "sRichMessageID"), Int(form, "sMessageID"),
                                      Int(form, "sSequenceID"), Value(form, "sBatchData")});
                     return std::string("1,OK");
                 }),
        Endpoint("SaveHtmlData",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) {
                     // The page is stored as the decoded bytes, without the Windows-1252
                     // conversion, and ServeRichPage later labels it as UTF-8.
                     rich.StoreHtml(Int(form, "sRichMessageID"), Bytes(form, "sHtmlData"));
                     return std::string("1,OK");
                 }),
        Endpoint("SaveImageData",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) {
                     // The token name is the key by which ReaderPage finds the picture for
                     // "<image_token:NAME>" in the page.
                     rich.StoreImage(Int(form, "sRichMessageID"), Value(form, "sTokenName"),
                                     Bytes(form, "sImageDataBase64"));
                     return std::string("1,OK");
                 }),
        Endpoint("SaveObjectData",
                 [](ServiceSimulator&, SimRichMessages& rich, const FormFields& form) {
                     // An object saved under the token "1" is the one ServeRichPage sends in place
                     // of a full-screen PDF page.
                     rich.StoreObject(Int(form, "sRichMessageID"), Value(form, "sTokenName"),
                                      {Bytes(form, "sObjectDataBase64"), Value(form, "sObjectType"),
                                       Bytes(form, "sMetaDataBase64")});
                     return std::string("1,OK");
                 }),
    };
}

namespace {

// Both reply-link calls share this handler and differ only in path and list field. The pointer
// listField is captured as it is, so it must outlive the endpoint, as the string literals passed
// below do.
SimEndpoint ReplyLinkEndpoint(const std::string& path, const char* listField) {
    return {"POST", path,
            [path, listField](ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
                const FormFields form = ParseForm(req.body);
                if (!sim.Account().CheckCredentials(Value(form, "username"), Value(form, "password")))
                    return ReplyString(res, "0,Authentication failed");
                SimReplyLinkPost post;
                post.path = path;
                // Every field is kept in decoded form; if a name is sent twice, the later value
                // replaces the earlier one.
                for (const auto& [name, value] : form)
                    post.fields[name] = Utf8FromWindows1252(PercentDecode(value));
                // The list is split after percent-decoding, since its separators arrive as escapes
                // too.
                post.values = SplitReplyLinkValues(post.fields[listField]);
                sim.RichMessages().AddReplyLinkPost(std::move(post));
                ReplyString(res, "1,OK");
            }};
}

}  // namespace

namespace {

// The picture type of a stored image, from its first bytes.
const char* ImageType(const std::string& bytes) {
    // rfind with position 0 tests only the start of the bytes. Whatever is neither PNG nor GIF,
    // empty data included, is labelled JPEG.
    if (bytes.rfind("\x89PNG", 0) == 0) return "image/png";
    if (bytes.rfind("GIF8", 0) == 0) return "image/gif";
    return "image/jpeg";
}

// The page as a phone shows it: every image token replaced by its stored picture,
// the footer the service puts in (none here) where the page asks for it, and a box
// in which the reader answers.
std::string ReaderPage(SimRichMessages& rich, std::int32_t richMessageID, std::string html,
                       const std::string& code) {
    // html is a copy of the stored page, so these replacements last for one reply only.
    ReplaceAll(html, "_default_footer_", "");
    for (std::size_t at = html.find("<image_token:"); at != std::string::npos;
         at = html.find("<image_token:", at)) {
        const std::size_t end = html.find('>', at);
        // A token without a closing ">" ends the search, and the rest of the page stays as it is.
        if (end == std::string::npos) break;
        // 13 is the length of "<image_token:". For "<image_token:7>" at position 0, end is 14 and
        // the token is the single character "7".
        const std::string token = html.substr(at + 13, end - at - 13);
        const auto image = rich.Image(richMessageID, token);
        const std::string uri = image ? std::string("data:") + ImageType(*image) + ";base64," +
                                            Base64EncodeToString(*image)
                                      : std::string();
        // The quotes are added here, so the page writes the token bare as an attribute value. An
        // unknown token becomes an empty pair of quotes.
        html.replace(at, end + 1 - at, "\"" + uri + "\"");
        // Moves past the inserted text and its two quotes, so a long picture is not searched
        // again.
        at += uri.size() + 2;
    }
    return html + "<form method=\"post\" accept-charset=\"utf-8\" action=\"/" + code +
           "\"><input name=\"answer\"> <button>Answer</button></form>";
}

}  // namespace

// Returns false, with the response untouched, when the request is not for a stored page, so the
// caller can handle it otherwise. The path "/" is too short to hold a code and is turned away at
// once.
bool ServeRichPage(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    if (req.path.size() < 2 || (req.method != "GET" && req.method != "POST")) return false;
    const std::string code = req.path.substr(1);
    const auto parts = DecodeLinkCode(code);
    if (!parts) return false;
    SimRichMessages& rich = sim.RichMessages();
    const auto html = rich.Html(parts->number);
    if (!html) return false;
    const std::string now = SimAccount::NowText();
    if (req.method == "POST") {
        const std::string answer = BrowserValue(ParseForm(req.body), "answer");
        // An empty answer is not stored, yet the reader is thanked all the same.
        if (!answer.empty()) rich.AddAnswer(parts->prefix, now, answer);
        res.status = 200;
        res.set_content("<p>Thank you.</p>", "text/html; charset=utf-8");
        return true;
    }
    // The click is recorded before the kind of page is chosen, so a PDF counts like an HTML page.
    // Posting an answer has returned already and adds no click.
    rich.Click(code, now);
    res.status = 200;
    // A full-screen PDF page is the document itself, as the phone opens it.
    if (html->find(kFullScreenPdfMark) != std::string::npos) {
        // If no object "1" is stored, control falls through and the HTML page is shown instead.
        if (const auto pdf = rich.Object(parts->number, "1")) {
            res.set_content(pdf->bytes, "application/pdf");
            return true;
        }
    }
    res.set_content(ReaderPage(rich, parts->number, *html, code), "text/html; charset=utf-8");
    return true;
}

// The paths and list field names here must match those in CheckReplyLink of the grammar.
std::vector<SimEndpoint> ReplyLinkEndpoints() {
    return {
        ReplyLinkEndpoint("/vantiro_api.asmx/add_sentbox_item", "pipeDelimitedMobileNumbers"),
        ReplyLinkEndpoint("/vantiro_api.asmx/add_sentbox_batch", "pipeDelimitedMobileNumberMessagePairs"),
        // The page a reply link leads to: the service's address itself.
        {"GET", "/", [](ServiceSimulator&, const httplib::Request&, httplib::Response& res) {
             res.status = 200;
             res.set_content(
                 "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Internet reply</title></head>"
                 "<body><h1>Internet reply</h1><p>The reply page of the service simulator.</p></body></html>",
                 "text/html; charset=utf-8");
         }}};
}

}  // namespace missivant::sim
