/*
 * Talks to the rich-message service by form posts over a secure connection. Every operation goes
 * through Call, which adds the account to the fields, posts them and unwraps the reply into an
 * inner text. The saving operations leave the verdict on that text to SimpleSave, while the
 * queries pick their values out of its tags. The upload methods read and Base64-encode their
 * content before they hand it to the matching save method. transportFailed_ is set afresh by each
 * Call and tells a failed transfer from a reply that was refused; lastError_ keeps the text of the
 * last problem noted.
 */
#include "richpages/PlovendaApi.h"

#include <cstdio>
#include <utility>

#include "gateway/JsonScanner.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceStrings.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/UrlEncoding.h"
#include "gateway/XmlText.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "res/StringTable.h"
#include "richpages/Lumicard.h"
#include "storage/ContactEntry.h"

namespace missivant {

namespace {

// The leading "&" lets fields be joined to each other and to the account data without separators:
// Field("sMaxRows", 50) gives "&sMaxRows=50". Only the value is encoded, so the name must be
// plain.
std::string Field(std::string_view name, std::string_view value) {
    std::string out = "&";
    out.append(name);
    out += '=';
    out += FormEncodeValue(value);
    return out;
}

std::string Field(std::string_view name, long long value) {
    return Field(name, std::to_string(value));
}

// A reply of at least two characters that begins with "1".
bool IsPositive(const std::string& reply) {
    return reply.size() >= 2 && reply[0] == '1';
}

// The text of a tag of the inner document, unescaped.
std::string InnerText(std::string_view text, std::string_view tag) {
    // Call has already removed one level of escaping to lay the inner tags bare. The texts between
    // those tags carry a second level, which is removed here, after the tag has been found;
    // decoding earlier could turn text into tags.
    return XmlDecodeEntities(XmlGetTagText(text, tag));
}

}  // namespace

// Only the host of an override is used; the constructor sets the port and security itself.
std::string GetRichMessageHost() {
    ServiceUrl url;
    if (GetServiceContext().GetServiceUrlOverride(url)) return url.host;
    return ServiceString(res::IDS_RICH_MESSAGE_HOST);
}

// One pass from left to right that never reads its own output again, so text escaped twice loses
// exactly one level. Whatever is no known entity or valid character number is kept as it stands;
// there is no failure result.
std::string XmlDecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t semi = text.find(';', i + 1);
        // A name may have at most 11 characters between "&" and ";". A lone ampersand in running
        // text is therefore copied as it is instead of being paired with a distant semicolon.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        bool done = true;
        if (name == "amp") {
            out += '&';
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            // Digits start after "#" or after "#x": "#65" and "#x41" both give 65, the latter as 4
            // * 16 + 1, which is the letter A.
            const std::string_view digits = name.substr(hex ? 2 : 1);
            char32_t cp = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                // The size test comes before the multiplication. As cp is at most 0x10FFFF there,
                // cp * 16 + 15 still fits 32 bits, so a long row of digits cannot wrap round to a
                // valid character.
                if (d < 0 || cp > 0x10FFFF) {
                    ok = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
            }
            // Zero, the surrogate range and numbers above 0x10FFFF are no characters to write as
            // UTF-8, so the entity stays as text.
            if (ok && cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                AppendUtf8(out, cp);
            } else {
                done = false;
            }
        } else {
            done = false;
        }
        if (done) {
            i = semi + 1;
        } else {
            // Copies the ampersand alone; the rest of the rejected entity follows as ordinary
            // characters in the next turns.
            out += text[i++];
        }
    }
    return out;
}

// Returns the raw content, entities still escaped, of the first element with this name, whether or
// not its start tag has attributes. The content ends at the first matching end tag, so elements of
// the same name must not be nested. A missing element, an unclosed one and one without content all
// give an empty string.
std::string XmlGetElementText(std::string_view text, std::string_view name) {
    // Appended piece by piece: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    std::string open("<");
    open.append(name);
    std::string close("</");
    close.append(name).append(">");
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string_view::npos) {
        const std::size_t after = at + open.size();
        // The name must end here, otherwise a search for "string" would also stop at an element
        // called "strings".
        if (after < text.size() && (text[after] == '>' || text[after] == ' ' || text[after] == '\t' ||
                                    text[after] == '\r' || text[after] == '\n')) {
            break;
        }
        at = after;
    }
    if (at == std::string_view::npos) return {};
    const std::size_t gt = text.find('>', at);
    if (gt == std::string_view::npos || text[gt - 1] == '/') return {};
    const std::size_t end = text.find(close, gt);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(gt + 1, end - gt - 1));
}

