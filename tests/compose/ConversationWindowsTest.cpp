// The conversation windows: bubbles and their colours, the registry's colours,
// fan-out, status updates and closing over scripted windows; the window's title and
// counter; and a reply sent from a conversation through the send thread to the
// simulator, whose delivery report and a new incoming message then reach every
// window of the contact without reading a record file.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ComposeProfile.h"
#include "compose/ConversationLogic.h"
#include "compose/ConversationWindows.h"
#include "gateway/DeliveryStatusThread.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/UiServices.h"
#include "shell/IncomingMessageNotice.h"
#include "storage/RecordFileStats.h"
#include "storage/TextUtils.h"
#include "storage/WideCharacterStorageFile.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// A window as the registry sees it; every call goes to a shared log.
class FakeWindow final : public IConversationWindow {
public:
    // The log is held by reference, so it has to outlive the window, which still writes to it when
    // destroyed.
    FakeWindow(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void SetFilter(const CConversationFilter& filter) override {
        contactId = filter.contactId;
        log_.push_back(name_ + " filter");
    }
    void SetBackgroundColor(const ConvColour& colour) override { background = colour; }
    void ShowWindow() override { log_.push_back(name_ + " shown"); }
    std::uint32_t GetContactId() const override { return contactId; }
    void AppendItem(const CConversationItem& item) override { items.push_back(item); }
    // Stops at the first item with the id, so a second item with the same id keeps its old status;
    // the return value tells whether one was found.
    bool SetItemStatus(std::int32_t messageId, int status) override {
        for (auto& item : items)
            if (item.messageId == messageId) {
                item.status = status;
                return true;
            }
        return false;
    }
    // The window frees itself, so it must come from new, and a pointer to it is dead once it has
    // been closed.
    void DestroyWindow() override {
        log_.push_back(name_ + " destroyed");
        delete this;
    }

    std::uint32_t contactId = 0;
    ConvColour background;
    std::vector<CConversationItem> items;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Joins the window registry to a factory of fake windows and one log that takes both the windows'
// calls and the status pane's texts, so a test can check their order.
class Registry {
public:
    Registry() {
        windows.SetWindowFactory([this](CConversationWindows&, wxWindow*) -> IConversationWindow* {
            // The failure is used up by one call, and `made` does not grow for it, so the names of
            // the windows really created run on without a gap: w1, w2, w3.
            if (failNext) {
                failNext = false;
                return nullptr;
            }
            return new FakeWindow("w" + std::to_string(++made), log);
        });
        // The quotes make an emptied pane visible in the log, as "pane ''".
        windows.SetStatusPane([this](const std::string& text) { log.push_back("pane '" + text + "'"); });
    }
    // The log is declared after `windows` and is therefore destroyed before it. Closing here lets
    // the windows write their last entries while the log still exists.
    ~Registry() { windows.Close(); }
    FakeWindow* Open(std::uint32_t contactId) {
        CConversationFilter filter;
        filter.contactId = contactId;
        // The cast holds because the factory makes nothing but FakeWindow, and a null result stays
        // null. The registry keeps the window, so callers must not delete it.
        return static_cast<FakeWindow*>(windows.Open(filter, nullptr));
    }

    CConversationWindows windows;
    std::vector<std::string> log;
    int made = 0;
    bool failNext = false;
};

// The text is derived from the id, for example "text 7" for message 7, and the direction setter
// also gives the item its bubble colours.
CConversationItem Item(std::uint32_t contactId, std::int32_t messageId, bool incoming) {
    CConversationItem item;
    item.text = "text " + std::to_string(messageId);
    item.contactId = contactId;
    item.messageId = messageId;
    incoming ? item.SetIncoming() : item.SetOutgoing();
    return item;
}

TEST(ConversationItemTest, NewOutgoingAndIncomingBubblesCarryTheirColours) {
    struct Case {
        const char* name;
        int direction;
        ConvColour frame, bubble, footer, text;
    };
    const Case cases[] = {
        {"new", 0, {240, 240, 240}, {128, 128, 128}, {0, 0, 0}, {0, 0, 0}},
        {"outgoing", 1, {128, 128, 128}, {194, 231, 216}, {255, 255, 255}, {0, 0, 0}},
        {"incoming", 2, {128, 128, 128}, {185, 220, 240}, {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CConversationItem item;
        item.text = "kept";
        item.messageId = 9;
        // Direction 0 calls neither setter, so the "new" row checks the values a fresh item starts
        // with.
        if (c.direction == 1) item.SetOutgoing();
        if (c.direction == 2) item.SetIncoming();
        EXPECT_EQ(item.direction, c.direction) << c.name;
        EXPECT_EQ(item.frameColour, c.frame) << c.name;
        EXPECT_EQ(item.bubbleColour, c.bubble) << c.name;
        EXPECT_EQ(item.footerTextColour, c.footer) << c.name;
        EXPECT_EQ(item.textColour, c.text) << c.name;
        EXPECT_EQ(item.text, "kept") << c.name;  // nothing else changes
        EXPECT_EQ(item.messageId, 9) << c.name;
        EXPECT_EQ(item.status, 0) << c.name;
        EXPECT_EQ(item.rect, ConvRect{}) << c.name;
    }
    // The entry must take over direction, fill colour and id; 185, 220, 240 is the incoming bubble
    // colour from the table above.
    const ConversationEntry entry = Item(5, 7, true).ToEntry();
    EXPECT_EQ(entry.direction, kConversationIncoming);
    EXPECT_EQ(entry.fillColour, (ConvColour{185, 220, 240}));
    EXPECT_EQ(entry.messageId, 7);
}

TEST(ConversationWindowsTest, ColoursFollowTheNumberOfWindowsOpenBefore) {
    const std::pair<int, ConvColour> table[] = {
        {0, {255, 255, 255}}, {1, {0, 152, 225}},   {2, {200, 208, 192}},  {3, {200, 128, 64}},
        {4, {254, 227, 216}}, {5, {254, 244, 216}}, {6, {226, 252, 209}},  {7, {207, 254, 223}},
        {8, {208, 240, 253}}, {9, {201, 207, 252}}, {10, {255, 255, 255}}, {21, {0, 152, 225}},
    };
    // The last two rows show the colours starting over after ten: 10 gives the white of 0, and 21
    // the blue of 1.
    for (const auto& [n, colour] : table) EXPECT_EQ(ConversationBackgroundColour(n), colour) << n;

    Registry r;
    FakeWindow* a = r.Open(100);
    FakeWindow* b = r.Open(200);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->background, (ConvColour{255, 255, 255}));
    EXPECT_EQ(b->background, (ConvColour{0, 152, 225}));
    // This deletes the window, so `a` must not be used from here on.
    r.windows.Close(a);
    FakeWindow* c = r.Open(300);  // one window open before it: B's colour
    ASSERT_TRUE(c);
    // The colour depends on the count of open windows and not on a free slot, so two open windows
    // can share one: B was opened with one window before it, and so was C.
    EXPECT_EQ(c->background, b->background);
    EXPECT_EQ(r.windows.GetCount(), 2);

    // Opening the same contact twice gives two windows; a window that cannot be
    // created is discarded and leaves the list as it was.
    EXPECT_NE(r.Open(300), c);
    r.failNext = true;
    EXPECT_EQ(r.Open(400), nullptr);
    // B and the two windows of contact 300; the failed one is not counted.
    EXPECT_EQ(r.windows.GetCount(), 3);
    // The filter is set before the window is shown, so it never appears without its contact.
    EXPECT_EQ(r.log[0], "w1 filter");
    EXPECT_EQ(r.log[1], "w1 shown");
}

TEST(ConversationWindowsTest, ItemsAndStatusesReachTheWindowsOfTheirContactOnly) {
    Registry r;
    FakeWindow* a1 = r.Open(100);
    FakeWindow* b = r.Open(200);
    FakeWindow* a2 = r.Open(100);
    // Contact 100 has two windows and contact 200 one, so each item for 100 must arrive twice and
    // never at B.
    EXPECT_EQ(r.windows.AddItem(Item(100, 1, false)), 0);
    r.windows.AddItem(Item(100, 2, true));
    r.windows.AddItem(Item(999, 3, true));  // no window of that contact: nothing
    for (FakeWindow* w : {a1, a2}) {
        ASSERT_EQ(w->items.size(), 2u);
        EXPECT_EQ(w->items[0].messageId, 1);
        EXPECT_EQ(w->items[1].direction, CConversationItem::kIncoming);
    }
    EXPECT_TRUE(b->items.empty());

    // The first item of the id takes the status, in every window; an unknown id changes nothing.
    a1->items.push_back(Item(100, 1, false));
    // The first window now holds the ids 1, 2, 1. Only its first item may turn to 8, while the
    // second window has a single item with id 1 and gets the status there.
    r.windows.UpdateItemStatus(1, 8);
    r.windows.UpdateItemStatus(77, 9);
    for (FakeWindow* w : {a1, a2}) {
        EXPECT_EQ(w->items[0].status, 8);
        EXPECT_EQ(w->items[1].status, 0);
    }
    EXPECT_EQ(a1->items[2].status, 0);
}

TEST(ConversationWindowsTest, ClosingWalksBackwardsAndEmptiesTheStatusPane) {
    Registry r;
    r.windows.Close();  // none open: only the pane
    EXPECT_EQ(r.log, std::vector<std::string>{"pane ''"});
    r.log.clear();

    r.Open(1);
    FakeWindow* second = r.Open(2);
    r.Open(3);
    r.log.clear();
    r.windows.Close(second);
    // This window lives on the stack, where DestroyWindow's delete would be fatal. The test relies
    // on Close leaving a window alone that is not in its list.
    FakeWindow stranger("x", r.log);
    r.windows.Close(&stranger);  // not in the list: nothing but the pane
    // One "destroyed" for the listed window, but an emptied pane for each of the two calls.
    EXPECT_EQ(r.log, (std::vector<std::string>{"w2 destroyed", "pane ''", "pane ''"}));
    r.log.clear();
    r.windows.Close();
    // The remaining windows go last opened first, and the pane is emptied once at the end, not
    // once per window.
    EXPECT_EQ(r.log, (std::vector<std::string>{"w3 destroyed", "w1 destroyed", "pane ''"}));
    EXPECT_EQ(r.windows.GetCount(), 0);
}

// The counter and the title need the settings and the service context only.
class ConversationCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings file and the service context are shared between tests, so they are put into
        // a known state here and reset again in TearDown, before `source` goes away with the
        // fixture.
        GetSettingsFile().Clear(true);
        GetServiceContext().SetSource(&source);
    }
    void TearDown() override {
        GetServiceContext().SetSource(nullptr);
        GetSettingsFile().Clear(true);
    }
    ProfileServiceContextSource source;
};

TEST_F(ConversationCounterTest, PartsComeFromTheLengthCalculator) {
    struct Case {
        bool longOn;
        std::u16string text;
        const char* counter;
    };
    // With long messages on, six parts of 153 characters give 918: 152 used leaves 766. The part
    // number appears only past 160, the size of a single message, so 153 to 160 still show the
    // short form. 306 fills two parts exactly and 307 starts the third. Blanks and line ends
    // around the text are not counted. With long messages off the limit is 160, or 70 for the
    // Cyrillic text, and may go negative: 160 - 170 is -10.
    const Case cases[] = {
        {true, std::u16string(152, u'a'), "152 used, 766 characters available"},
        {true, std::u16string(153, u'a'), "153 used, 765 characters available"},
        {true, std::u16string(160, u'a'), "160 used, 758 characters available"},
        {true, std::u16string(161, u'a'), "Part 2 of 6, 161 used, 757 characters available."},
        {true, u"  " + std::u16string(306, u'a') + u"\n", "Part 2 of 6, 306 used, 612 characters available."},
        {true, std::u16string(307, u'a'), "Part 3 of 6, 307 used, 611 characters available."},
        {false, std::u16string(170, u'a'), "170 used, -10 characters available"},
        {false, u"a{b}", "6 used, 154 characters available"},  // escapes count twice
        {false, u"\u041f\u0440\u0438\u0432\u0435\u0442", "6 used, 64 characters available"},
        {false, u"   ", "0 used, 160 characters available"},
    };
    for (const Case& c : cases) {
        // Set for every case, since the value would otherwise carry over from the case before; the
        // limit of six parts plays no role while long messages are off.
        GetSettingsFile().SetConcatenationEnabled(c.longOn ? 1 : 0);
        GetSettingsFile().SetConcatenationMaxParts(6);
        EXPECT_EQ(CConversationLogic::CounterText(c.text), c.counter) << c.counter;
    }
}

// ---------------------------------------------------------------------------------
// End to end.

constexpr char kSendSms[] = "/eapi/submission/send_sms/2/2.0";

bool Has(const std::string& body, const std::string& part) {
    return body.find(part) != std::string::npos;
}

class ConversationSendTest : public test::ComposeProfileTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends only that function, so it has to be passed on
        // here or the contacts would be added to a half-built profile.
        ASSERT_NO_FATAL_FAILURE(ComposeProfileTest::SetUp());
        anna = stores.AddContact("Anna", "447700900001");
        ben = stores.AddContact("Ben", "447700900002");
        ASSERT_NE(anna, 0u);
        ASSERT_NE(ben, 0u);
    }
    void TearDown() override {
        // The windows are closed while the profile is still up; the fixture's own members would
        // otherwise live until after the base TearDown.
        registry.reset();
        ComposeProfileTest::TearDown();
    }

    // The services point into the fixture, so a logic object made from them must not outlive the
    // test.
    ConversationServices Services() {
        ConversationServices services;
        services.outbox = &outbox;
        services.sentbox = &sent;
        services.inbox = &inbox;
        services.stores = &stores.Stores();
        services.dataFolder = data;
        return services;
    }
    // The filter carries a number and an id but no name, so a name in the window title can only
    // come from the contact stores. The contact's id is computed after its number is set.
    CConversationFilter FilterFor(std::uint32_t id, const std::string& number) {
        CConversationFilter filter;
        filter.contactId = id;
        filter.contact.SetMobileNumber(number);
        filter.contact.SetInternational(true);
        filter.contact.UpdateContactID();
        return filter;
    }

    std::unique_ptr<Registry> registry = std::make_unique<Registry>();
    std::uint32_t anna = 0, ben = 0;
};

