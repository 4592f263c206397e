// The simulator's rich-message service: what it stores (pages, images, objects
// and batches by rich-message ID), the IDs and limits it hands out, the answers
// readers gave and the read events of decoded click links. Shared by the
// endpoint handlers (RichMessageEndpoints.cpp) and the tests; every member is
// guarded by the object's own lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace missivant::sim {

struct SimRichObject {
    std::string bytes;
    std::string type;
    std::string meta;
};

struct SimRichBatch {
    std::int32_t richMessageID = 0;
    std::int32_t messageID = 0;
    int sequenceNo = 0;
    std::string batchText;
};

struct SimRichAnswer {
    int id = 0;
    std::string number;
    std::string dateTime;  // "YYYY-MM-DD HH:MM:SS"
    std::string text;
};

struct SimReadEvent {
    std::string number;
    std::string dateTime;
    int value = 1;
};

struct SimRichProperties {
    int code = 1;
    std::string description = "Valid";
};

// One post of the reply-link service: its call and every field, decoded.
struct SimReplyLinkPost {
    std::string path;
    std::map<std::string, std::string> fields;
    // The number/text pairs (batch) or the numbers (item), unescaped.
    std::vector<std::string> values;
};

// Splits a "|"-joined list whose values escape "\" and "|" with a backslash.
std::vector<std::string> SplitReplyLinkValues(const std::string& text);

class SimRichMessages {
public:
    // The reply-link service's posts, in order.
    void AddReplyLinkPost(SimReplyLinkPost post);
    std::vector<SimReplyLinkPost> ReplyLinkPosts() const;

    std::int32_t NextID();
    void SetNextID(std::int32_t id);

    void SetLimits(int maxGroupSize, int maxSizeKB);
    std::pair<int, int> Limits() const;
    // The properties of a page; default: code 1 for an ID the service holds, 0 for any other.
    void SetProperties(std::int32_t richMessageID, SimRichProperties properties);
    SimRichProperties Properties(std::int32_t richMessageID) const;

    void StoreHtml(std::int32_t richMessageID, std::string html);
    void StoreImage(std::int32_t richMessageID, const std::string& token, std::string bytes);
    void StoreObject(std::int32_t richMessageID, const std::string& token, SimRichObject object);
    void StoreBatch(SimRichBatch batch);

    std::optional<std::string> Html(std::int32_t richMessageID) const;
    std::optional<std::string> Image(std::int32_t richMessageID, const std::string& token) const;
    std::optional<SimRichObject> Object(std::int32_t richMessageID, const std::string& token) const;
    std::vector<SimRichBatch> Batches() const;

    // A reader's answer; its ID is the next one.
    int AddAnswer(std::string number, std::string dateTime, std::string text);
    std::vector<SimRichAnswer> AnswersAfter(int previousID, std::size_t maxRows) const;

    // A click on a link code: decodes it and records a read of the page's send
    // by that number. False for a code that decodes to nothing.
    bool Click(const std::string& code, const std::string& dateTime);
    std::vector<SimReadEvent> Reads(std::int32_t richMessageID, int sequenceNo) const;
    // A scripted read of a page's send (the batch summary lists it).
    void AddRead(std::int32_t richMessageID, int sequenceNo, SimReadEvent read);

private:
    mutable std::mutex mutex_;
    std::int32_t nextID_ = 1000;
    int maxGroupSize_ = 500;
    int maxSizeKB_ = 512;
    std::map<std::int32_t, SimRichProperties> properties_;
    std::map<std::int32_t, std::string> html_;
    std::map<std::pair<std::int32_t, std::string>, std::string> images_;
    std::map<std::pair<std::int32_t, std::string>, SimRichObject> objects_;
    std::vector<SimRichBatch> batches_;
    std::vector<SimRichAnswer> answers_;
    int nextAnswerID_ = 1;
    std::map<std::pair<std::int32_t, int>, std::vector<SimReadEvent>> reads_;
    std::vector<SimReplyLinkPost> replyLinkPosts_;
};

}  // namespace missivant::sim