// Host, security and port are overwritten whatever the caller passed; the other connection
// settings stay as given.
CPlovendaApi::CPlovendaApi(const RichMessageAccount& account, CInternetSettings connection)
    : connection_(std::move(connection)),
      userName_(account.userName),
      password_(account.password),
      domainID_(account.siteNumber) {
    connection_.host = GetRichMessageHost();
    connection_.secure = true;
    connection_.port = 443;
}

// `fields` must be empty or built with Field, as it is appended directly behind the domain number.
// True means only that the transfer worked: a response without a "string" element gives an empty
// reply and still returns true, so each caller has to judge the reply itself. On false, `reply` is
// left alone.
bool CPlovendaApi::Call(std::string_view operation, const std::string& fields, std::string& reply) {
    CHttpFormRequest request;
    request.objectPath = std::string(kPlovendaApiPath) + std::string(operation);
    request.formBody = "sUsername=" + FormEncodeValue(userName_) +
                       "&sPassword=" + FormEncodeValue(password_) +
                       "&sDomainID=" + std::to_string(domainID_) + fields;
    CHttpResponse response;
    transportFailed_ = false;
    if (!HttpPostForm(connection_, std::move(request), response)) {
        transportFailed_ = true;
        char head[64];
        // Two numbers of at most 11 characters and the fixed text come to 32 characters, well
        // within the buffer. The body is appended outside it because its length has no bound.
        std::snprintf(head, sizeof head, "Error %d (%d) ", response.httpStatus, response.errorCode);
        lastError_ = head + response.body;
        return false;
    }
    reply = XmlDecodeEntities(XmlGetElementText(response.body, "string"));
    return true;
}

// The number stands in brackets: a reply "1 [52]" gives 52. The reply is kept as lastError_ before
// it is judged, so a refusal can be shown in the service's own words. Brackets without a number
// give 0, which counts as failure.
bool CPlovendaApi::GetNextRichMessageID(std::int32_t& id) {
    std::string reply;
    if (!Call("GetNextRichMessageID", {}, reply)) return false;
    lastError_ = reply;
    if (!IsPositive(reply)) return false;
    const std::size_t open = reply.find('[');
    // The search starts at the opening bracket, so a closing one further left cannot be taken for
    // its partner.
    const std::size_t close = open == std::string::npos ? std::string::npos : reply.find(']', open);
    if (close == std::string::npos) return false;
    id =
        static_cast<std::int32_t>(std::strtol(reply.substr(open + 1, close - open - 1).c_str(), nullptr, 10));
    return id != 0;
}

// Without a Report the outputs keep their old values and the reply becomes the error text. With
// one, all four are filled before the code is judged, so the caller can read code and description
// after a false result too. Codes 1 to 99 count as success.
bool CPlovendaApi::GetRichMessageProperties(std::int32_t richMessageID, int& responseCode,
                                            std::string& responseText, int& maxGroupSize, int& maxSizeKB) {
    std::string reply;
    if (!Call("GetRichMessageProperties", Field("sRichMessageID", richMessageID), reply)) return false;
    const std::string report = XmlGetTagText(reply, "Report");
    if (report.empty()) {
        lastError_ = reply;
        return false;
    }
    responseCode = XmlGetTagInt(report, "ResponseCode");
    responseText = InnerText(report, "ResponseDesc");
    maxGroupSize = XmlGetTagInt(report, "MaxMissivantGroupSize");
    maxSizeKB = XmlGetTagInt(report, "MaxMessageSizeInKB");
    return responseCode >= 1 && responseCode <= 99;
}