TEST_F(ConversationSendTest, TitleAndRecipientComeFromTheContactOrTheNumber) {
    CConversationLogic known(Services());
    EXPECT_EQ(known.SetFilter(FilterFor(anna, "447700900001")), "Conversation with Anna (447700900001)");
    EXPECT_EQ(known.GetBase().toContactIds, std::vector<std::uint32_t>{anna});
    EXPECT_EQ(known.GetBase().row.recipientsText, "Anna (447700900001)");
    EXPECT_EQ(known.GetBase().mode, kComposeNew);

    // A sender who is no contact: titled with the number as it came; a send goes to it.
    CConversationLogic stranger(Services());
    const std::uint32_t id = ContactIdFromNumber("447700900999");
    EXPECT_EQ(stranger.SetFilter(FilterFor(id, "447700900999")), "Conversation with 447700900999");
    CConversationItem item;
    // No windows are passed; sending works without them, and the sent item still comes back
    // through the last argument.
    ASSERT_EQ(stranger.Send(u"Who is this?", nullptr, &item), CConversationLogic::Outcome::Sent);
    // The recipient's key is the id computed from the number, though no stored contact has it.
    EXPECT_EQ(Recipients(item.messageId),
              (std::vector<std::pair<std::string, int>>{{"447700900999", static_cast<int>(id)}}));
}

