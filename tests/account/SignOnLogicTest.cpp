// The log-in rules: the form, the name test, one result per attempt, the wait
// limit and what a successful log-in stores.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "account/AccountTestSupport.h"
#include "account/DefaultAccount.h"
#include "account/SignOnLogic.h"
#include "gateway/ServiceContext.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A log-in check the test answers: each call waits until released (or aborted).
class FakeCheck {
public:
    // The user and password exactly as the check received them, so a test can see what the logic
    // changed in them before handing them over.
    struct Call {
        std::string user, password;
    };
    // The returned function captures this, so the FakeCheck must outlive each worker that still
    // runs it. Workers call it on their own threads, hence the mutex around both lists.
    CSignOnLogic::CheckFunction Function() {
        return [this](CInternetSettings settings, std::string user, std::string password) {
            std::unique_lock lock(mutex_);
            calls_.push_back({user, password});
            // Calls and answers are paired by position: the second call gets index 1 and waits
            // until answers_ holds two entries.
            const std::size_t mine = calls_.size() - 1;
            cv_.notify_all();
            // The answer is looked for before the abort flag, so a call whose answer is already
            // queued returns it even when an abort was requested.
            while (answers_.size() <= mine) {
                if (settings.abortRequested && settings.abortRequested()) return CServerStatus(-1, "aborted");
                // Nothing signals cv_ when an abort is requested, so the wait is cut into 5 ms
                // slices to look at the flag again. Waiting also releases the mutex, without which
                // Answer could never get in.
                cv_.wait_for(lock, std::chrono::milliseconds(5));
            }
            return answers_[mine];
        };
    }
    // Answers the next unanswered call.
    void Answer(int code, std::string text) {
        std::lock_guard lock(mutex_);
        // Answers stay in the list, and an aborted call still owns its position. To answer call 1
        // a test must therefore add two answers, even if call 0 has ended.
        answers_.emplace_back(code, std::move(text));
        cv_.notify_all();
    }
    bool WaitForCalls(std::size_t n) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before waiting, so calls made earlier count too. After 120
        // seconds without enough calls the result is false.
        return cv_.wait_for(lock, std::chrono::seconds(120), [&] { return calls_.size() >= n; });
    }
    Call CallAt(std::size_t i) {
        std::lock_guard lock(mutex_);
        // at() throws if the call has not been made yet, so WaitForCalls(i + 1) has to succeed
        // first.
        return calls_.at(i);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Call> calls_;
    std::vector<CServerStatus> answers_;
};

class SignOnLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        // The signed-on flag lives outside the fixture. Clearing it here and in TearDown keeps one
        // test's sign-on from deciding the next test's result.
        GetServiceContext().SetSignedOn(false);
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
    }
    void TearDown() override {
        // The boxes member is destroyed after TearDown, so the pointer installed in SetUp must be
        // withdrawn while it is still valid.
        SetMessageBoxes(nullptr);
        // Creating a signed-on profile sets the default account, which would otherwise carry over
        // into later tests.
        DefaultAccountStore().SetDefaultAccount("");
        GetServiceContext().SetSignedOn(false);
    }
    // Waits until the current attempt's worker has answered.
    SignOnState PollUntilDone(CSignOnLogic& logic) {
        SignOnState s = logic.Poll();
        // The predicate stores each polled state in s, so the state returned is the one that ended
        // the wait, with no further Poll needed.
        test::WaitUntil([&] { return (s = logic.Poll()) != SignOnState::Waiting; });
        return s;
    }

    // Declared first, so it is constructed before profiles and destroyed after the other members.
    ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
    FakeCheck check;
};

