// CPlovendaApi: the client of the rich-message service, which stores published
// Lumi-cards and their images, hands out their IDs and limits, records which
// recipients a page was sent to and collects the readers' answers and read events.
// Every call is one form POST to "/plovenda_api.asmx/<call>" on the service's
// host, answered by an XML document whose "string" element holds the reply text.
//
// The calls go over HTTPS with certificate checks, through the application's
// connection record (its proxy, extra authority and port map). Every value of a
// form body, the credentials and the Base64 texts included, is percent-encoded
// (FormEncodeValue), so an upload arrives byte for byte.
//
// One object serves one thread (a worker makes its own). Installed in the
// transfer environment, the default-constructed object serves the transfer
// threads through IRichMessageClient: each of those calls makes a fresh client
// for the account it is given, so the installed object keeps no state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/HttpClient.h"
#include "gateway/RichMessageClient.h"

namespace missivant {

inline constexpr char kPlovendaApiPath[] = "/plovenda_api.asmx/";
inline constexpr char kBatchTimeoutText[] = "Timeout. Please reduce the size of your send batch.";
inline constexpr char kMetaDataEncodeErrorText[] = "RMM Save Object Error. Unable to encode meta data";

// One row of a batch summary: a recipient who read the page.
struct CRMEventItem {
    std::string mobileNumber;
    std::int32_t eventValue = 0;
    std::int64_t eventTime = 0;
};

// The host of the rich-message service: its string-table entry, or the host of
// MISSIVANT_SERVICE_URL when that is set.
std::string GetRichMessageHost();

// Decodes the XML character references of a text: the five named entities and
// decimal or hexadecimal numeric references (as UTF-8). Anything else stays.
std::string XmlDecodeEntities(std::string_view text);

// The text of the first element `name` (attributes allowed on its opening tag),
// still escaped; empty when missing.
std::string XmlGetElementText(std::string_view text, std::string_view name);

class CPlovendaApi final : public IRichMessageClient {
public:
    // The object to install in the transfer environment.
    CPlovendaApi() = default;
    // A client for one account over `connection` (the application's connection
    // record; the host, port and secure flag are set here).
    CPlovendaApi(const RichMessageAccount& account, CInternetSettings connection);

    const std::string& LastError() const { return lastError_; }
    // Whether the last call failed on the way (no reply from the service).
    bool TransportFailed() const { return transportFailed_; }

    bool GetNextRichMessageID(std::int32_t& id);
    bool GetRichMessageProperties(std::int32_t richMessageID, int& responseCode, std::string& responseText,
                                  int& maxGroupSize, int& maxSizeKB);
    // The answers after `previousResponseID`, each a record with the tags "id",
    // "msd", "dt" and "msg" whose texts are fully unescaped.
    bool GetResponseRecords(int previousResponseID, int maxRows, std::vector<std::string>& records);
    // Readers of one send of a page, keyed by the contact ID of their number.
    bool GetBatchSummary(std::int32_t richMessageID, int sequenceNo,
                         std::map<std::uint32_t, CRMEventItem>& events);
    bool SaveBatchData(std::int32_t richMessageID, std::int32_t messageID, int sequenceNo,
                       const std::string& batchText);
    bool SaveHtmlData(std::int32_t richMessageID, const std::string& htmlBase64);
    bool SaveImageData(std::int32_t richMessageID, const std::string& tokenName,
                       const std::string& imageBase64);
    bool SaveObjectData(std::int32_t richMessageID, const std::string& tokenName,
                        const std::string& objectBase64, const std::string& objectType,
                        const std::string& metaBase64);

    bool UploadHtml(std::int32_t richMessageID, const std::string& document);
    // FALSE without a request when the file is missing, empty or unreadable.
    bool UploadImageFile(std::int32_t richMessageID, const std::string& tokenName, const std::string& path);
    bool UploadObjectFile(std::int32_t richMessageID, const std::string& tokenName, const std::string& path,
                          const std::string& objectType, const std::string& metaData);

    // IRichMessageClient (the transfer threads), over the environment's connection settings.
    bool GetResponseRecords(const RichMessageAccount& account, int previousId, int maxRecords,
                            std::vector<std::string>& records) override;
    RichBatchResult SaveBatchData(const RichMessageAccount& account, const std::string& batchRecordPath,
                                  const std::string& batchText, std::string& errorText) override;

private:
    // Posts one call; on success `reply` is the unescaped text of the "string" element.
    bool Call(std::string_view operation, const std::string& fields, std::string& reply);
    bool SimpleSave(std::string_view operation, const std::string& fields, bool batch);

    CInternetSettings connection_;
    std::string userName_;
    std::string password_;
    int domainID_ = 0;
    std::string lastError_;
    bool transportFailed_ = false;
};

}  // namespace missivant
