/*
 * Keeps the simulator's rich messages in memory: pages, pictures, objects, sent batches, readers'
 * answers and reads, and the posts of the reply-link service. Pages are found by message id,
 * pictures and objects by id and token, reads by id and the recipient's position. Each method of
 * the class takes the one mutex for its work on this state, and readers get copies, so results
 * stay valid while other requests go on writing. No method calls another one while holding the
 * lock.
 */
#include "tools/service-sim/SimRichMessages.h"

#include "richpages/LinkCode.h"

namespace missivant::sim {

std::shared_ptr<SimRichMessages> MakeSimRichMessages() {
    return std::make_shared<SimRichMessages>();
}

// Hands out the current id and then advances, under one lock, so two callers never get the same
// number from one count. After SetNextID(50) the calls give 50, then 51.
std::int32_t SimRichMessages::NextID() {
    std::lock_guard lock(mutex_);
    return nextID_++;
}

void SimRichMessages::SetNextID(std::int32_t id) {
    std::lock_guard lock(mutex_);
    nextID_ = id;
}

// Both limits change under one lock, so Limits never returns a new value paired with an old one.
void SimRichMessages::SetLimits(int maxGroupSize, int maxSizeKB) {
    std::lock_guard lock(mutex_);
    maxGroupSize_ = maxGroupSize;
    maxSizeKB_ = maxSizeKB;
}

std::pair<int, int> SimRichMessages::Limits() const {
    std::lock_guard lock(mutex_);
    return {maxGroupSize_, maxSizeKB_};
}

void SimRichMessages::SetProperties(std::int32_t richMessageID, SimRichProperties properties) {
    std::lock_guard lock(mutex_);
    properties_[richMessageID] = std::move(properties);
}

SimRichProperties SimRichMessages::Properties(std::int32_t richMessageID) const {
    std::lock_guard lock(mutex_);
    // Properties that were set explicitly come first, even for an id without a page. Otherwise id
    // 0 and ids with a stored page get the default properties, and any other id is reported as
    // unknown.
    if (const auto it = properties_.find(richMessageID); it != properties_.end()) return it->second;
    if (richMessageID == 0 || html_.count(richMessageID)) return {};
    return {0, "Unknown rich message"};
}

void SimRichMessages::StoreHtml(std::int32_t richMessageID, std::string html) {
    std::lock_guard lock(mutex_);
    // Storing again under the same id replaces the earlier page; pictures and objects behave
    // likewise for the same id and token, whereas batches are appended.
    html_[richMessageID] = std::move(html);
}

void SimRichMessages::StoreImage(std::int32_t richMessageID, const std::string& token, std::string bytes) {
    std::lock_guard lock(mutex_);
    images_[{richMessageID, token}] = std::move(bytes);
}

void SimRichMessages::StoreObject(std::int32_t richMessageID, const std::string& token,
                                  SimRichObject object) {
    std::lock_guard lock(mutex_);
    objects_[{richMessageID, token}] = std::move(object);
}

void SimRichMessages::StoreBatch(SimRichBatch batch) {
    std::lock_guard lock(mutex_);
    batches_.push_back(std::move(batch));
}

std::optional<std::string> SimRichMessages::Html(std::int32_t richMessageID) const {
    std::lock_guard lock(mutex_);
    const auto it = html_.find(richMessageID);
    if (it == html_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> SimRichMessages::Image(std::int32_t richMessageID,
                                                  const std::string& token) const {
    std::lock_guard lock(mutex_);
    const auto it = images_.find({richMessageID, token});
    if (it == images_.end()) return std::nullopt;
    return it->second;
}

std::optional<SimRichObject> SimRichMessages::Object(std::int32_t richMessageID,
                                                     const std::string& token) const {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find({richMessageID, token});
    if (it == objects_.end()) return std::nullopt;
    return it->second;
}

std::vector<SimRichBatch> SimRichMessages::Batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

int SimRichMessages::AddAnswer(std::string number, std::string dateTime, std::string text) {
    std::lock_guard lock(mutex_);
    // Number and append happen under the same lock, which keeps the list in rising id order;
    // AnswersAfter depends on this.
    const int id = nextAnswerID_++;
    answers_.push_back({id, std::move(number), std::move(dateTime), std::move(text)});
    return id;
}

// Lets a client page through the answers by passing the last id it has. With ids 5, 6, 7 and 8
// stored, a previousID of 5 and maxRows of 2 give 6 and 7; the next call, with 7, gives 8.
std::vector<SimRichAnswer> SimRichMessages::AnswersAfter(int previousID, std::size_t maxRows) const {
    std::lock_guard lock(mutex_);
    std::vector<SimRichAnswer> out;
    for (const SimRichAnswer& a : answers_) {
        if (out.size() >= maxRows) break;
        if (a.id > previousID) out.push_back(a);
    }
    return out;
}

// Records a read from a link code alone. The code yields the message number and position that form
// the key, plus a prefix kept in the event. False means only that the code could not be decoded;
// whether a page is stored under that number is not checked here.
bool SimRichMessages::Click(const std::string& code, const std::string& dateTime) {
    const auto parts = DecodeLinkCode(code);
    if (!parts) return false;
    std::lock_guard lock(mutex_);
    reads_[{parts->number, parts->position}].push_back({parts->prefix, dateTime, 1});
    return true;
}

void SimRichMessages::AddRead(std::int32_t richMessageID, int sequenceNo, SimReadEvent read) {
    std::lock_guard lock(mutex_);
    reads_[{richMessageID, sequenceNo}].push_back(std::move(read));
}

std::vector<SimReadEvent> SimRichMessages::Reads(std::int32_t richMessageID, int sequenceNo) const {
    std::lock_guard lock(mutex_);
    const auto it = reads_.find({richMessageID, sequenceNo});
    // A recipient without reads gives an empty list, and the lookup adds no entry to the map.
    return it == reads_.end() ? std::vector<SimReadEvent>() : it->second;
}

// Splits at '|', where a backslash makes the next character literal: "a\|b|c" gives "a|b" and "c".
// Empty text gives no values at all, but a separator at the end still yields a last empty one, so
// "a|" gives "a" and "".
std::vector<std::string> SplitReplyLinkValues(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as a character.
        if (text[i] == '\\' && i + 1 < text.size()) {
            value += text[++i];
        } else if (text[i] == '|') {
            out.push_back(std::move(value));
            value.clear();
        } else {
            value += text[i];
        }
    }
    // The last value has no separator after it, so it is added here.
    out.push_back(std::move(value));
    return out;
}

void SimRichMessages::AddReplyLinkPost(SimReplyLinkPost post) {
    std::lock_guard lock(mutex_);
    replyLinkPosts_.push_back(std::move(post));
}

std::vector<SimReplyLinkPost> SimRichMessages::ReplyLinkPosts() const {
    std::lock_guard lock(mutex_);
    return replyLinkPosts_;
}

}  // namespace missivant::sim
