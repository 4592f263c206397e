// The reminder to self: the when-presets for a pinned clock with their edge cases,
// a preset's date and time, the tip and its counter, the refusals of a build, and
// a reminder sent through the send thread to the simulator at the chosen time to
// the user's own number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComposeProfile.h"
#include "compose/RemindMe.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/UiServices.h"
#include "storage/TextUtils.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Seconds of a UTC calendar time (the tests run with TZ=UTC).
std::int64_t At(int year, int month, int day, int hour, int minute) {
    // The optional is dereferenced unchecked, so callers must pass a calendar time that exists.
    return *MakeDeliveryTime(year, month, day, hour, minute, 0);
}

// The list holds the custom entry, then today's full hours after the clock up to 23h00, then 23
// hours of tomorrow. Midnight is not offered for either day. At 14:30 the hours 15 to 23 give 9
// entries, at 08:59 the hours 9 to 23 give 15, and at 23:10 none are left.
TEST(RemindMePresetsTest, PresetsFollowTheHourTheyWereBuiltAt) {
    struct Case {
        std::int64_t now;
        std::size_t todayCount;
        const char* first;  // index 1
    };
    const Case cases[] = {
        {At(2024, 3, 5, 14, 30), 9, "Today 15h00"},
        {At(2024, 3, 5, 23, 10), 0, "Tomorrow 01h00"},
        {At(2024, 3, 5, 0, 0), 23, "Today 01h00"},
        {At(2024, 3, 5, 8, 59), 15, "Today 09h00"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> presets = BuildRemindMePresets(c.now);
        // For 14:30 this is 1 + 9 + 23 = 33. It is fatal on a mismatch because the checks below
        // index into the list.
        ASSERT_EQ(presets.size(), 1 + c.todayCount + 23) << c.first;
        EXPECT_EQ(presets[0], "<Custom Date/Time>");
        EXPECT_EQ(presets[1], c.first);
        // Without hours left today, index todayCount is 0 and holds the custom entry, so there is
        // no last hour of today to check.
        if (c.todayCount > 0) {
            EXPECT_EQ(presets[c.todayCount], "Today 23h00");
        }
        EXPECT_EQ(presets[c.todayCount + 1], "Tomorrow 01h00");
        EXPECT_EQ(presets.back(), "Tomorrow 23h00");
    }
}

// A label carries only the day word and the hour, so the date has to come from the clock passed
// with it. The cases cross the end of a 31-day month, a 30-day month, a leap February and a year.
TEST(RemindMePresetsTest, APresetGivesItsDayAtTheFullHour) {
    struct Case {
        std::int64_t now;
        const char* preset;
        CalendarTime expected;
    };
    const Case cases[] = {
        {At(2024, 3, 5, 14, 30), "Today 15h00", {2024, 3, 5, 15, 0, 0}},
        {At(2024, 3, 5, 23, 10), "Tomorrow 01h00", {2024, 3, 6, 1, 0, 0}},
        {At(2024, 1, 31, 10, 0), "Tomorrow 08h00", {2024, 2, 1, 8, 0, 0}},
        {At(2024, 4, 30, 10, 0), "Tomorrow 08h00", {2024, 5, 1, 8, 0, 0}},
        {At(2024, 2, 29, 10, 0), "Tomorrow 08h00", {2024, 3, 1, 8, 0, 0}},
        {At(2024, 12, 31, 22, 0), "Tomorrow 08h00", {2025, 1, 1, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::optional<CalendarTime> t = RemindMePresetTime(c.preset, c.now);
        // Fatal, since the next check dereferences the optional.
        ASSERT_TRUE(t) << c.preset;
        EXPECT_EQ(std::tie(t->year, t->month, t->day, t->hour, t->minute, t->second),
                  std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                           c.expected.minute, c.expected.second))
            << c.preset;
    }
    // The custom entry has no time of its own, and a label without a readable hour gives none
    // either.
    EXPECT_FALSE(RemindMePresetTime("<Custom Date/Time>", At(2024, 3, 5, 14, 30)));
    EXPECT_FALSE(RemindMePresetTime("Today xx", At(2024, 3, 5, 14, 30)));
}

// Adds the user's own number to the compose profile and builds the services a reminder needs from
// the fixture's outbox, stores and data folder.
class RemindMeTest : public test::ComposeProfileTest {
protected:
    void SetUp() override {
        // A fatal failure inside a called function returns only from that function; the wrapper
        // makes it end this SetUp too.
        ASSERT_NO_FATAL_FAILURE(ComposeProfileTest::SetUp());
        // Stored as a user would type it, with a blank and a leading zero. The tests expect it to
        // come out as 447700900555.
        GetSettingsFile().SetValue(settings_keys::kCellPhoneNo, "07700 900555");
    }
    // The struct points at the fixture's outbox and stores, so a logic object built from it must
    // not outlive the fixture. The tests keep theirs as locals.
    RemindMeServices Services() {
        RemindMeServices services;
        services.outbox = &outbox;
        services.stores = &stores.Stores();
        services.dataFolder = data;
        return services;
    }
    // Only the texts, in the order shown; comparing the whole list also proves that no further box
    // appeared.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& [text, icon] : boxes.shown) texts.push_back(text);
        return texts;
    }
};

TEST_F(RemindMeTest, TheOwnNumberIsTheOneRecipient) {
    CRemindMeLogic logic(Services());
    ASSERT_TRUE(logic.Open());
    EXPECT_TRUE(logic.IsSendEnabled());
    // The recipient's id is computed from the number itself, so the test needs no contact added
    // for it.
    const std::uint32_t own = ContactIdFromNumber("447700900555");
    EXPECT_EQ(logic.GetBase().toContactIds, std::vector<std::uint32_t>{own});
    EXPECT_EQ(logic.GetPresets().size(), 1u + 8u + 23u);  // 15:06: Today 16h00 to 23h00
    const std::optional<CalendarTime> first = logic.PresetTime(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->hour, 16);
    // Index 0 is the custom entry, where the time has to come from the user.
    EXPECT_FALSE(logic.PresetTime(0));

    const std::int64_t when = At(2025, 6, 16, 8, 0);
    // The blanks and the newline around the text are trimmed before it is stored, as the row's
    // messageText shows.
    ASSERT_EQ(logic.Send(u"  Call the dentist \n", when), CRemindMeLogic::Outcome::Queued);
    const COutboxRow& row = logic.GetRow();
    EXPECT_EQ(row.messageText, "Call the dentist");
    EXPECT_EQ(row.scheduledFlag, 1);
    EXPECT_EQ(row.scheduledTime, when);
    EXPECT_EQ(row.recipientCount, 1);
    EXPECT_EQ(row.messageClass, 2);
    EXPECT_EQ(row.timeStamp, kNow);
    // The side files are named after the message id, so the base name in the row must match it.
    EXPECT_EQ(row.fileBaseName, MakeMessageBaseName(static_cast<std::uint32_t>(row.messageId)));
    EXPECT_EQ(row.recipientsText, "447700900555; ");
    EXPECT_EQ(Recipients(row.messageId),
              (std::vector<std::pair<std::string, int>>{{"447700900555", static_cast<int>(own)}}));
    EXPECT_EQ(outbox.IsSendPending(), 1);
    EXPECT_TRUE(boxes.shown.empty());

    RunSend();
    const auto batches = sim->Account().Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].text, "Call the dentist");
    ASSERT_EQ(batches[0].recipients.size(), 1u);
    EXPECT_EQ(batches[0].recipients[0].number, "447700900555");
    // The chosen time travels with the submission: the batch is already at the simulator after
    // RunSend and carries 08:00 as its send time.
    EXPECT_EQ(batches[0].sendTime, "2025-06-16 08:00:00");
    const auto sends = sim->RequestsTo("/eapi/submission/send_sms/2/2.0");
    ASSERT_EQ(sends.size(), 1u);
    // Matching the end of the body also proves that no second number follows the first.
    EXPECT_TRUE(sends[0].body.ends_with("&msisdn=447700900555")) << sends[0].body;
}