// The listed name "unregistered" matches whatever name is stored, even an empty one, and in either
// case. Other names are compared without case or outer blanks, so " Bob " matches "bob", but an
// empty stored name matches none of them.
TEST(SignOnRules, NameTest) {
    struct Case {
        const char* listed;
        const char* stored;
        bool match;
    } cases[] = {
        {"unregistered", "someone", true},
        {"UNREGISTERED", "", true},
        {"bob", "BOB", true},
        {" Bob ", "bob", true},
        {"bob", "alice", false},
        {"bob", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CSignOnLogic::NamesMatch(c.listed, c.stored), c.match) << c.listed;
}

TEST(SignOnRules, MfaSentenceOnlyForMfaTexts) {
    EXPECT_EQ(CSignOnLogic::FailureMessage("Login Failed"), "Login Failed");
    EXPECT_EQ(CSignOnLogic::FailureMessage("MFA required"),
              "MFA required\r\n\r\nThis product doesn't currently support multi factor authentication (MFA). "
              "Please contact support@missivant.example to discuss possible solutions");
}

TEST_F(SignOnLogicTest, FormChecks) {
    WriteSettings(home.ProfilesRoot() / "bob", {{"Username", "bob"}});
    WriteSettings(home.ProfilesRoot() / "carl", {{"Username", "carl"}});
    // With no Username stored, this profile cannot match its own listed name, which is what makes
    // its row below Damaged.
    WriteSettings(home.ProfilesRoot() / "empty", {});
    WriteSettings(home.ProfilesRoot() / "unregistered", {{"Username", "unregistered"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    // Indexes refer to the loaded list, so they are looked up only after LoadProfiles.
    const int bob = profiles.FindProfile("bob"), empty = profiles.FindProfile("empty"),
              placeholder = profiles.FindProfile("unregistered");
    CSignOnLogic logic(check.Function());
    struct Case {
        // The fourth value in a row is the profile index, -1 when none is chosen; the last is true
        // in the rows that enter a new name. That flag decides how -1 is taken: "<select profile>"
        // without it is Damaged, "newbie" with it is Ok. The rows also fix precedence: the
        // placeholder profile is reported even though its password is empty.
        CSignOnForm form;
        SignOnFormCheck expected;
    } cases[] = {
        {{"", "pw", false, bob, false}, SignOnFormCheck::NeedUserName},
        {{"<select profile>", "pw", false, -1, false}, SignOnFormCheck::Damaged},
        {{"empty", "pw", false, empty, false}, SignOnFormCheck::Damaged},
        {{"alice", "pw", false, bob, false},
         SignOnFormCheck::Damaged},  // the chosen profile is another user's
        {{"bob", " ", false, bob, false}, SignOnFormCheck::NeedPassword},
        {{"bob", "pw", false, bob, false}, SignOnFormCheck::Ok},
        {{"unregistered", "", false, placeholder, false}, SignOnFormCheck::Placeholder},
        {{"unregistered", "pw", false, bob, false}, SignOnFormCheck::Damaged},
        {{"../x", "pw", false, -1, true}, SignOnFormCheck::BadUserName},
        {{"unregistered", "pw", false, -1, true}, SignOnFormCheck::BadUserName},
        {{"newbie", "", false, -1, true}, SignOnFormCheck::NeedPassword},
        {{"newbie", "pw", false, -1, true}, SignOnFormCheck::Ok},
        {{"  ", "pw", false, -1, true}, SignOnFormCheck::NeedUserName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logic.CheckForm(c.form, profiles), c.expected)
            << c.form.userName << " " << c.form.selectedData;
    // A chosen profile's settings are loaded for it.
    EXPECT_EQ(logic.CheckForm({"bob", "pw", false, bob, false}, profiles), SignOnFormCheck::Ok);
    // The table ends with rows that choose no profile, so the form is checked once more with bob
    // to tie this folder to that call.
    EXPECT_EQ(GetSettingsFile().GetDataFolder(), (home.ProfilesRoot() / "bob").string());
}

TEST_F(SignOnLogicTest, SelectionLoadsTheRememberedPassword) {
    WriteSettings(home.ProfilesRoot() / "rem",
                  {{"Username", "rem"}, {"Password", "secret"}, {"RememberPassword", "1"}});
    WriteSettings(home.ProfilesRoot() / "norem", {{"Username", "norem"}, {"RememberPassword", "0"}});
    WriteSettings(home.ProfilesRoot() / "blank", {});
    ASSERT_TRUE(profiles.LoadProfiles());
    // Both variables are outputs, and they start with values that differ from what the profiles
    // should yield where possible, so an untouched password would show.
    std::string password = "typed";
    bool remember = true;
    EXPECT_TRUE(CSignOnLogic::LoadProfileSettings(profiles, profiles.FindProfile("rem"), password, remember));
    EXPECT_EQ(password, "secret");
    EXPECT_TRUE(remember);
    EXPECT_TRUE(
        CSignOnLogic::LoadProfileSettings(profiles, profiles.FindProfile("norem"), password, remember));
    // The previous load left "secret" here. It must be emptied, or one profile's password would be
    // offered for another.
    EXPECT_EQ(password, "");
    EXPECT_FALSE(remember);
    EXPECT_FALSE(
        CSignOnLogic::LoadProfileSettings(profiles, profiles.FindProfile("blank"), password, remember));
    // Only three profiles exist, so index 99 is out of range and is refused with false.
    EXPECT_FALSE(CSignOnLogic::LoadProfileSettings(profiles, 99, password, remember));
}

TEST_F(SignOnLogicTest, PasswordIsTrimmedBeforeTheCheckAndSignsOnWith200) {
    CSignOnLogic logic(check.Function());
    ASSERT_TRUE(logic.Start(" bob ", "  pw  ", {}));
    // Certain to be Waiting, since the fake check cannot return before Answer is called.
    EXPECT_EQ(logic.Poll(), SignOnState::Waiting);
    ASSERT_TRUE(check.WaitForCalls(1));
    EXPECT_EQ(check.CallAt(0).user, "bob");
    EXPECT_EQ(check.CallAt(0).password, "pw");
    check.Answer(200, "Authenticated");
    EXPECT_EQ(PollUntilDone(logic), SignOnState::SignedOn);
    EXPECT_TRUE(GetServiceContext().IsSignedOn());
    EXPECT_EQ(logic.GetCheckedPassword(), "pw");
    EXPECT_EQ(logic.GetFailures(), 0);
}

TEST_F(SignOnLogicTest, ThreeFailuresAreTooMany) {
    CSignOnLogic logic(check.Function());
    // The same logic object is used for all three attempts, because the failure count has to
    // survive each new Start.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(logic.Start("bob", "wrong", {}));
        // This may run before the worker has made its call; the answer then waits at index i until
        // call i arrives.
        check.Answer(401, "Login Failed");
        EXPECT_EQ(PollUntilDone(logic), SignOnState::Failed);
        EXPECT_EQ(logic.GetResultCode(), 401);
        EXPECT_EQ(logic.GetResultText(), "Login Failed");
        // The count goes 1, 2, 3, so the result is false, false, then true.
        EXPECT_EQ(logic.HasTooManyFailures(), i == 2);
    }
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
}

TEST_F(SignOnLogicTest, ATimeOutIsNotAFailedLogIn) {
    CSignOnLogic logic(check.Function());
    // Start and Poll accept a time point, so the test moves the clock by passing later times
    // instead of really waiting.
    const auto start = Clock::now();
    ASSERT_TRUE(logic.Start("bob", "pw", {}, start));
    ASSERT_TRUE(check.WaitForCalls(1));
    EXPECT_EQ(logic.Poll(start + std::chrono::seconds(59)), SignOnState::Waiting);
    // The limit is inclusive: a poll exactly kWaitLimit after the start already times out.
    EXPECT_EQ(logic.Poll(start + CSignOnLogic::kWaitLimit), SignOnState::TimedOut);
    EXPECT_EQ(logic.GetFailures(), 0);
    // A late 200 of the abandoned attempt signs no one on.
    check.Answer(200, "Authenticated");
    // Join lets the worker finish first, so the next Poll would see a late result if one could
    // still get through.
    logic.Join();
    EXPECT_EQ(logic.Poll(), SignOnState::TimedOut);
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
}

TEST_F(SignOnLogicTest, AStaleAnswerNeverSignsOn) {
    CSignOnLogic logic(check.Function());
    ASSERT_TRUE(logic.Start("bob", "right", {}));
    // Makes sure the first attempt owns call 0 before it is cancelled; the index pairing below
    // depends on it.
    ASSERT_TRUE(check.WaitForCalls(1));
    logic.Cancel();
    EXPECT_EQ(logic.GetState(), SignOnState::Cancelled);
    EXPECT_EQ(logic.GetFailures(), 0);
    // The second attempt (wrong password) waits for the first worker to end: the
    // first was aborted, its late answer is dropped.
    ASSERT_TRUE(logic.Start("bob", "wrong", {}));
    ASSERT_TRUE(check.WaitForCalls(2));
    // Position 0 must be filled although its call is over. With the 401 alone, answers_ would have
    // size 1 and call 1 would keep waiting.
    check.Answer(200, "Authenticated");  // answers call 0 (already abandoned)
    check.Answer(401, "Login Failed");   // call 1
    EXPECT_EQ(PollUntilDone(logic), SignOnState::Failed);
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
}

TEST_F(SignOnLogicTest, ANewProfileIsCreatedOnlyAfterTheCheck) {
    std::string error;
    const int index = CSignOnLogic::CreateSignedOnProfile(profiles, "newbie", "pw", false, error);
    ASSERT_GE(index, 0) << error;
    const fs::path folder = home.ProfilesRoot() / "newbie";
    CSettingsFile::Map stored = ReadSettings(folder);
    EXPECT_EQ(stored["Username"], "newbie");
    // Uses count because reading stored["Password"] would insert an empty entry and could not tell
    // a missing key from an empty value.
    EXPECT_EQ(stored.count("Password"), 0u);  // not remembered: never on disk
    EXPECT_EQ(stored["RememberPassword"], "0");
    EXPECT_EQ(stored["FirstTime"], "1");
    EXPECT_EQ(stored["UseSSL"], "1");
    EXPECT_EQ(stored["IdealPortNo"], "443");
    EXPECT_EQ(stored["WarnWhenCreditsLow"], "1");
    EXPECT_EQ(stored["LowCreditWarnLevel"], "5");
    EXPECT_EQ(stored["Registered"], "1");
    EXPECT_EQ(GetSettingsFile().GetPassword(), "pw");  // kept for the session
    EXPECT_EQ(DefaultAccountStore().GetDefaultAccount(), "newbie");
    EXPECT_TRUE(fs::is_directory(folder / "Messages"));

    const int second = CSignOnLogic::CreateSignedOnProfile(profiles, "keeper", "pw2", true, error);
    ASSERT_GE(second, 0) << error;
    stored = ReadSettings(home.ProfilesRoot() / "keeper");
    EXPECT_EQ(stored["RememberPassword"], "1");
    EXPECT_FALSE(stored["Password"].empty());

    // Settings in memory are cleared and the list is loaded again, so finding both names rests on
    // what was written to disk.
    GetSettingsFile().Clear(true);
    ASSERT_TRUE(profiles.LoadProfiles());
    EXPECT_GE(profiles.FindProfile("newbie"), 0);
    EXPECT_GE(profiles.FindProfile("keeper"), 0);
    // The name becomes a folder below the profiles root, so one that would lead out of it yields
    // -1 instead of an index.
    EXPECT_EQ(CSignOnLogic::CreateSignedOnProfile(profiles, "../bad", "pw", true, error), -1);
}

}  // namespace
}  // namespace missivant::test
