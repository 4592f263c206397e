/*
 * Checks, character by character, the texts shown to the user for service codes, error advice and
 * the summary of a sent message. Most tests pass in everything the text depends on: a code with a
 * registration flag, or a SentSummaryFacts filled by hand. The last test uses the overloads that
 * take the registration state from the settings file and the facts from a CSentboxRow. That
 * settings object is the state shared with other tests, so its flag is put back at the end.
 */
#include <gtest/gtest.h>

#include "gateway/SentboxRow.h"
#include "gateway/StatusTexts.h"
#include "platform/Clock.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

// The comparison is exact, so spacing counts, including the blank at the end of the text for 24.
// Code -1 gives an empty text, while a code without a text of its own, such as 55 or -7, is named
// by number in "Undefined status".
TEST(GetMessageStatusText, TextsOfTheServiceCodes) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, ""},
        {0, "In progress"},
        {10, "Delivered to mobile network"},
        {11, "Delivered to mobile"},
        {12, "Delivered upstream unacknowledged (assume message is in progress)"},
        {22, "This failure is for testing purposes (test_always_fail is set)"},
        {24, "Data validation failed. "},
        {25, "You do not have sufficient credits - go to the 'My Account' menu item."},
        {28, "Upstream quota exceeded"},
        {29, "Message sending cancelled"},
        {30, "Test complete (you should never see this)"},
        {31, "Unroutable - possible invalid number. Contact support if necessary"},
        {32, "Blocked - probably as a result of a complaint"},
        {33, "Failed: sensored"},
        {40, "Temporarily unavailable - try again later"},
        {50, "Delivery failed"},
        {51, "Delivery to phone failed"},
        {52, "Delivery to network failed"},
        {53, "Delivery failed - Message expired"},
        {54, "Failed on remote network"},
        {57, "Delivery failed - Phone possibly off or SIM card full"},
        {60, "Transient upstream failure (transient)"},
        {61, "Upstream status update (transient)"},
        {62, "Upstream cancel failed (transient)"},
        {64, "Delivery to phone delayed. Phone possibly switched off or out of range. Will retry later."},
        {70, "Unknown upstream status"},
        {1001, "Message too large. Reduce the number of recpients and/or the size of the message."},
        {55, "Undefined status 55."},
        {-7, "Undefined status -7."},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMessageStatusText(c.code, true), c.text) << c.code;
    // Code 23 is kept out of the table because its text depends on the registration flag; the
    // table passes true throughout.
    EXPECT_EQ(GetMessageStatusText(23, true), "Authentication failure - check your username and password");
    EXPECT_EQ(GetMessageStatusText(23, false), "Authentication failure (Missivant not registered)");
}

TEST(GetMessageStatusText, TextsWithConfiguredStrings) {
    // The program's own brand name and support address (no resource library beside the tests).
    EXPECT_EQ(GetMessageStatusText(1, true), "Message submitted to Quorvex and scheduled for later delivery");
    // Codes 26 and 27 both contain the support address, so changing the configured address affects
    // both expectations, while code 1 depends on the brand name.
    EXPECT_EQ(GetMessageStatusText(26, true),
              "Upstream credits not available - report to support@missivant.example");
    EXPECT_EQ(GetMessageStatusText(27, true),
              "Daily quota exceeded- contact support@missivant.example to increase daily quota");
}

// The advice is a separate mapping from the status texts: it covers codes such as 404 and 12007 as
// well, and uses the registration flag for 23.
TEST(GetErrorAdvice, AdviceTexts) {
    // This ending begins with two line breaks, so it forms a paragraph of its own after the
    // specific sentence. 404 and 1064 carry it; the other advice tested here does not.
    const std::string contact =
        "\r\n\r\nIf you are unable to resolve this problem, then please contact support. See the Help Menu "
        "for Contact "
        "Details";
    // 12007 and 12029 share this whole text, and it stays the same whether the registration flag
    // is true or false.
    const std::string transient =
        "This condition might be temporary and might have been caused by a momentary interruption in "
        "communication. "
        "You may ignore this message, but should contact support if unable to send messages or perform other "
        "functions. You should also ensure that you are connected to the internet.";
    EXPECT_EQ(GetErrorAdvice(23, true),
              "Your username and/or password are invalid.\r\n\r\nUse the 'Settings|Account' menu item to "
              "change your "
              "credentials.");
    EXPECT_EQ(
        GetErrorAdvice(23, false),
        "Missivant has not yet been registered.\r\n\r\nClick the 'My Account|Register' menu item to complete "
        "the registration.");
    EXPECT_EQ(
        GetErrorAdvice(24, true),
        "This error typically occurs when the mobile numbers you are trying to send to are not correctly "
        "formatted. Make sure the 'Auto Format' option has been ticked for the failed Contacts and/or that "
        "the "
        "numbers starts with a valid country code.\r\n\r\nYou need to re-send this message. Double click "
        "this "
        "message in the Outbox, then once opened click the 'Send' button.");
    EXPECT_EQ(GetErrorAdvice(25, true),
              "You do not have sufficient credits to send the message(s).\r\n\r\nYou may purchase additional "
              "credits "
              "at any time by selecting the menu option 'My Account|Purchase More Credits...'");
    EXPECT_EQ(GetErrorAdvice(404, true), "A required system resource is not available." + contact);
    // 1001 has a status text but no advice, so a caller must be ready for an empty string.
    EXPECT_EQ(GetErrorAdvice(1001, true), "");
    EXPECT_EQ(GetErrorAdvice(1064, true), "Exception in service." + contact);
    EXPECT_EQ(GetErrorAdvice(12007, true), transient);
    EXPECT_EQ(GetErrorAdvice(12029, false), transient);
    // The advice for 500 is a complete sentence of its own and does not get the contact paragraph
    // added.
    EXPECT_EQ(GetErrorAdvice(500, true), "Contact support if you are unable to resolve this problem.");
}

