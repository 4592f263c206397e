/*
 * Keeps the whole state of the simulated account in memory: login, credits, inbox, sent batches,
 * codes and registrations. Endpoint handlers call it from several threads, so public methods that
 * touch this state lock mutex_ and hand back copies, not references. A send normally runs inside
 * SendOnce, whose callback can spend credits and add a batch; the batch may in turn put replies in
 * the inbox. SendOnce holds the separate sendMutex_ around that callback and leaves mutex_ free
 * for it.
 */
#include "tools/service-sim/SimAccount.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace missivant::sim {

SimAccount::SimAccount(std::string user, std::string password, double credits)
    : user_(std::move(user)), password_(std::move(password)), credits_(credits) {}

// An account without a user name refuses every login, even one with an empty name and password.
bool SimAccount::CheckCredentials(const std::string& user, const std::string& password) const {
    std::lock_guard lock(mutex_);
    return !user_.empty() && user == user_ && password == password_;
}

void SimAccount::SetCredentials(std::string user, std::string password) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
    password_ = std::move(password);
}

std::string SimAccount::User() const {
    std::lock_guard lock(mutex_);
    return user_;
}

double SimAccount::Credits() const {
    std::lock_guard lock(mutex_);
    return credits_;
}

void SimAccount::SetCredits(double credits) {
    std::lock_guard lock(mutex_);
    credits_ = credits;
}

// The check and the deduction share one lock, so two sends at once cannot both spend the same
// credits. Spending the exact balance is allowed: 5 of 5 leaves 0. A refusal changes nothing.
bool SimAccount::Spend(double amount) {
    std::lock_guard lock(mutex_);
    if (amount > credits_) return false;
    credits_ -= amount;
    return true;
}

// Any id already in the message is overwritten; the one assigned is returned.
std::uint32_t SimAccount::AddInboxMessage(InboxMessage message) {
    std::lock_guard lock(mutex_);
    message.id = nextInboxId_++;
    inbox_.push_back(std::move(message));
    return inbox_.back().id;
}

// Set this before adding messages, or only raise it: InboxAfter pages in the order of arrival and
// expects the ids to rise.
void SimAccount::SetNextInboxId(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    nextInboxId_ = id;
}

void SimAccount::SetAutoReply(std::string text) {
    std::lock_guard lock(mutex_);
    autoReply_ = std::move(text);
}

// The time is in UTC, and its 19 characters fit the buffer. No lock is taken, so AddBatch can call
// this while holding mutex_.
std::string SimAccount::NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// A client pages by passing the last id it received: with messages 1, 2 and 3, a last id of 1 and
// a limit of 1 give message 2. A limit of 0 gives an empty page.
std::vector<InboxMessage> SimAccount::InboxAfter(std::uint32_t lastId, std::size_t limit) const {
    std::lock_guard lock(mutex_);
    std::vector<InboxMessage> page;
    for (const auto& m : inbox_) {
        if (m.id <= lastId) continue;
        if (page.size() == limit) break;
        page.push_back(m);
    }
    return page;
}

// Assigns the batch id and replaces the recipients' statuses with the current default, whatever
// the caller filled in.
std::uint32_t SimAccount::AddBatch(SentBatch batch) {
    std::lock_guard lock(mutex_);
    batch.batchId = nextBatchId_++;
    for (auto& r : batch.recipients) r.status = defaultDeliveryStatus_;
    const auto id = batch.batchId;
    if (!autoReply_.empty()) {
        for (const auto& r : batch.recipients) {
            InboxMessage reply;
            // The reply goes straight into inbox_, because AddInboxMessage would lock mutex_
            // again. If the next inbox id is 10, two recipients produce replies 10 and 11, both
            // naming this batch.
            reply.id = nextInboxId_++;
            reply.sender = r.number;
            reply.text = autoReply_;
            reply.time = NowText();
            reply.referringBatchId = id;
            inbox_.push_back(std::move(reply));
        }
    }
    batches_[id] = std::move(batch);
    return id;
}

// Runs `accept` once per duplicateStop value within the time window and gives repeats the kept
// reply. Holding sendMutex_ throughout makes a second copy that arrives during the first wait and
// then find its reply. `accept` must not call SendOnce itself, which would take sendMutex_ again.
// Zero is a key like any other.
std::string SimAccount::SendOnce(std::uint64_t duplicateStop,
                                 const std::function<bool(std::string& reply)>& accept) {
    std::lock_guard sending(sendMutex_);
    const std::time_t now = std::time(nullptr);
    {
        std::lock_guard lock(mutex_);
        // Expired entries are dropped before the lookup, so an entry whose age has just reached
        // kDuplicateStopSeconds no longer blocks a send.
        for (auto it = acceptedSends_.begin(); it != acceptedSends_.end();) {
            if (now - it->second.acceptedAt >= kDuplicateStopSeconds)
                it = acceptedSends_.erase(it);
            else
                ++it;
        }
        if (const auto kept = acceptedSends_.find(duplicateStop); kept != acceptedSends_.end()) {
            ++duplicatesDropped_;
            return kept->second.reply;
        }
    }
    std::string reply;
    // mutex_ is not held here, so `accept` can call the other methods. Only an accepted send is
    // remembered; after a refusal the same key runs `accept` again.
    if (accept(reply)) {
        std::lock_guard lock(mutex_);
        acceptedSends_[duplicateStop] = KeptReply{reply, now};
    }
    return reply;
}