// Every case must end with its own outcome and exactly one box.
TEST_F(RemindMeTest, BuildRefusesWhatCannotBeSent) {
    const std::string tooLong =
        "The Message length is limited to 160 characters. Your message is 1 characters over the limit. "
        "Reduce "
        "the message length, then try to Send again.";
    const std::string noNumber =
        "This reminder cannot be sent because no destination mobile number exists. Ensure that your mobile "
        "number has been entered using the Settings menu option.";
    struct Case {
        const char* name;
        std::u16string text;
        std::optional<std::int64_t> when;
        bool ownNumber;
        CRemindMeLogic::Outcome outcome;
        std::string message;
    };
    const std::int64_t when = kNow + 3600;
    // The limits are crossed by one each time. A brace takes two units in the GSM alphabet, so 80
    // braces and an "x" make 161. One Cyrillic letter turns the whole text into Unicode with a
    // limit of 70, and with 70 more letters it has 71.
    const Case cases[] = {
        {"blank", u" \n\n  ", when, true, CRemindMeLogic::Outcome::EmptyText,
         "Please type the reminder you wish to send."},
        {"one over", std::u16string(161, u'r'), when, true, CRemindMeLogic::Outcome::TooLong, tooLong},
        {"escapes count twice", std::u16string(80, u'{') + u"x", when, true, CRemindMeLogic::Outcome::TooLong,
         "The Message length is limited to 160 characters. Your message is 1 characters over the limit. "
         "Reduce "
         "the message length, then try to Send again."},
        {"Unicode over 70", u"\u0416" + std::u16string(70, u'r'), when, true,
         CRemindMeLogic::Outcome::TooLong,
         "The Message length is limited to 70 characters. Your message is 1 characters over the limit. "
         "Reduce "
         "the message length, then try to Send again."},
        {"no own number", u"Hi", when, false, CRemindMeLogic::Outcome::NoDestination, noNumber},
        {"no time", u"Hi", std::nullopt, true, CRemindMeLogic::Outcome::NoScheduleTime,
         "Unable to determine scheduled date and time."},
    };
    for (const Case& c : cases) {
        // The cases share the boxes, and the comparison below expects this case's message alone.
        boxes.shown.clear();
        GetSettingsFile().SetValue(settings_keys::kCellPhoneNo, c.ownNumber ? "447700900555" : "");
        CRemindMeLogic logic(Services());
        EXPECT_TRUE(logic.Open()) << c.name;  // an empty number gives no warning
        EXPECT_EQ(logic.Send(c.text, c.when), c.outcome) << c.name;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.name;
    }
    // A text exactly at the limit is taken; a date in the past is queued as it is.
    CRemindMeLogic logic(Services());
    logic.Open();
    // 160 letters exactly, and a time 86400 seconds, one day, before the pinned clock.
    EXPECT_EQ(logic.Send(std::u16string(160, u'r'), kNow - 86400), CRemindMeLogic::Outcome::Queued);
    // A count of 1 also shows that the refused sends above left no row in the queue.
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);
}