// Appends to `records` without clearing it. True means that as many records arrived as the report
// announced, zero included. When 3 are announced and one of them is empty, 2 are appended and the
// result is false, yet those 2 remain in the vector.
bool CPlovendaApi::GetResponseRecords(int previousResponseID, int maxRows,
                                      std::vector<std::string>& records) {
    std::string reply;
    if (!Call("GetResponseRecords",
              Field("sPreviousResponseID", previousResponseID) + Field("sMaxRows", maxRows), reply)) {
        return false;
    }
    const std::string report = XmlGetTagText(reply, "Report");
    if (report.empty()) {
        lastError_ = reply;
        return false;
    }
    if (XmlGetTagInt(report, "ResponseCode") != 1) return false;
    const int toFollow = XmlGetTagInt(report, "RecordsToFollow");
    int appended = 0;
    if (toFollow > 0) {
        const std::string list = XmlGetTagText(report, "Records");
        int pos = 0;
        for (int n = 0; n < toFollow && pos < static_cast<int>(list.size()); ++n) {
            const int before = pos;
            const std::string rec = XmlFindTagText(list, "Rec", pos);
            // A position that did not move would make the next turn read the same place again, so
            // the loop ends.
            if (pos == before) break;
            // An empty record uses up a turn but is not counted, which makes the comparison at the
            // end fail.
            if (rec.empty()) continue;
            // Hand the record on with every text unescaped; the answer goes last so
            // that nothing the reader typed can hide another tag.
            std::string decoded = "<id>" + std::to_string(XmlGetTagInt(rec, "id")) + "</id>";
            decoded += "<msd>" + InnerText(rec, "msd") + "</msd>";
            decoded += "<dt>" + InnerText(rec, "dt") + "</dt>";
            decoded += "<msg>" + InnerText(rec, "msg") + "</msg>";
            records.push_back(std::move(decoded));
            ++appended;
        }
    }
    return appended == toFollow;
}

// Adds to `events` without clearing it. A reply that begins "1,OK" but has no header, or a header
// whose MessageID is 0, is a success without rows. Fewer rows than announced are accepted as well,
// unlike in GetResponseRecords.
bool CPlovendaApi::GetBatchSummary(std::int32_t richMessageID, int sequenceNo,
                                   std::map<std::uint32_t, CRMEventItem>& events) {
    std::string reply;
    if (!Call("GetBatchSummary", Field("sRichMessageID", richMessageID) + Field("sSequenceID", sequenceNo),
              reply)) {
        return false;
    }
    if (reply.size() < 4) return false;
    if (reply.compare(0, 4, "1,OK") != 0) {
        lastError_ = reply;
        return false;
    }
    // The same position serves the header and the rows, so the search for rows goes on from where
    // the header search stopped.
    int pos = 0;
    const std::string head = XmlFindTagText(reply, "h", pos);
    if (head.empty()) return true;
    const int messageID = XmlGetTagInt(head, "MessageID");
    const int rows = messageID != 0 ? XmlGetTagInt(head, "RowsToFollow") : 0;
    for (int n = 0; n < rows && pos < static_cast<int>(reply.size()); ++n) {
        const int before = pos;
        const std::string row = XmlFindTagText(reply, "r", pos);
        if (pos == before) break;
        CRMEventItem item;
        item.eventTime = XmlGetTagTime(row, "d");
        item.eventValue = XmlGetTagInt(row, "i");
        item.mobileNumber = InnerText(row, "m");
        // Keyed by the contact ID worked out from the number, so a later row with the same ID
        // replaces the earlier one.
        events[CContactEntry::CalcContactID(item.mobileNumber)] = item;
    }
    return true;
}

// When the transfer fails, the text set by Call stands. Otherwise a refusal is put into words in
// this order: the fixed timeout text for a batch whose reply mentions "timeout", then the reply
// itself, then a general sentence for an empty reply.
bool CPlovendaApi::SimpleSave(std::string_view operation, const std::string& fields, bool batch) {
    std::string reply;
    if (!Call(operation, fields, reply)) return false;
    if (IsPositive(reply)) return true;
    if (batch && reply.find("timeout") != std::string::npos) {
        lastError_ = kBatchTimeoutText;
    } else if (!reply.empty()) {
        lastError_ = reply;
    } else {
        lastError_ = "The rich-message service refused the request.";
    }
    return false;
}

bool CPlovendaApi::SaveBatchData(std::int32_t richMessageID, std::int32_t messageID, int sequenceNo,
                                 const std::string& batchText) {
    return SimpleSave("SaveBatchData",
                      Field("sRichMessageID", richMessageID) + Field("sSequenceID", sequenceNo) +
                          Field("sMessageID", messageID) + Field("sBatchData", batchText),
                      true);
}

