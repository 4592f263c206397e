/*
 * Keeps a message's reply-link options in a side file and posts reply-link content to the service
 * as form requests. ResubmitReplyLink ties the parts together: it loads the options, reads the
 * recipients or personalised texts from the message's files, and hands them to CVantiroApi. That
 * class builds the body from shared field groups and sends it through Post, which turns the
 * service's short coded reply into a bool and a text. The options' sendMode decides which list
 * file is read and which call is made.
 */
#include "richpages/ReplyLink.h"

#include <sys/random.h>

#include <filesystem>
#include <system_error>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceStrings.h"
#include "gateway/UrlEncoding.h"
#include "platform/TextCodec.h"
#include "res/StringTable.h"
#include "richpages/Lumicard.h"
#include "richpages/PlovendaApi.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"

namespace missivant {

namespace fs = std::filesystem;

// --- CVantiroOptions ---------------------------------------------------------------

CVantiroOptions::~CVantiroOptions() = default;

// The order of these calls is the stored layout and differs from the order of declaration:
// sendMode comes last, after reserved. Moving or inserting a line would make files already written
// load into the wrong fields. filePath is left out.
void CVantiroOptions::Serialize(CArchive& ar) {
    TransferLumicardText(ar, senderID);
    TransferLumicardText(ar, onlineMessage);
    TransferLumicardText(ar, pinValue);
    ar.Transfer(securityType);
    ar.Transfer(pinType);
    ar.Transfer(replyLevel);
    ar.Transfer(inboxEnabled);
    ar.Transfer(useSmsWording);
    ar.Transfer(sequenceID);
    ar.Transfer(linkID);
    ar.Transfer(reserved);
    ar.Transfer(sendMode);
}

bool CVantiroOptions::Load(const std::string& path) {
    // Set before loading, so DeleteFile can also remove a file that failed to load.
    filePath = path;
    return LoadFromFile(path);
}

bool CVantiroOptions::DeleteFile() {
    // An object that was never given a path deletes nothing. The path is kept after a removal, so
    // a second call finds no regular file and returns false.
    if (filePath.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) return false;
    return fs::remove(filePath, ec);
}

std::string MakeAutomaticReplyLinkPin() {
    std::uint32_t value = 0;
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted, so the loop goes on
    // until all four bytes are filled.
    while (got < sizeof value) {
        const ssize_t n = getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    // The remainder is 0 to 9999, so the PIN has four or five digits: 4294967295 leaves 7295 and
    // gives "8295", while a remainder of 9999 gives "10999".
    return std::to_string(value % 10000 + 1000);
}

std::string GetReplyLinkHost() {
    ServiceUrl url;
    // Only the host of the override is used; its port and scheme play no part, as the CVantiroApi
    // constructor sets those itself.
    if (GetServiceContext().GetServiceUrlOverride(url)) return url.host;
    return ServiceString(res::IDS_REPLY_LINK_HOST);
}

std::string EscapeReplyLinkValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        // Escaping the backslash as well keeps the result unambiguous: a|b\c becomes a\|b\\c.
        // Working byte by byte is fine for UTF-8, whose multi-byte characters contain no ASCII
        // bytes.
        if (c == '\\' || c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string JoinReplyLinkPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [number, text] : pairs) {
        // Every pair writes at least its own "|", so out is empty only before the first pair, even
        // if that pair has empty values. The pairs (1, a|b) and (2, c) give 1|a\|b|2|c.
        if (!out.empty()) out += '|';
        out += EscapeReplyLinkValue(number) + "|" + EscapeReplyLinkValue(text);
    }
    return out;
}

// --- CVantiroApi -------------------------------------------------------------------

CVantiroApi::CVantiroApi(CInternetSettings connection) : connection_(std::move(connection)) {
    connection_.host = GetReplyLinkHost();
    connection_.secure = true;
    connection_.port = 443;
}

// Has no leading "&", so it has to open the body; the other field groups start with one.
std::string CVantiroApi::Common(const ReplyLinkCall& call) const {
    return "siteID=" + std::to_string(call.siteID) + "&username=" + FormEncodeValue(call.userName) +
           "&password=" + FormEncodeValue(call.password) + "&senderID=" + FormEncodeValue(call.senderID);
}

// Sends only part of the options: sendMode, useSmsWording, inboxEnabled and reserved stay local,
// and the sender ID travels in Common.
std::string CVantiroApi::OptionFields(const CVantiroOptions& o) {
    return "&securityType=" + std::to_string(o.securityType) + "&pinType=" + std::to_string(o.pinType) +
           "&pinValue=" + FormEncodeValue(o.pinValue) + "&replyLevel=" + std::to_string(o.replyLevel) +
           "&sequenceID=" + std::to_string(o.sequenceID) + "&linkID=" + std::to_string(o.linkID);
}

bool CVantiroApi::Post(const char* path, const std::string& body, std::string& errorText) {
    CHttpResponse response;
    if (!HttpPostForm(connection_, CHttpFormRequest{body, path}, response)) {
        errorText = "Communication error " + std::to_string(response.httpStatus) + " (" +
                    std::to_string(response.errorCode) + ")";
        return false;
    }
    const std::string reply = XmlDecodeEntities(XmlGetElementText(response.body, "string"));
    // A usable reply is one character, a comma and at least one more character. The digits 1 to 9
    // mean success: "1,Done" returns true and "0,Bad PIN" false, and both put the text after the
    // comma into errorText. So a filled errorText alone is no sign of failure, and a reply of
    // another shape returns false with errorText unchanged.
    if (reply.size() > 2 && reply[1] == ',') {
        errorText = reply.substr(2);
        return reply[0] > '0' && reply[0] <= '9';
    }
    return false;
}

bool CVantiroApi::AddSentboxItem(const ReplyLinkCall& call, const std::string& messageText,
                                 const CVantiroOptions& options, const std::string& numbers,
                                 std::string& errorText) {
    // The number list is encoded as a whole, its "|" separators included, so it arrives as one
    // form value.
    const std::string body = Common(call) + "&messageText=" + FormEncodeValue(messageText) +
                             "&messageStatus=" + std::to_string(call.messageStatus) +
                             "&messageID=" + std::to_string(call.messageID) +
                             "&serverMessageID=" + std::to_string(call.serverMessageID) +
                             OptionFields(options) +
                             "&pipeDelimitedMobileNumbers=" + FormEncodeValue(numbers);
    return Post(kReplyLinkItemPath, body, errorText);
}

bool CVantiroApi::AddSentboxBatch(const ReplyLinkCall& call, const CVantiroOptions& options,
                                  const std::string& pairs, std::string& errorText) {
    // There is no messageText field here, since each pair carries its own text. The pairs must
    // already be joined and escaped by JoinReplyLinkPairs; the form encoding is a second layer on
    // top.
    const std::string body = Common(call) + "&messageStatus=" + std::to_string(call.messageStatus) +
                             "&messageID=" + std::to_string(call.messageID) +
                             "&serverMessageID=" + std::to_string(call.serverMessageID) +
                             OptionFields(options) +
                             "&pipeDelimitedMobileNumberMessagePairs=" + FormEncodeValue(pairs);
    return Post(kReplyLinkBatchPath, body, errorText);
}

// --- Re-submission -----------------------------------------------------------------

int ResubmitReplyLink(ResubmitBlock& block) {
    block.result = 0;
    CVantiroOptions options;
    const std::string optionsPath =
        block.messagesFolder + "/" + block.fileBaseName + "." + std::string(kReplyLinkOptionsExt);
    std::error_code ec;
    // This exit leaves errorText as the caller set it; the later failures to read a list write
    // their own text.
    if (!fs::is_regular_file(optionsPath, ec) || !options.Load(optionsPath)) return 0;

    ReplyLinkCall call;
    // Any site number other than 2 falls back to site 1.
    call.siteID = block.siteNumber == 2 ? 2 : 1;
    call.userName = block.userName;
    call.password = block.password;
    call.senderID = options.senderID;
    call.messageStatus = 0;
    call.messageID = block.messageID;
    call.serverMessageID = block.serverMessageID;
    CVantiroApi api(block.connection);

    // One shared text needs only the recipient file and a single item call; personalised sends
    // continue below with the batch file.
    if (options.sendMode < 2) {
        CRecipientFile file;
        std::string numbers;
        if (!file.OpenExisting(block.messagesFolder, MakeRecipientFileName(block.fileBaseName), true)) {
            block.errorText = "The recipient list cannot be read.";
            return 0;
        }
        CRecipientRecord record;
        for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record)) {
            if (!numbers.empty()) numbers += '|';
            numbers += record.number;
        }
        if (numbers.empty()) {
            block.errorText = "The recipient list is empty.";
            return 0;
        }
        // The SMS text comes from the block, because the options file holds only the online
        // wording.
        const std::string& text = options.useSmsWording ? block.smsText : options.onlineMessage;
        block.result = api.AddSentboxItem(call, text, options, numbers, block.errorText) ? 1 : 0;
        return block.result;
    }

    // The personalised texts as the send thread reads them: the wide entries.
    CBatchFile file;
    if (!file.OpenExisting(block.messagesFolder, MakeBatchFileName(block.fileBaseName), true)) {
        block.errorText = "The batch list cannot be read.";
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    CBatchEntryW entry;
    for (bool ok = file.ReadFirstEntryW(entry); ok; ok = file.ReadNextEntryW(entry)) {
        pairs.emplace_back(Utf8FromUtf16(entry.number),
                           options.useSmsWording ? Utf8FromUtf16(entry.text) : options.onlineMessage);
    }
    if (pairs.empty()) {
        block.errorText = "The batch list is empty.";
        return 0;
    }
    block.result = api.AddSentboxBatch(call, options, JoinReplyLinkPairs(pairs), block.errorText) ? 1 : 0;
    return block.result;
}

}  // namespace missivant