TEST_F(RemindMeTest, ANumberThatDoesNotResolveDisablesSend) {
    GetSettingsFile().SetValue(settings_keys::kCellPhoneNo, "no digits here");
    CRemindMeLogic empty(Services());
    EXPECT_TRUE(empty.Open());  // nothing to resolve: no warning
    EXPECT_TRUE(boxes.shown.empty());
    // Two contacts whose display texts begin with the typed number: it is ambiguous
    // and nobody chooses.
    stores.AddContact("447700900555x", "447700900557");
    stores.AddContact("447700900555y", "447700900556");
    // The number is the start of both names, while neither contact holds it as its mobile number,
    // so nothing singles out one of them.
    GetSettingsFile().SetValue(settings_keys::kCellPhoneNo, "447700900555");
    CRemindMeLogic logic(Services());
    EXPECT_FALSE(logic.Open());
    EXPECT_FALSE(logic.IsSendEnabled());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Warning. Unable to determine your destination mobile number.\n\nPlease ensure that this has been "
        "specified in the Account screen available from the Settings menu.");
}

// The stored counter goes up when a reminder is sent in a dialog where the tip was shown. The
// first step sends without a tip and stays at 0, the next two raise it to 1 and 2, and in the last
// the tip is no longer armed, so it stays at 2.
TEST_F(RemindMeTest, TheTipCountsOnlyRemindersSentAfterItWasShown) {
    struct Step {
        bool showTip;  // the mouse moved over the empty body
        int counterAfter;
    };
    const Step steps[] = {{false, 0}, {true, 1}, {true, 2}, {true, 2}};  // at 2 no tip is offered
    for (const Step& s : steps) {
        CRemindMeLogic logic(Services());
        logic.Open();
        // Read before Send, which may raise the counter; the tip is armed while the stored value
        // is 0 or 1.
        const bool armed = GetSettingsFile().GetInt(settings_keys::kTTC_RemindMe) <= 1;
        EXPECT_EQ(logic.IsTipArmed(), armed);
        if (s.showTip) {
            EXPECT_FALSE(logic.ShouldShowTip(false));  // text typed: no tip
            EXPECT_EQ(logic.ShouldShowTip(true), armed);
        }
        ASSERT_EQ(logic.Send(u"Reminder", kNow + 60), CRemindMeLogic::Outcome::Queued);
        EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kTTC_RemindMe), s.counterAfter);
    }
    // A right click disarms the tip for the rest of the dialog.
    GetSettingsFile().SetInt(settings_keys::kTTC_RemindMe, 0);
    CRemindMeLogic logic(Services());
    logic.Open();
    logic.DisarmTip();
    EXPECT_FALSE(logic.ShouldShowTip(true));
    EXPECT_FALSE(logic.WasTipShown());
}

// Surrounding blanks count here, although Send trims them: " ab " uses 4 of 160. Past the limit
// the number goes negative, 160 - 165 = -5, and a Cyrillic letter switches the base to 70, so two
// letters leave 68.
TEST_F(RemindMeTest, TheCounterCountsTheTextAsTyped) {
    EXPECT_EQ(CRemindMeLogic::CounterText(u""), "160 characters available");
    EXPECT_EQ(CRemindMeLogic::CounterText(u" ab "), "156 characters available");
    EXPECT_EQ(CRemindMeLogic::CounterText(std::u16string(165, u'a')), "-5 characters available");
    EXPECT_EQ(CRemindMeLogic::CounterText(u"\u0416a"), "68 characters available");
}

}  // namespace
}  // namespace missivant