TEST_F(ConversationSendTest, RefusalsKeepTheTextAndQueueNothing) {
    CConversationLogic logic(Services());
    logic.SetFilter(FilterFor(anna, "447700900001"));
    EXPECT_EQ(logic.Send(u"  \n ", &registry->windows), CConversationLogic::Outcome::EmptyText);
    EXPECT_TRUE(boxes.shown.empty());  // refused silently
    // One character over 160, which is the "1 characters over" in the box text below.
    EXPECT_EQ(logic.Send(std::u16string(161, u'x'), &registry->windows),
              CConversationLogic::Outcome::TooLong);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first,
              "The Message length is limited to 160 characters. Your message is 1 characters over the limit. "
              "Reduce the message length, then try to Send again.");
    // One Cyrillic letter makes the whole text Unicode, so these 71 characters are one too many
    // for the limit of 70, though far below 160.
    EXPECT_EQ(logic.Send(u"\u0416" + std::u16string(70, u'x'), &registry->windows),
              CConversationLogic::Outcome::TooLong);  // Unicode: 70
    EXPECT_EQ(logic.GetBase().row.messageId, 0);      // no id taken for a refused text

    // A recipient file that cannot be written: a warning, nothing queued, the id kept.
    logic.SetWriteHook([](const std::string& name) { return name.find(".rlst") == std::string::npos; });
    EXPECT_EQ(logic.Send(u"Hello", &registry->windows), CConversationLogic::Outcome::SideFileFailed);
    EXPECT_EQ(boxes.shown.back().first, "Unable to write the [Message Recipient] file.");
    EXPECT_EQ(outbox.IsSendPending(), 0);
    // The id was taken before the write failed and stays in the row, so the retry below reuses it
    // and does not use up a second one.
    const std::int32_t kept = logic.GetBase().row.messageId;
    EXPECT_NE(kept, 0);
    // An empty hook lets the writes through again.
    logic.SetWriteHook({});
    CConversationItem item;
    ASSERT_EQ(logic.Send(u"Hello", nullptr, &item), CConversationLogic::Outcome::Sent);
    EXPECT_EQ(item.messageId, kept);
    EXPECT_EQ(logic.GetBase().row.messageId, 0);  // the next send takes a new id
}