// The recipient count changes the wording for 8 and 9: one recipient gives "to mobile", while two
// or three give "all mobiles" or "any of the mobiles".
TEST(SentStatusSummaryText, TextsOfTheSummaryCodes) {
    struct Case {
        int code;
        int recipients;
        const char* text;
    };
    // Codes 1 and 19 show the fallback, which puts the number into "Various results". Code 18
    // looks similar but has a fixed text. The text for 6 contains the brand name, so it changes
    // with that name.
    const Case cases[] = {
        {2, 1, "Busy getting status update...will take a few seconds."},
        {3, 1, "Invalid report format returned from server."},
        {6, 1,
         "More results returned than expected. Are you using the same Quorvex Account from more than 1 "
         "computer? "
         "Please contact support for assistance."},
        {7, 1, "Less results returned than expected (server may still be busy processing)."},
        {8, 1, "Message delivered to mobile"},
        {8, 2, "Message delivered to all mobiles"},
        {9, 1, "Message was not delivered to mobile (failed)"},
        {9, 3, "Message was not delivered to any of the mobiles (failed for all)"},
        {10, 1, "Status Unknown"},
        {11, 1, "No status reports yet - check manually"},
        {12, 1, "Message delivered to network."},
        {13, 2, "Message was delivered to some mobiles, failed for others"},
        {14, 2, "Message was delivered to some mobiles, unkown status for others"},
        {15, 2, "Message was delivered to some mobiles, various results for others"},
        {16, 2, "Message was delivered to some mobiles, to network for others"},
        {17, 2, "Message not delivered to any mobiles, various results"},
        {18, 2, "Undefined result. Please report to support."},
        {1, 2, "Various results (1)."},
        {19, 2, "Various results (19)."},
    };
    for (const auto& c : cases) {
        // New facts for each case keep the fields that are not set at their defaults, so the
        // result depends on the code and the count alone.
        SentSummaryFacts facts;
        facts.summaryCode = c.code;
        facts.recipientCount = c.recipients;
        EXPECT_EQ(SentStatusSummaryText(facts), c.text) << c.code;
    }
}

// One facts object is used throughout, and values from earlier steps stay in it. Each summary code
// must therefore pick only the fields it needs: 4 the HTTP status, 5 the reply code and
// registration flag, 0 the times.
TEST(SentStatusSummaryText, TextsWithValues) {
    SentSummaryFacts facts;
    facts.summaryCode = 4;
    facts.httpStatus = 503;
    EXPECT_EQ(SentStatusSummaryText(facts), "Communications failure (503). Could not get status report.");
    facts.summaryCode = 5;
    // The text for reply code 23 is embedded whole, in its registered form, so a change to that
    // status text also changes this summary.
    facts.replyCode = 23;
    facts.registered = true;
    EXPECT_EQ(
        SentStatusSummaryText(facts),
        "Unable to retrieve message status report: Server error (23, Authentication failure - check your "
        "username and password)");
    // Times in local time (the tests run with TZ=UTC).
    facts.summaryCode = 0;
    facts.scheduled = true;
    facts.scheduledTime = 1700000000;  // 2023-11-14 22:13:20 UTC
    // Both times are set before the first check, so the scheduled flag alone decides which is
    // shown. This one is 100 seconds later: 22:13:20 plus 1:40 gives 22:15:00.
    facts.nextStatusCheck = 1700000100;
    EXPECT_EQ(SentStatusSummaryText(facts), "Scheduled for delivery 2023/11/14 22:13:20");
    facts.scheduled = false;
    EXPECT_EQ(SentStatusSummaryText(facts),
              "This is a large message. Status to be updated 2023/11/14 22:15:00.");
}

}  // namespace
}  // namespace missivant

namespace missivant {
namespace {

// The checks are EXPECT and not ASSERT, so a failed one does not leave the test before the old
// registration state is restored.
TEST(StatusTextsOfTheProfile, FollowTheSettingsRegistrationState) {
    CSettingsFile& settings = GetSettingsFile();
    const std::int32_t before = settings.IsRegistered();
    settings.SetRegistered(1);
    EXPECT_EQ(GetMessageStatusText(23), "Authentication failure - check your username and password");
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // the right opening and npos otherwise. The rest of the advice is compared in full in
    // AdviceTexts.
    EXPECT_EQ(GetErrorAdvice(23).rfind("Your username and/or password are invalid.", 0), 0u);
    settings.SetRegistered(0);
    EXPECT_EQ(GetMessageStatusText(23), "Authentication failure (Missivant not registered)");
    EXPECT_EQ(GetErrorAdvice(23).rfind("Missivant has not yet been registered.", 0), 0u);
    // The row has no registration field. The wording for 23 follows the settings, which at this
    // point say not registered.
    CSentboxRow row;
    row.statusSummaryCode = 5;
    row.serviceReplyCode = 23;
    EXPECT_EQ(
        GetSentStatusSummaryText(row),
        "Unable to retrieve message status report: Server error (23, Authentication failure (Missivant not "
        "registered))");
    row.statusSummaryCode = 8;
    row.recipientCount = 1;
    EXPECT_EQ(GetSentStatusSummaryText(row), "Message delivered to mobile");
    // GetSettingsFile returns a reference to a shared object, so without this line later tests in
    // the same program would see the profile as unregistered.
    settings.SetRegistered(before);
}

}  // namespace
}  // namespace missivant
