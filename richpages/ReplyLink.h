// Internet reply links (the reply-link service): the per-message options file
// (msg_<id>.vto5149 beside the message's other side files), the client of the
// service's form interface, and the re-submission of a sent message's
// reply-link content.
//
// The client goes over HTTPS with certificate checks through the application's
// connection record; every form value is percent-encoded (FormEncodeValue). In
// the number/text pairs of a batch, "\" and "|" inside a value are written as
// "\\" and "\|", so a "|" a user typed cannot shift the pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/HttpClient.h"
#include "storage/SerializeBase.h"

namespace missivant {

class CSentboxRow;

inline constexpr char kReplyLinkOptionsExt[] = "vto5149";
inline constexpr char kReplyLinkItemPath[] = "/vantiro_api.asmx/add_sentbox_item";
inline constexpr char kReplyLinkBatchPath[] = "/vantiro_api.asmx/add_sentbox_batch";

class CVantiroOptions : public CSerializeBase {
public:
    CVantiroOptions() = default;
    ~CVantiroOptions() override;
    void Serialize(CArchive& ar) override;

    bool Load(const std::string& path);
    bool DeleteFile();

    std::string senderID;
    std::string onlineMessage;
    std::string pinValue;
    std::int32_t securityType = 999;  // 999 no PIN, 1 after the first viewing, 0 always
    std::int32_t pinType = 0;         // 0 automatic, 1 the user's
    std::int32_t replyLevel = 1;
    std::int32_t inboxEnabled = 0;
    std::int32_t useSmsWording = 0;
    std::int32_t sendMode = 0;  // below 2: one text to many; 2 or more: personalised
    std::int32_t sequenceID = 0;
    std::int32_t linkID = 0;
    std::int32_t reserved = 0;
    std::string filePath;  // not stored
};

// An automatic PIN: a number from 1000 to 10999 from the system's secure random source.
std::string MakeAutomaticReplyLinkPin();

// The host of the reply-link service: its string-table entry, or the host of MISSIVANT_SERVICE_URL.
std::string GetReplyLinkHost();

// Joins number/text pairs as "n|t|n|t" with "\" and "|" inside values escaped.
std::string JoinReplyLinkPairs(const std::vector<std::pair<std::string, std::string>>& pairs);
// The escape used by JoinReplyLinkPairs for one value.
std::string EscapeReplyLinkValue(const std::string& value);

struct ReplyLinkCall {
    int siteID = 1;
    std::string userName;
    std::string password;
    std::string senderID;
    int messageStatus = 0;
    std::int32_t messageID = 0;
    std::uint32_t serverMessageID = 0;
};

class CVantiroApi {
public:
    // `connection`: the application's connection record; host, port and scheme are set here.
    explicit CVantiroApi(CInternetSettings connection);

    bool AddSentboxItem(const ReplyLinkCall& call, const std::string& messageText,
                        const CVantiroOptions& options, const std::string& pipeDelimitedNumbers,
                        std::string& errorText);
    bool AddSentboxBatch(const ReplyLinkCall& call, const CVantiroOptions& options, const std::string& pairs,
                         std::string& errorText);

private:
    bool Post(const char* path, const std::string& body, std::string& errorText);
    std::string Common(const ReplyLinkCall& call) const;
    static std::string OptionFields(const CVantiroOptions& options);

    CInternetSettings connection_;
};

// The request/result block of a re-submission.
struct ResubmitBlock {
    std::string messagesFolder;
    std::string fileBaseName;  // "msg_<id>"
    std::string smsText;       // the sent row's text
    std::int32_t messageID = 0;
    std::uint32_t serverMessageID = 0;
    std::string userName;
    std::string password;
    int siteNumber = 0;  // the service context's; 2 selects the UK reply-link site
    CInternetSettings connection;
    // Out.
    int result = 0;  // non-zero: re-submitted
    std::string errorText;
};

// Posts the reply-link content of a sent message again. Fails (0) when the options
// file is missing or unreadable, or the recipient or batch list cannot be read or is empty.
int ResubmitReplyLink(ResubmitBlock& block);

}  // namespace missivant