int SimAccount::DuplicatesDropped() const {
    std::lock_guard lock(mutex_);
    return duplicatesDropped_;
}

std::size_t SimAccount::DuplicateStopsKept() const {
    std::lock_guard lock(mutex_);
    return acceptedSends_.size();
}

std::optional<SentBatch> SimAccount::Batch(std::uint32_t batchId) const {
    std::lock_guard lock(mutex_);
    const auto it = batches_.find(batchId);
    if (it == batches_.end()) return std::nullopt;
    return it->second;
}

std::vector<SentBatch> SimAccount::Batches() const {
    std::lock_guard lock(mutex_);
    std::vector<SentBatch> all;
    for (const auto& [id, batch] : batches_) all.push_back(batch);
    return all;
}

// An empty number selects every recipient, and a number listed twice is updated in both places.
// The result is false for an unknown batch or when no recipient matches.
bool SimAccount::SetDeliveryStatus(std::uint32_t batchId, const std::string& number, int status) {
    std::lock_guard lock(mutex_);
    const auto it = batches_.find(batchId);
    if (it == batches_.end()) return false;
    bool found = false;
    for (auto& r : it->second.recipients) {
        if (number.empty() || r.number == number) {
            r.status = status;
            found = true;
        }
    }
    return found;
}

// Affects only batches added later, since AddBatch copies the value into each recipient.
void SimAccount::SetDefaultDeliveryStatus(int status) {
    std::lock_guard lock(mutex_);
    defaultDeliveryStatus_ = status;
}

void SimAccount::SetSenderIds(std::vector<std::string> ids) {
    std::lock_guard lock(mutex_);
    senderIds_ = std::move(ids);
}

std::vector<std::string> SimAccount::SenderIds() const {
    std::lock_guard lock(mutex_);
    return senderIds_;
}

// Adding a code again replaces its credits.
void SimAccount::AddRegistrationCode(const std::string& code, double credits) {
    std::lock_guard lock(mutex_);
    registrationCodes_[code] = credits;
}

void SimAccount::AddVoucher(const std::string& voucher, double credits) {
    std::lock_guard lock(mutex_);
    vouchers_[voucher] = credits;
}

// A code works once: it is erased as its credits are added, so a second claim gives nullopt. A
// code worth 0 still returns a value, so test for presence, not for a non-zero amount.
std::optional<double> SimAccount::ClaimRegistrationCode(const std::string& code) {
    std::lock_guard lock(mutex_);
    const auto it = registrationCodes_.find(code);
    if (it == registrationCodes_.end()) return std::nullopt;
    const double credits = it->second;
    registrationCodes_.erase(it);
    credits_ += credits;
    return credits;
}

std::optional<double> SimAccount::ClaimVoucher(const std::string& voucher) {
    std::lock_guard lock(mutex_);
    const auto it = vouchers_.find(voucher);
    if (it == vouchers_.end()) return std::nullopt;
    // Read before the erase, which invalidates the iterator.
    const double credits = it->second;
    vouchers_.erase(it);
    credits_ += credits;
    return credits;
}

std::string SimAccount::NewSessionId() {
    // Each thread has its own generator, seeded on first use, so drawing numbers needs no shared
    // state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex_);
    char text[40];
    // Sixteen random hex digits are followed by four from the counter, 20 characters in all; a
    // counter of 26 ends the id in 001a. The mask keeps the last part at four digits when the
    // counter passes 65535.
    std::snprintf(text, sizeof text, "%016llx%04llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(++sessionCounter_ & 0xFFFF));
    return text;
}

void SimAccount::AddTakenUserName(const std::string& user) {
    std::lock_guard lock(mutex_);
    takenNames_.push_back(user);
}

// A code of 0 turns the refusal off, because Register refuses only on a non-zero code.
void SimAccount::SetRegistrationRefusal(int code, std::string text) {
    std::lock_guard lock(mutex_);
    refusalCode_ = code;
    refusalText_ = std::move(text);
}

void SimAccount::SetFreeCreditsAvailable(bool available) {
    std::lock_guard lock(mutex_);
    freeCredits_ = available;
}

// A taken name is reported before a scripted refusal, and neither changes the account. Success
// replaces the login, so the previous credentials stop working, while the credits stay as they
// were. Names are compared exactly, including case.
SimAccount::RegisterResult SimAccount::Register(const std::string& user, const std::string& password,
                                                const std::string& body, int& code, std::string& text) {
    std::lock_guard lock(mutex_);
    bool taken = user == user_;
    for (const auto& name : takenNames_) taken = taken || name == user;
    if (taken) {
        code = 1;
        text = "Username already in use";
        return RegisterResult::NameTaken;
    }
    if (refusalCode_ != 0) {
        code = refusalCode_;
        text = refusalText_;
        return RegisterResult::Refused;
    }
    registrations_.push_back({user, password, body});
    takenNames_.push_back(user);
    user_ = user;
    password_ = password;
    code = 0;
    // With a next account id of 7 the text is "QA7", or "QA7 NO_FREE_CREDITS_AVAILABLE" when free
    // credits are off.
    text = "QA" + std::to_string(nextAccountId_++);
    if (!freeCredits_) text += " NO_FREE_CREDITS_AVAILABLE";
    return RegisterResult::Registered;
}

std::vector<SimAccount::Registration> SimAccount::Registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

}  // namespace missivant::sim
