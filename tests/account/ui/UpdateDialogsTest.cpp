// The wiring of the update notice and the download dialog.
#include <gtest/gtest.h>
#include <wx/app.h>

#include "account/SigningFixtures.h"
#include "account/ui/DlgDownloadProgress.h"
#include "account/ui/DlgUpdateInfo.h"
#include "gateway/SimFixture.h"
#include "platform/ui/WxDispatcher.h"
#include "support/ScriptedBoxes.h"
#include "tools/service-sim/SimVersions.h"

namespace missivant {
namespace {

// Runs the update notice and the download dialog against doubles: a launcher that records paths
// instead of starting anything, scripted message boxes and, for a real transfer, the service
// simulator. Hooks() ties the notice to a temporary folder, the test signing certificate and the
// recorded launcher, and a test may replace a hook before it opens the dialog. In the update test
// control passes from OnUpdateNow through the download hook, which writes the file, to the
// signature check, and ends in a launch or a refusal box. The last test leaves the notice out and
// runs the download dialog on a job of its own.
class LauncherDouble : public IInstallerLauncher {
public:
    std::vector<std::string> launched;
    bool Launch(const std::string& path, int&) override {
        launched.push_back(path);
        return true;
    }
};

class UpdateDialogsTest : public ::testing::Test {
protected:
    // The message boxes are reached through a global pointer to a fixture member, so TearDown must
    // clear it before boxes_ is destroyed.
    void SetUp() override { SetMessageBoxes(&boxes_); }
    void TearDown() override { SetMessageBoxes(nullptr); }
    // The lambdas capture the fixture and hand out a pointer to launcher_, so the returned hooks
    // must not be used after the test's fixture is gone. The install settings are built anew
    // whenever the hook is called.
    CUpdateDialogHooks Hooks() {
        CUpdateDialogHooks h;
        h.texts = {"Missivant", "Quorvex", "support@missivant.example"};
        h.webSite = "https://www.example.com/";
        h.declineVersion = [this](int hash) { declined_.push_back(hash); };
        h.installSettings = [this] {
            CUpdateInstallSettings s;
            s.updatesFolder = (dir_ / "Updates").string();
            // With the system store off and the test CA named as an extra file, the outcome does
            // not depend on the certificates installed on the machine.
            s.verify.useSystemStore = false;
            s.verify.extraCaFile = test::Signing().caCert.string();
            s.publisher.organisation = "Quorvex Test";
            s.publisher.commonName = "Quorvex Test Publisher";
            s.launcher = &launcher_;
            return s;
        };
        return h;
    }
    test::ScriptedBoxes boxes_;
    test::TempDir dir_;
    LauncherDouble launcher_;
    std::vector<int> declined_;
    // Its status reports go to a local port that refuses them.
    CUpdateCheck checker_{CUpdateCheckHooks{[] {
                                                CVersionServiceConfig c;
                                                c.host = "127.0.0.1";
                                                c.connection.accessType = kAccessDirect;
                                                c.connection.portMap[443] = 1;
                                                return c;
                                            },
                                            {},
                                            {}},
                          nullptr};
};

TEST_F(UpdateDialogsTest, NoticeShowsTheEscapedPageAndDeclines) {
    CUpdateInfo answer;
    answer.versionHash = 7600;
    // No size and no file name are given, and the notice then offers no immediate update. The next
    // test sets both and expects the offer.
    answer.exactBytes = 0;
    answer.description = "<b>bold?</b>";
    // The short description replaces its placeholder as plain characters: its own tags must show
    // up in the page text as typed instead of turning the word bold.
    answer.descriptionHtml = "<p>&lt;%SHORT_DESCRIPTON%&gt; for <%PRODUCT_NAME%></p><script>x()</script>";
    CDlgUpdateInfo dialog(nullptr, checker_, answer, Hooks());
    EXPECT_FALSE(dialog.HasUpdateNow());
    EXPECT_NE(dialog.PageText().utf8_string().find("<b>bold?</b> for Missivant"), std::string::npos);
    dialog.OnNoThanks();
    EXPECT_EQ(declined_, std::vector<int>{7600});
}

TEST_F(UpdateDialogsTest, UpdateNowInstallsOnlyAVerifiedFile) {
    ASSERT_TRUE(test::Signing().ok);
    const auto in = dir_ / "in.exe";
    const auto good = dir_ / "good.exe";
    test::WritePe(in);
    ASSERT_TRUE(test::Signing().Sign(in, good, test::Signing().publisherCert, test::Signing().publisherKey));
    CUpdateInfo answer;
    // Measured on the signed file, since signing adds data and the size of in.exe would not match
    // what is served.
    answer.exactBytes = static_cast<int>(std::filesystem::file_size(good));
    answer.fileName = "Setup76.exe";
    std::string served = test::ReadFile(good);
    CUpdateDialogHooks hooks = Hooks();
    // Captures served by reference, so the change made to it further down reaches the second
    // dialog through this same hook.
    hooks.download = [&served](wxWindow*, CDownloadJob& job) {
        std::ofstream(job.targetPath, std::ios::binary) << served;
        return static_cast<int>(kDownloadComplete);
    };
    {
        CDlgUpdateInfo dialog(nullptr, checker_, answer, hooks);
        EXPECT_TRUE(dialog.HasUpdateNow());
        dialog.OnUpdateNow();
    }
    ASSERT_EQ(launcher_.launched.size(), 1u);
    // The path is put together from the updates folder in the install settings and the file name
    // in the answer.
    EXPECT_EQ(launcher_.launched[0], (dir_ / "Updates" / "Setup76.exe").string());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].second, BoxIcon::Information);

    // Flipping one bit keeps the length equal to exactBytes, so the refusal has to come from the
    // file's content and not from its size.
    served[0x260] ^= 1;  // tampered in transit
    boxes_.shown.clear();
    {
        CDlgUpdateInfo dialog(nullptr, checker_, answer, hooks);
        dialog.OnUpdateNow();
    }
    // The launch list is not cleared between the two runs, so a count still at 1 means the second
    // run launched nothing.
    EXPECT_EQ(launcher_.launched.size(), 1u);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, InvalidCertificateText("https://www.example.com/"));
    checker_.JoinWorkers();
}

TEST_F(UpdateDialogsTest, DownloadDialogEndsWithTheResult) {
    ASSERT_TRUE(test::Pki().ok);
    sim::ServiceSimulator sim;
    ASSERT_TRUE(sim.Start());
    sim.Versions().SetFilesFolder(dir_.path().string());
    dir_.Write("setup.exe", std::string(100000, 'a'));
    CDownloadJob job;
    job.connection = test::SettingsFor(sim, false);
    job.connection.port = 80;
    job.sourcePath = "/setup.exe";
    job.targetPath = (dir_ / "setup.aud").string();
    job.expectedBytes = 100000;
    // Declared before the scope that registers it, so it outlives the registration: locals are
    // destroyed in reverse order, the dialog first.
    WxDispatcher dispatcher;
    ScopedUiDispatcher scope(&dispatcher);
    CDlgDownloadProgress dialog(nullptr, job);
    EXPECT_EQ(dialog.ShowModal(), kDownloadComplete);
    EXPECT_TRUE(dialog.StepText().StartsWith("Downloading ")) << dialog.StepText();
    EXPECT_EQ(test::ReadFile(job.targetPath).size(), 100000u);
}

}  // namespace
}  // namespace missivant