TEST_F(ConversationSendTest, RepliesReachTheSimulatorAndTheirReportReachesEveryWindow) {
    // Two windows for Anna show the fan-out, and Ben's is there to stay empty.
    FakeWindow* annaOne = registry->Open(anna);
    FakeWindow* annaTwo = registry->Open(anna);
    FakeWindow* benWindow = registry->Open(ben);
    CConversationLogic logic(Services());
    logic.SetFilter(FilterFor(anna, "447700900001"));

    CConversationItem plain, wide;
    ASSERT_EQ(logic.Send(u"  See you at 8 \n", &registry->windows, &plain),
              CConversationLogic::Outcome::Sent);
    const std::u16string privet = u"\u041f\u0440\u0438\u0432\u0435\u0442";
    ASSERT_EQ(logic.Send(privet, &registry->windows, &wide), CConversationLogic::Outcome::Sent);
    EXPECT_NE(plain.messageId, wide.messageId);
    EXPECT_EQ(plain.text, "See you at 8");
    EXPECT_EQ(plain.direction, CConversationItem::kOutgoing);
    // The label can be a fixed string because the fixture supplies the time.
    EXPECT_EQ(plain.timeLabel, "Sun 2025/06/15 15:06:40");
    for (FakeWindow* w : {annaOne, annaTwo}) {
        ASSERT_EQ(w->items.size(), 2u);
        EXPECT_EQ(w->items[0], plain);
        EXPECT_EQ(w->items[1].messageId, wide.messageId);
    }
    EXPECT_TRUE(benWindow->items.empty());
    std::u16string stored;
    // The Cyrillic text is also kept in a file of its own, named after the message id; it must
    // come back unchanged.
    ASSERT_EQ(
        CWideCharacterStorageFile::ReadText(
            GetMessagesFolder(data), MakeUnicodeTextFileName(MakeMessageBaseName(wide.messageId)), stored),
        CWideCharacterStorageFile::ReadResult::Ok);
    EXPECT_EQ(stored, privet);

    // Up to here the messages are only queued; the simulator has requests to show once the send
    // thread has run.
    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_TRUE(sends[0].body.ends_with("&msisdn=447700900001")) << sends[0].body;
    EXPECT_FALSE(Has(sends[0].body, "dca=16bit")) << sends[0].body;
    EXPECT_TRUE(Has(sends[1].body, "dca=16bit&")) << sends[1].body;
    // Each character is sent as four hex digits, so the first letter, U+041F, becomes 041f.
    EXPECT_TRUE(Has(sends[1].body, "message=041f04400438043204350442&")) << sends[1].body;
    const auto batches = sim->Account().Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].text, "See you at 8");
    EXPECT_EQ(batches[0].recipients.size(), 1u);
    EXPECT_TRUE(batches[1].unicode);
    EXPECT_TRUE(boxes.shown.empty());

    // The delivery report: the status notices are kept and handed to the windows
    // once the thread has ended, so that the open count shows what they read.
    std::vector<std::pair<std::int32_t, int>> results;
    notices.onNotice = [&](const std::string& text) {
        // The notice names the summary first and the id second, while the pairs are stored as id,
        // then summary. Other notices do not match both numbers and are skipped.
        int summary = 0, id = 0;
        if (std::sscanf(text.c_str(), "sent-result %d %d", &summary, &id) == 2)
            results.emplace_back(id, summary);
    };
    sim->Account().SetDeliveryStatus(batches[0].batchId, "", 11);
    clock.Advance(15);
    RunThread(sent, PollDeliveryStatusThreadRoutine, &sent);
    ASSERT_FALSE(results.empty());
    // Zero stands for "no row found", which the assertion after the loop rules out. The expected
    // status is read from the stored row, so the windows are compared with what the thread really
    // saved.
    int plainStatus = 0;
    for (const CSentboxRow& row : SentRows())
        if (row.messageId == plain.messageId) plainStatus = row.statusSummaryCode;
    ASSERT_NE(plainStatus, 0);

    // Taken after the sent rows have been read, so that those reads do not count. Everything from
    // here to the second look at the counter must open no record file.
    const long opens = RecordFileOpenAttempts();
    CConversationWindowsLink link(registry->windows);
    for (const auto& [id, summary] : results) link.UpdateItemStatus(id, summary);
    for (FakeWindow* w : {annaOne, annaTwo}) EXPECT_EQ(w->items[0].status, plainStatus);

    // A new incoming message from Anna: every window of hers, no record file opened.
    CInboxRow received;
    received.messageId = 4711;
    received.messageText = "Great, see you";
    received.senderNumber = "447700900001";
    received.timeStamp = kNow + 60;
    ASSERT_TRUE(inbox.AddIncomingRow(received));
    CIncomingMessageNotice notice;
    // The notice receives only a position and an id and fetches the row through this reader.
    notice.SetRowReader([this](std::int32_t position, std::int32_t id, CInboxRow& row) {
        return ReloadInboxRow(inbox, position, id, row);
    });
    notice.SetConversationWindows(&link);
    EXPECT_TRUE(notice.OnIncomingMessage(received.GetRecordPosition(), 4711));
    EXPECT_EQ(RecordFileOpenAttempts(), opens);
    for (FakeWindow* w : {annaOne, annaTwo}) {
        ASSERT_EQ(w->items.size(), 3u);
        EXPECT_EQ(w->items[2].text, "Great, see you");
        EXPECT_EQ(w->items[2].direction, CConversationItem::kIncoming);
        // The row held just the sender's number, so the contact was found from it on the way to
        // the windows.
        EXPECT_EQ(w->items[2].contactId, anna);
    }
    EXPECT_TRUE(benWindow->items.empty());
}

}  // namespace
}  // namespace missivant
