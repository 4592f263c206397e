// The simulator's in-memory service: one account (user name, password,
// credits), its inbox, the batches it sent with their delivery reports, its
// sender ids, and the registration codes and vouchers it may claim. Every
// member is guarded by the account's own lock; accessors return copies.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace missivant::sim {

// A message waiting in the account's inbox.
struct InboxMessage {
    std::uint32_t id = 0;
    std::string sender;
    std::string text;  // UTF-8; line breaks are sent as the two characters backslash and n
    std::string time;  // "YYYY-MM-DD HH:MM:SS"
    std::string receiver;
    std::uint32_t referringBatchId = 0;
    std::string encoding = "7bit";  // "7bit", "8bit" or "16bit"
};

// One recipient of a sent batch and the delivery status its report gives.
struct SentRecipient {
    std::string number;
    int status = 11;     // delivered to the handset
    std::string text{};  // a batch line's own decoded text (UTF-8); empty for a single send
};

// A message the service accepted.
struct SentBatch {
    std::uint32_t batchId = 0;
    std::string kind;  // "send_sms" or "send_batch"
    std::string text;  // the decoded message (UTF-8); for a batch, the text of its first line
    bool unicode = false;
    std::string sender;
    std::string sendTime;
    int parts = 1;
    std::vector<SentRecipient> recipients;
};

class SimAccount {
public:
    SimAccount(std::string user, std::string password, double credits);

    bool CheckCredentials(const std::string& user, const std::string& password) const;
    void SetCredentials(std::string user, std::string password);
    std::string User() const;

    double Credits() const;
    void SetCredits(double credits);
    // Takes `amount` credits; false (and nothing taken) when the balance is short.
    bool Spend(double amount);

    // Inbox: messages are numbered from 1 (or the id set below) in the order they are added.
    std::uint32_t AddInboxMessage(InboxMessage message);
    // The id of the next inbox message (a fresh client asks from the service's start
    // id, so a demo account numbers its messages above it).
    void SetNextInboxId(std::uint32_t id);
    // With a text, every accepted send gets a reply from each recipient (the demo):
    // an inbox message with that text that refers to the send's batch id.
    void SetAutoReply(std::string text);
    // The current time as the inbox replies give it ("YYYY-MM-DD HH:MM:SS", UTC).
    static std::string NowText();
    // The messages after `lastId`, at most `limit`, oldest first.
    std::vector<InboxMessage> InboxAfter(std::uint32_t lastId, std::size_t limit) const;

    // Sent batches: numbered from a base so that ids look like the service's.
    std::uint32_t AddBatch(SentBatch batch);
    std::optional<SentBatch> Batch(std::uint32_t batchId) const;
    std::vector<SentBatch> Batches() const;
    // The service's duplicate stop: every send names a number of its own
    // ("stop_dup_id", the client's message id). The account keeps, for each number
    // whose send it accepted, the reply it gave, for kDuplicateStopSeconds (24 hours)
    // after the acceptance, in memory only (a new simulator starts with none). A
    // send that repeats a kept number is answered with the kept reply and is neither
    // charged nor added as a batch; a send it refused (no credit, invalid numbers) is
    // not kept, so its repeat is judged afresh. `accept` makes the reply of a new
    // send (it spends and adds the batch) and tells whether it was accepted; the
    // whole runs under one lock, so two posts of one number never both pass.
    static constexpr std::int64_t kDuplicateStopSeconds = 24 * 60 * 60;
    std::string SendOnce(std::uint64_t duplicateStop, const std::function<bool(std::string& reply)>& accept);
    // Repeats answered from the kept replies, and the numbers kept now.
    int DuplicatesDropped() const;
    std::size_t DuplicateStopsKept() const;

    // Sets the delivery status of one recipient (every recipient when `number` is empty).
    bool SetDeliveryStatus(std::uint32_t batchId, const std::string& number, int status);
    // The status every new recipient starts with.
    void SetDefaultDeliveryStatus(int status);

    void SetSenderIds(std::vector<std::string> ids);
    std::vector<std::string> SenderIds() const;

    // Registration codes and vouchers: what each adds to the balance; each is claimed once.
    void AddRegistrationCode(const std::string& code, double credits);
    void AddVoucher(const std::string& voucher, double credits);
    std::optional<double> ClaimRegistrationCode(const std::string& code);
    std::optional<double> ClaimVoucher(const std::string& voucher);

    // Web session ids handed out by the log-in session call.
    std::string NewSessionId();

    // Registration of new accounts. A name already taken (the account's own, one
    // registered before, or one added here) is refused with code 1; a scripted
    // refusal answers its code and text instead; otherwise the account is made:
    // it becomes the simulator's account (the one every other call checks) and the
    // reply says whether free credits come with it.
    struct Registration {
        std::string user;
        std::string password;
        std::string body;  // the form body as received
    };
    enum class RegisterResult { Registered, NameTaken, Refused };
    void AddTakenUserName(const std::string& user);
    // Code 0: no refusal.
    void SetRegistrationRefusal(int code, std::string text);
    void SetFreeCreditsAvailable(bool available);
    RegisterResult Register(const std::string& user, const std::string& password, const std::string& body,
                            int& code, std::string& text);
    std::vector<Registration> Registrations() const;

private:
    mutable std::mutex mutex_;
    std::string user_;
    std::string password_;
    double credits_;
    std::vector<InboxMessage> inbox_;
    std::uint32_t nextInboxId_ = 1;
    std::string autoReply_;
    std::map<std::uint32_t, SentBatch> batches_;
    std::uint32_t nextBatchId_ = 10000001;
    struct KeptReply {
        std::string reply;
        std::time_t acceptedAt = 0;
    };
    std::mutex sendMutex_;  // held around a whole send, before mutex_
    std::map<std::uint64_t, KeptReply> acceptedSends_;
    int duplicatesDropped_ = 0;
    int defaultDeliveryStatus_ = 11;
    std::vector<std::string> senderIds_;
    std::map<std::string, double> registrationCodes_;
    std::map<std::string, double> vouchers_;
    std::uint64_t sessionCounter_ = 0;
    std::vector<std::string> takenNames_;
    int refusalCode_ = 0;
    std::string refusalText_;
    bool freeCredits_ = true;
    std::vector<Registration> registrations_;
    std::uint32_t nextAccountId_ = 700001;
};

}  // namespace missivant::sim
