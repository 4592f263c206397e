// Test views: record what the managers ask of the folder views.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"

namespace missivant::test {

// Stands in for the folder views so that a test can check what the managers asked of them. The
// test first sets which views exist and are loaded; the managers then call the overrides, which
// change row positions in lists, write folder labels or append a text to calls, and the test reads
// those public fields afterwards. Each override passes through Check, which counts a call from
// another thread than uiThread instead of failing at once, so a test has to look at
// threadViolations itself.
class FakeBoxViews : public IBoxViews {
public:
    // Every call must come on this thread (the UI thread of the test).
    std::thread::id uiThread = std::this_thread::get_id();
    std::set<int> existing;
    // Kept apart from existing: ClearView takes a view out of this set but leaves it in existing.
    std::set<int> loaded;
    int currentView = 0;
    // Item data (record positions) of each list.
    std::map<int, std::vector<std::int32_t>> lists;
    std::map<std::string, std::string> labels;  // folder -> shown text
    // In call order. Queries, SetFolderCount, OnIncomingMessage and MarkGroupViewNotLoaded add
    // nothing here, and DeleteItemByData does so only when it found a row.
    std::vector<std::string> calls;
    // Entry i belongs to entry i of incomingPositions, as OnIncomingMessage appends to both.
    std::vector<std::pair<int, std::int32_t>> incoming;  // (index, id)
    std::vector<std::int32_t> incomingPositions;         // record position of each
    std::vector<std::int32_t> deletedItems;              // ids added to Deleted Items
    std::vector<std::string> invalidatedGroups;
    int threadViolations = 0;

    void ExistAndLoad(std::initializer_list<int> ids) {
        for (int id : ids) {
            existing.insert(id);
            loaded.insert(id);
        }
    }

    // The comma operator runs Check first and then yields the lookup, so a query from the wrong
    // thread is counted too.
    bool ViewExists(int viewId) override { return Check(), existing.count(viewId) > 0; }
    bool IsViewLoaded(int viewId) override { return Check(), loaded.count(viewId) > 0; }
    int GetCurrentViewId() override { return Check(), currentView; }
    int InsertInboxListRow(const CInboxRow& row) override {
        Check();
        calls.push_back("InsertInbox " + std::to_string(row.messageId));
        // The call is already recorded at this point; -1 tells the caller that no row was added.
        if (!existing.count(kViewInbox)) return -1;
        lists[kViewInbox].push_back(row.recordPosition);
        // Index of the row just appended: the first one in an empty list gives 0.
        return static_cast<int>(lists[kViewInbox].size()) - 1;
    }
    void InsertOutboxListRow(int viewId, const COutboxRow& row) override {
        Check();
        calls.push_back("InsertOutbox " + std::to_string(viewId) + " " + std::to_string(row.messageId));
        lists[viewId].push_back(row.recordPosition);
    }
    // Only recorded: lists holds positions, not row contents, so an update changes nothing there.
    void UpdateOutboxListRow(int viewId, const COutboxRow& row) override {
        Check();
        calls.push_back("UpdateOutbox " + std::to_string(viewId) + " " + std::to_string(row.messageId));
    }
    void InsertSentListRow(const CSentboxRow& row) override {
        Check();
        calls.push_back("InsertSent " + std::to_string(row.messageId));
        lists[kViewSentItems].push_back(row.recordPosition);
    }
    bool DeleteItemByData(int viewId, std::int32_t position) override {
        Check();
        auto& list = lists[viewId];
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == position) {
                // Invalidates the iterator, so the loop must be left here; if a position is listed
                // twice, just the first goes.
                list.erase(it);
                calls.push_back("DeleteItem " + std::to_string(viewId) + " " + std::to_string(position));
                return true;
            }
        return false;
    }
    void AddDeletedInboxRow(const CInboxRow& row) override { AddDeleted(row.messageId); }
    void AddDeletedOutboxRow(const COutboxRow& row) override { AddDeleted(row.messageId); }
    void AddDeletedSentRow(const CSentboxRow& row) override { AddDeleted(row.messageId); }
    void ClearView(int viewId) override {
        Check();
        calls.push_back("Clear " + std::to_string(viewId));
        lists[viewId].clear();
        loaded.erase(viewId);
    }
    void UpdateStatusBarCount(int viewId) override {
        Check();
        calls.push_back("StatusBar " + std::to_string(viewId));
    }
    void SetFolderCount(const std::string& folder, int count) override {
        Check();
        // A later count for the same folder replaces the earlier text.
        labels[folder] = FormatFolderLabel(folder, count);
    }
    void OnIncomingMessage(int index, std::int32_t position, std::int32_t messageId) override {
        Check();
        incoming.emplace_back(index, messageId);
        incomingPositions.push_back(position);
    }
    void MarkGroupViewNotLoaded(const std::string& groupName) override {
        Check();
        invalidatedGroups.push_back(groupName);
    }

    void BeginRowBatch() override {
        Check();
        // Shares calls with the row inserts, so a test can see which of them fell between begin
        // and end.
        calls.push_back("BeginRowBatch");
    }
    void EndRowBatch() override {
        Check();
        calls.push_back("EndRowBatch");
    }

    int CountCalls(const std::string& prefix) const {
        int n = 0;
        // With start 0, rfind can match at index 0 only, which makes this a starts-with test:
        // "Clear 1" also counts "Clear 12".
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    void Check() {
        if (std::this_thread::get_id() != uiThread) ++threadViolations;
    }
    // All three row kinds end here, so the record doesn't tell which folder a deleted row came
    // from.
    void AddDeleted(std::int32_t id) {
        Check();
        calls.push_back("AddDeleted " + std::to_string(id));
        deletedItems.push_back(id);
    }
};

}  // namespace missivant::test
