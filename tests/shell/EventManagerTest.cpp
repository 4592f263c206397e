/*
 * Checks the event list that producers fill and the UI reads: adding, reading by index or cursor,
 * clearing, and the flag for an open status dialog. Add returns the new item's index, and the
 * reading calls fill the caller's item with a copy whose position is that index. GetFirst, GetNext
 * and GetAt share one cursor, so a read by index changes what GetNext returns. The last test adds
 * through the IEventSink interface from several threads while the main thread reads, which
 * requires the list to guard its own state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "shell/EventManager.h"

namespace missivant {
namespace {

CEventItem Item(int kind, const std::string& type, int code) {
    CEventItem item;
    item.kind = kind;
    item.type = type;
    item.description = type + " description";
    item.advice = type + " advice";
    item.code = code;
    return item;
}

TEST(EventItem, StartsEmpty) {
    CEventItem item;
    EXPECT_EQ(item.position, 0);
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.code, 0);
    EXPECT_TRUE(item.type.empty() && item.description.empty() && item.advice.empty());
    CEventItem copy;
    copy.Copy(Item(kEventServiceError, "Inbox", 3000));
    EXPECT_EQ(copy, Item(kEventServiceError, "Inbox", 3000));
}

TEST(EventManager, AddReturnsIndexAndReadsHandOutCopiesWithPositions) {
    CEventManager events;
    EXPECT_EQ(events.Add(Item(kEventNetworkError, "Inbox", 12029)), 0);
    EXPECT_EQ(events.Add(Item(kEventServiceError, "Outbox", 403)), 1);
    EXPECT_EQ(events.Add(Item(kEventNotification, "Warning", 0)), 2);
    EXPECT_EQ(events.GetCount(), 3);

    CEventItem got;
    ASSERT_TRUE(events.GetFirst(got));
    EXPECT_EQ(got.position, 0);
    EXPECT_EQ(got.type, "Inbox");
    EXPECT_EQ(got.code, 12029);
    got.type = "changed";  // a copy: the list is not touched

    ASSERT_TRUE(events.GetNext(got));
    EXPECT_EQ(got.position, 1);
    EXPECT_EQ(got.type, "Outbox");
    ASSERT_TRUE(events.GetNext(got));
    EXPECT_EQ(got.position, 2);
    EXPECT_EQ(got.kind, kEventNotification);
    // Asked twice on purpose: past the end the cursor stays there and does not wrap round to the
    // first item.
    EXPECT_FALSE(events.GetNext(got));
    EXPECT_FALSE(events.GetNext(got));

    ASSERT_TRUE(events.GetAt(0, got));
    EXPECT_EQ(got.type, "Inbox");
    // GetAt moves the cursor: the next item follows the one handed out.
    ASSERT_TRUE(events.GetNext(got));
    EXPECT_EQ(got.position, 1);
}

TEST(EventManager, StoredPositionIsZeroWhatEverTheCallerPassed) {
    CEventManager events;
    auto item = Item(kEventInternalError, "Sender ID", 1064);
    // The caller's 7 must be ignored. The same item is added twice and comes back with position 1
    // from GetAt(1) and 0 from GetFirst, so the position follows from the place in the list.
    item.position = 7;
    events.Add(item);
    events.Add(item);
    CEventItem got;
    ASSERT_TRUE(events.GetAt(1, got));
    EXPECT_EQ(got.position, 1);
    ASSERT_TRUE(events.GetFirst(got));
    EXPECT_EQ(got.position, 0);
}

TEST(EventManager, GetAtOutOfRangeLeavesArgumentUnchanged) {
    CEventManager events;
    events.Add(Item(kEventNotification, "Warning", 5000));
    const auto sentinel = Item(kEventServiceError, "sentinel", 99);
    // With one item stored, -1 lies below the range, 1 is the first index past it and 100 is far
    // outside. Each round starts from a new copy of the sentinel, so a partial write would show.
    for (int index : {-1, 1, 100}) {
        CEventItem got = sentinel;
        EXPECT_FALSE(events.GetAt(index, got)) << index;
        EXPECT_EQ(got, sentinel) << index;
    }
}

TEST(EventManager, EmptyListAndRemoveAll) {
    CEventManager events;
    CEventItem got;
    EXPECT_FALSE(events.GetFirst(got));
    EXPECT_FALSE(events.GetNext(got));
    // Clearing an empty list counts as success too.
    EXPECT_TRUE(events.RemoveAll());
    events.Add(Item(kEventNotification, "Warning", 0));
    events.Add(Item(kEventNotification, "Warning", 0));
    EXPECT_TRUE(events.RemoveAll());
    EXPECT_EQ(events.GetCount(), 0);
    EXPECT_FALSE(events.GetFirst(got));
    // Indexes start again at 0 after a clear.
    EXPECT_EQ(events.Add(Item(kEventNotification, "Warning", 0)), 0);
}

TEST(EventManager, StatusDialogFlag) {
    CEventManager events;
    EXPECT_EQ(events.IsStatusDialogOpen(), 0);
    events.SetStatusDialogOpen(1);
    EXPECT_EQ(events.IsStatusDialogOpen(), 1);
    events.SetStatusDialogOpen(0);
    EXPECT_EQ(events.IsStatusDialogOpen(), 0);
}

TEST(EventManager, AddsFromSeveralThreadsGetDistinctIndexes) {
    CEventManager events;
    IEventSink& sink = events;
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    // Sized before the threads start, so each thread appends only to its own inner vector and the
    // results need no lock.
    std::vector<std::vector<int>> indexes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) indexes[t].push_back(sink.Add(Item(kEventNotification, "T", t)));
        });
    // The UI thread reads while the producers add.
    CEventItem got;
    // The results are ignored because the list may still be empty here; the loop only makes reads
    // overlap with the adds.
    for (int i = 0; i < 100; ++i) {
        events.GetCount();
        events.GetFirst(got);
    }
    for (auto& th : threads) th.join();
    std::vector<int> all;
    for (auto& v : indexes) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    // Sorted, the 800 indexes must be exactly 0 to 799; a duplicate or a gap would shift a value
    // away from its place.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int>(i));
    // Each thread's items sit at the indexes it was given.
    for (int t = 0; t < kThreads; ++t)
        for (int index : indexes[t]) {
            ASSERT_TRUE(events.GetAt(index, got));
            EXPECT_EQ(got.code, t);
        }
}

}  // namespace
}  // namespace missivant
