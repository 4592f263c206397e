// IRichMessageClient: the two calls the transfer threads make to the
// rich-message service (rich-page answers for the Inbox, and the registration
// of a sent batch that carried a rich page or a short link), with the loading of
// the message's rich-message batch record. The rich-page subsystem implements
// it over its own service client; until it is installed the threads use the null
// client, which has no answers and no batch records. Called on worker threads;
// implementations keep no state between calls.
#pragma once

#include <string>
#include <vector>

namespace missivant {

// The account a call runs under: the settings' user name and password and the
// service context's site number (the rich-message service's domain id).
struct RichMessageAccount {
    std::string userName;
    std::string password;
    int siteNumber = 0;
};

// The outcome of registering a sent batch.
enum class RichBatchResult {
    kNoBatchRecord,  // the message's batch record is missing or unreadable: nothing to register
    kSaved,
    kFailed,  // the service refused or could not be reached; see the error text
};

class IRichMessageClient {
public:
    virtual ~IRichMessageClient() = default;

    // The answers after `previousId`, at most `maxRecords`, each as the text of one
    // record carrying the tags "id", "msd", "dt" and "msg", appended to `records`.
    // False when the service did not answer with all the records it announced.
    virtual bool GetResponseRecords(const RichMessageAccount& account, int previousId, int maxRecords,
                                    std::vector<std::string>& records) = 0;

    // Loads the rich-message batch record at `batchRecordPath` and registers the sent
    // batch `batchText` with the service; `errorText` says why when it fails.
    virtual RichBatchResult SaveBatchData(const RichMessageAccount& account,
                                          const std::string& batchRecordPath, const std::string& batchText,
                                          std::string& errorText) = 0;
};

// No rich-message service: no answers, no batch records.
class CNullRichMessageClient final : public IRichMessageClient {
public:
    bool GetResponseRecords(const RichMessageAccount&, int, int, std::vector<std::string>&) override {
        return false;
    }
    RichBatchResult SaveBatchData(const RichMessageAccount&, const std::string&, const std::string&,
                                  std::string&) override {
        return RichBatchResult::kNoBatchRecord;
    }
    static CNullRichMessageClient& Instance();
};

// "<file base name>.rm5418": the name of a message's rich-message batch record in
// the Messages folder.
std::string MakeLumicardBatchFileName(const std::string& fileBaseName);

}  // namespace missivant