// Expects Base64 already made, as UploadHtml does. Such text can hold plus signs, which a form
// body reads as spaces, so it still has to pass through Field.
bool CPlovendaApi::SaveHtmlData(std::int32_t richMessageID, const std::string& htmlBase64) {
    return SimpleSave("SaveHtmlData", Field("sRichMessageID", richMessageID) + Field("sHtmlData", htmlBase64),
                      false);
}

bool CPlovendaApi::SaveImageData(std::int32_t richMessageID, const std::string& tokenName,
                                 const std::string& imageBase64) {
    return SimpleSave("SaveImageData",
                      Field("sRichMessageID", richMessageID) + Field("sTokenName", tokenName) +
                          Field("sImageDataBase64", imageBase64),
                      false);
}

// The object and its metadata must both arrive as Base64, while token name and type are sent as
// plain form values.
bool CPlovendaApi::SaveObjectData(std::int32_t richMessageID, const std::string& tokenName,
                                  const std::string& objectBase64, const std::string& objectType,
                                  const std::string& metaBase64) {
    return SimpleSave("SaveObjectData",
                      Field("sRichMessageID", richMessageID) + Field("sTokenName", tokenName) +
                          Field("sObjectDataBase64", objectBase64) + Field("sObjectType", objectType) +
                          Field("sMetaDataBase64", metaBase64),
                      false);
}

bool CPlovendaApi::UploadHtml(std::int32_t richMessageID, const std::string& document) {
    std::string encoded;
    if (!Base64EncodeText(document, encoded)) return false;
    return SaveHtmlData(richMessageID, encoded);
}

// The conditions run in order, each relying on the one before: a path, a readable file, at least
// one byte, then the encoding. If one fails, no request is sent.
bool CPlovendaApi::UploadImageFile(std::int32_t richMessageID, const std::string& tokenName,
                                   const std::string& path) {
    std::string bytes;
    std::string encoded;
    if (path.empty() || !ReadWholeFile(path, bytes) || bytes.empty() || !Base64EncodeText(bytes, encoded)) {
        return false;
    }
    return SaveImageData(richMessageID, tokenName, encoded);
}

bool CPlovendaApi::UploadObjectFile(std::int32_t richMessageID, const std::string& tokenName,
                                    const std::string& path, const std::string& objectType,
                                    const std::string& metaData) {
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, bytes) || bytes.empty()) return false;
    std::string meta;
    // Metadata that cannot be encoded does not stop the upload; a fixed text is sent in its place.
    // Failure to encode the object itself does stop it.
    if (!Base64EncodeText(metaData, meta)) meta = kMetaDataEncodeErrorText;
    std::string encoded;
    if (!Base64EncodeText(bytes, encoded)) return false;
    return SaveObjectData(richMessageID, tokenName, encoded, objectType, meta);
}

// Serves callers that hold no client: one is made for this single request from the current
// connection settings.
bool CPlovendaApi::GetResponseRecords(const RichMessageAccount& account, int previousId, int maxRecords,
                                      std::vector<std::string>& records) {
    CPlovendaApi client(account, GetTransferEnvironment().ConnectionSettings());
    return client.GetResponseRecords(previousId, maxRecords, records);
}

// The record file supplies the IDs and the sequence number, so without it nothing is sent and
// kNoBatchRecord is returned. `errorText` is written only with kFailed.
RichBatchResult CPlovendaApi::SaveBatchData(const RichMessageAccount& account,
                                            const std::string& batchRecordPath, const std::string& batchText,
                                            std::string& errorText) {
    CRichMessageBatch batch;
    if (!batch.Load(batchRecordPath)) return RichBatchResult::kNoBatchRecord;
    CPlovendaApi client(account, GetTransferEnvironment().ConnectionSettings());
    // The text stored in the record wins; the caller's text is used only when the record has none.
    const std::string& text = batch.batchText.empty() ? batchText : batch.batchText;
    if (client.SaveBatchData(batch.richMessageID, batch.messageID, batch.sequenceNo, text)) {
        return RichBatchResult::kSaved;
    }
    errorText = client.LastError();
    return RichBatchResult::kFailed;
}

}  // namespace missivant
