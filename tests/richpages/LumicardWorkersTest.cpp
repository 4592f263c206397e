/*
 * Runs the Lumi-card publish, validate and report calls, and the worker that carries them off the
 * UI thread, against a simulated HTTPS service on the loopback address. The fixture starts a
 * simulator for each test, points the shared service context at it, installs an image stub that
 * copies instead of scaling, and writes source files in a temporary folder. A publish test builds
 * a block with Page, passes it to PublishLumicard, then compares the result code, the block and
 * what the simulator stored. The context's size limit is shared state that a publish can
 * overwrite, so tests that publish set it first. The preview test at the end needs neither fixture
 * nor service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "platform/Dispatcher.h"
#include "platform/ImageFiles.h"
#include "richpages/LinkCode.h"
#include "richpages/LumicardWorkers.h"
#include "support/ServiceAddress.h"
#include "support/TestSupport.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::ServiceAddress;

namespace fs = std::filesystem;
using sim::SimFault;
using test::Pki;

// These paths select the service call that a fault applies to or whose requests are counted, so a
// test can break one step of a publish and leave the others working.
constexpr char kProps[] = "/plovenda_api.asmx/GetRichMessageProperties";
constexpr char kNext[] = "/plovenda_api.asmx/GetNextRichMessageID";
constexpr char kHtml[] = "/plovenda_api.asmx/SaveHtmlData";
constexpr char kImage[] = "/plovenda_api.asmx/SaveImageData";

// The argument goes into the element unchanged, so markup inside it must already be escaped. A
// report passed as "&lt;Report&gt;..." stays plain text of the string element until the reader
// decodes it.
std::string StringReply(const std::string& escaped) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\">" + escaped +
           "</string>";
}

// "Prepares" an image by copying its bytes; a source named "Bad*" fails.
class CopyingImages : public IImageFiles {
public:
    // Ignores the path and gives the same 640 x 480 that Props records as the source size, so the
    // two agree for each picture.
    bool GetSize(const std::string&, int& w, int& h) override {
        w = 640;
        h = 480;
        return true;
    }
    // The requested size is ignored, which keeps the prepared file byte for byte equal to its
    // source. That is what lets the tests compare an uploaded picture with the original file.
    bool Rescale(const std::string& s, const std::string& t, int, int) override {
        // Searching backwards from position 0 can match only at the start of the name: "Bad.png"
        // fails, "NotBad.png" would not.
        if (fs::path(s).filename().string().rfind("Bad", 0) == 0) return false;
        // With an error code the copy reports a failure by returning false; the other overload
        // would throw through the code under test.
        std::error_code ec;
        return fs::copy_file(s, t, fs::copy_options::overwrite_existing, ec);
    }
};

class LumicardWorkersTest : public ::testing::Test {
protected:
    // The certificates must be ready before the simulator is built from them, and the simulator
    // must be running before its port goes into the address. A failed ASSERT here skips the test
    // body.
    void SetUp() override {
        ASSERT_TRUE(Pki().ok);
        sim_ = std::make_unique<sim::ServiceSimulator>(test::SimOptionsWith(Pki().good));
        ASSERT_TRUE(sim_->Start());
        address_.url = "https://127.0.0.1:" + std::to_string(sim_->HttpsPort());
        // The context and the image hook receive plain pointers to fixture members, so TearDown
        // has to take both back before the members are destroyed.
        GetServiceContext().SetSource(&address_);
        SetImageFiles(&images_);
        rich_ = (dir_.path() / "Profile" / "RichMessages").string();
        common_ = (dir_.path() / "Common").string();
        fs::create_directories(rich_);
        fs::create_directories(common_);
        // The space in this name is written as %20 in the pages, so a publish finds the file only
        // if it decodes the address. The differing sizes and seeds give each file its own content,
        // so swapped uploads would be noticed.
        photo_ = Write(rich_ + "/Photo One.PNG", 1500, 1);
        anim_ = Write(rich_ + "/Anim.gif", 900, 2);
        sample_ = Write(common_ + "/Sample.jpg", 700, 3);
        // Lies in the temporary root, outside both the rich message folder and the sample folder,
        // for the case where a publish must refuse a picture.
        outside_ = Write(dir_.path().string() + "/Private.png", 500, 4);
        bad_ = Write(rich_ + "/Bad.png", 400, 5);
        pdf_ = Write(rich_ + "/Doc.pdf", 3000, 6);
    }
    // Runs before the fixture's members are destroyed, so neither global pointer outlives the
    // object it points to.
    void TearDown() override {
        SetImageFiles(nullptr);
        GetServiceContext().SetSource(nullptr);
    }

    // Byte i is (i * 31 + seed * 7) modulo 256, so seed 1 starts 7, 38, 69. As 31 is odd, 256
    // consecutive bytes take every value once, zero and line ends included, which would expose an
    // upload that treats the data as text.
    std::string Write(const std::string& path, int size, int seed) {
        std::string bytes;
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((i * 31 + seed * 7) & 0xFF);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    // Describes one source picture as the editor would hand it over. The path must name the file
    // that the page's img or iframe refers to; the "no properties" case shows that a picture
    // without such an entry is refused.
    CHtmlImageProperties Props(const std::string& path, const std::string& type) {
        CHtmlImageProperties p;
        p.imagePath = path;
        p.outputType = type;
        p.sourceWidth = 640;
        p.sourceHeight = 480;
        p.scaleFactor = 1;
        return p;
    }

    // Builds a block ready to publish. The style block is put in front even when the body is
    // empty, so a test that needs an empty source has to clear it afterwards. The ampersand in the
    // sender's name is there to show that it gets escaped.
    std::shared_ptr<PublishBlock> Page(std::string body, std::vector<CHtmlImageProperties> images) {
        auto b = std::make_shared<PublishBlock>();
        b->account = {sim_->Options().user, sim_->Options().password, 3};
        b->connection = test::SettingsFor(*sim_, false);
        b->publishSource = "<style>p{}</style>" + body;
        b->sentByText = "Ann & Co";
        b->images = std::move(images);
        b->openingSequenceId = 114400;
        b->richMessagesFolder = rich_;
        b->sampleFolder = common_;
        return b;
    }

    std::string Read(const std::string& path) { return test::ReadFile(path); }

    // Declared first and therefore destroyed last, after the simulator and the image stub.
    test::TempDir dir_;
    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
    CopyingImages images_;
    std::string rich_, common_, photo_, anim_, sample_, outside_, bad_, pdf_;
};

TEST_F(LumicardWorkersTest, PublishedPageIsHeldByteIdentical) {
    // Zero makes the publish ask the service for its limit. The 64 set on the simulator must then
    // be found in the context afterwards.
    GetServiceContext().SetMaxRichMessageSizeKB(0);
    sim_->RichMessages().SetLimits(300, 64);
    auto b = Page(
        "<p>Hi <img src=\"Photo%20One.PNG\" width=320 height=240><img src=\"Anim.gif\">"
        "<img src=\"file://" +
            common_ + "/Sample.jpg\"></p>",
        {Props(photo_, "png"), Props(anim_, "gif"), Props(sample_, "jpg")});
    ASSERT_EQ(PublishLumicard(*b), kPublished);
    EXPECT_EQ(b->richMessageID, 1000);
    EXPECT_EQ(GetServiceContext().GetMaxRichMessageSizeKB(), 64);
    auto& rich = sim_->RichMessages();
    const auto html = rich.Html(1000);
    ASSERT_TRUE(html.has_value());
    // The img tag is rebuilt: its address becomes token 1, the number under which the picture is
    // uploaded, while the width and height from the page are kept.
    EXPECT_NE(
        html->find("<rmmcontent><p>Hi <IMG border=0 hspace=0 alt=\"\" align=baseline src=<image_token:1> "
                   "width=320 height=240>"),
        std::string::npos)
        << *html;
    EXPECT_NE(html->find("<rmmsentby>This message was sent by Ann &amp; Co</rmmsentby>"), std::string::npos);
    // Pictures are numbered by their place in the page, starting at 1, whichever folder they come
    // from.
    EXPECT_EQ(rich.Image(1000, "1"), Read(photo_));
    EXPECT_EQ(rich.Image(1000, "2"), Read(anim_));
    EXPECT_EQ(rich.Image(1000, "3"), Read(sample_));
    // Numbering starts at the block's opening sequence ID, and the same number appears in the
    // prepared file's name below.
    EXPECT_EQ(b->images[0].sequenceID, 114400);
    EXPECT_FALSE(fs::exists(rich_ + "/image114400_1.png")) << "prepared files are removed";
    // Cleaning up must stop at the prepared copies; the user's own picture stays.
    EXPECT_TRUE(fs::exists(anim_));

    // Republishing reuses the ID.
    ASSERT_EQ(PublishLumicard(*b), kPublished);
    EXPECT_EQ(b->richMessageID, 1000);
}

// Every picture shipped with the samples goes up whole: the largest are above the
// 8 KiB that an HTTP library reads of a form body by default.
TEST_F(LumicardWorkersTest, EveryShippedSamplePicturePublishes) {
    // The limit is raised well above the other tests' 64 so that large samples are not refused for
    // size, and the zero below makes the first publish fetch it.
    sim_->RichMessages().SetLimits(300, 512);
    GetServiceContext().SetMaxRichMessageSizeKB(0);
    const fs::path samples = test::SourceDir() / "res" / "data" / "samples";
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(samples)) {
        const std::string ext = entry.path().extension().string();
        // The comparison is case-sensitive, so a sample ending in ".JPG" would be passed over.
        if (ext == ".jpg" || ext == ".png" || ext == ".gif") pictures.push_back(entry.path());
    }
    // Without this a missing or emptied sample folder would leave the loop with nothing to check.
    ASSERT_GE(pictures.size(), 2u);
    std::uintmax_t largest = 0;
    for (const fs::path& picture : pictures) {
        SCOPED_TRACE(picture.string());
        largest = std::max(largest, fs::file_size(picture));
        // The picture is copied to the block's sample folder because a publish refuses files from
        // outside its known folders. Overwriting is allowed since samples in different subfolders
        // may share a name.
        const std::string copy = common_ + "/" + picture.filename().string();
        fs::copy_file(picture, copy, fs::copy_options::overwrite_existing);
        // Drops the dot, so ".jpg" gives the output type "jpg".
        const std::string type = picture.extension().string().substr(1);
        auto b = Page("<p><img src=\"file://" + copy + "\"></p>", {Props(copy, type)});
        ASSERT_EQ(PublishLumicard(*b), kPublished);
        // Each page holds one picture, so its number is 1 each time; the message ID tells the
        // publishes apart.
        EXPECT_EQ(sim_->RichMessages().Image(b->richMessageID, "1"), Read(picture.string()));
    }
    // Confirms that at least one sample really exceeded 8192 bytes, without which the test would
    // not reach the case it exists for.
    EXPECT_GT(largest, 8u * 1024);
}

// The marker comment and the iframe make this a PDF page. The file has 3000 bytes, more than the 1
// KB limit set in the context, so its success shows that the picture limit is not applied. It is
// stored as an object, not as an image.
TEST_F(LumicardWorkersTest, PdfGoesUpAsAnObject) {
    GetServiceContext().SetMaxRichMessageSizeKB(1);  // a single PDF has its own limit
    auto b = Page("<!--rmmdoctype=fullscreenpdf--><iframe src=\"Doc.pdf\"></iframe>", {Props(pdf_, "pdf")});
    ASSERT_EQ(PublishLumicard(*b), kPublished);
    const auto object = sim_->RichMessages().Object(b->richMessageID, "1");
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->bytes, Read(pdf_));
    EXPECT_EQ(object->type, "pdf");
}

TEST_F(LumicardWorkersTest, PublishResultTable) {
    struct Case {
        const char* name;
        // Runs after the loop has restored the defaults, so whatever it sets wins for this case.
        std::function<void()> script;
        std::string body;
        std::vector<CHtmlImageProperties> images;
        int maxKb;  // the context's limit before the publish (0: ask the service)
        int result;
    };
    const std::string img = "<img src=\"Photo%20One.PNG\" width=10 height=10>";
    const std::vector<Case> cases = {
        {"too large",
         [&] { sim_->RichMessages().SetLimits(10, 1); },
         img,
         {Props(photo_, "png")},
         0,
         kPublishTooLarge},
        {"no properties", [] {}, img, {}, 64, kPublishInvalidContent},
        {"outside the profile",
         [] {},
         "<img src=\"file://" + outside_ + "\">",
         {Props(outside_, "png")},
         64,
         kPublishInvalidContent},
        {"authentication",
         [&] {
             // A fault on the properties call needs maxKb 0, which makes the publish ask for them.
             // The same holds for the "unavailable" case.
             sim_->AddFault(SimFault::RawReply(StringReply("&lt;Report&gt;&lt;ResponseCode&gt;100&lt;/"
                                                           "ResponseCode&gt;&lt;MaxMessageSizeInKB&gt;0&lt;/"
                                                           "MaxMessageSizeInKB&gt;&lt;/Report&gt;"),
                                               kProps));
         },
         img,
         {Props(photo_, "png")},
         0,
         kPublishAuthenticationError},
        {"no id",
         [&] { sim_->AddFault(SimFault::RawReply(StringReply("0[5]"), kNext)); },
         img,
         {Props(photo_, "png")},
         64,
         kPublishNoRichMessageID},
        {"unavailable",
         [&] { sim_->AddFault(SimFault::StatusCode(503, "down", kProps)); },
         img,
         {Props(photo_, "png")},
         0,
         kPublishServiceUnavailable},
        {"upload failed",
         [&] { sim_->AddFault(SimFault::StatusCode(500, "no", kImage)); },
         img,
         {Props(photo_, "png")},
         64,
         kPublishUploadFailed},
        {"preparation failed",
         [] {},
         "<img src=\"Bad.png\">",
         {Props(bad_, "png")},
         64,
         kPublishPreparationFailed},
        {"document refused",
         [&] { sim_->AddFault(SimFault::RawReply(StringReply("0,bad"), kHtml)); },
         img,
         {Props(photo_, "png")},
         64,
         kPublishDocumentRefused},
    };
    // Each case starts from cleared faults and fresh limits. The context's limit is set again as
    // well, because an earlier publish may have stored the service's value there. EXPECT with the
    // case name lets the remaining rows run after a failure.
    for (const Case& c : cases) {
        sim_->ClearFaults();
        sim_->RichMessages().SetLimits(300, 64);
        GetServiceContext().SetMaxRichMessageSizeKB(c.maxKb);
        c.script();
        auto b = Page("<p>" + c.body + "</p>", c.images);
        EXPECT_EQ(PublishLumicard(*b), c.result) << c.name;
    }
    // Page puts a style block into the source even for an empty body, so the source is cleared
    // here to reach the empty case.
    auto empty = Page("", {});
    empty->publishSource.clear();
    EXPECT_EQ(PublishLumicard(*empty), kPublishInvalidContent);
}

// The block starts with the handed-in ID 777, which mode 5 must not publish under. The first
// attempt obtains a new ID and then fails at the document; the retry must keep that ID, so both
// attempts together make one request for an ID.
TEST_F(LumicardWorkersTest, ModeFiveAsksForOneNewId) {
    GetServiceContext().SetMaxRichMessageSizeKB(64);
    auto b = Page("<p>x</p>", {});
    b->mode = 5;
    b->handedInID = 777;
    b->richMessageID = 777;
    sim_->AddFault(SimFault::StatusCode(500, "no", kHtml));
    sim_->AddFault(SimFault::StatusCode(500, "no", kHtml));
    EXPECT_EQ(PublishLumicard(*b), kPublishDocumentRefused);
    const std::int32_t first = b->richMessageID;
    EXPECT_NE(first, 777);
    sim_->ClearFaults();
    EXPECT_EQ(PublishLumicard(*b), kPublished);
    EXPECT_EQ(b->richMessageID, first);
    EXPECT_EQ(sim_->RequestsTo(kNext).size(), 1u);
}

// Covers the three validation answers the service can lead to, the network failure, and the
// report. ID 50 has a stored page, 51 is marked expired, 52 has another status, and 53 was never
// stored and fails like 52.
TEST_F(LumicardWorkersTest, ValidationAndReport) {
    sim_->RichMessages().StoreHtml(50, "x");
    sim_->RichMessages().SetProperties(51, {3, "Expired"});
    sim_->RichMessages().SetProperties(52, {7, "Odd"});
    struct Case {
        std::int32_t id;
        int result;
    };
    for (const Case& c : {Case{50, kValidateValid}, Case{51, kValidateExpired}, Case{52, kValidateFailed},
                          Case{53, kValidateFailed}}) {
        ValidateBlock v;
        v.account = {sim_->Options().user, sim_->Options().password, 3};
        v.connection = test::SettingsFor(*sim_, false);
        v.richMessageID = c.id;
        EXPECT_EQ(ValidateLumicard(v), c.result) << c.id;
    }
    ValidateBlock down;
    down.account = {sim_->Options().user, sim_->Options().password, 3};
    down.connection = test::SettingsFor(*sim_, false);
    // Redirects the HTTPS port for this block alone, so the connection itself fails and must be
    // told apart from an answer that rejects the message.
    down.connection.portMap[443] = 1;  // nothing listens there
    EXPECT_EQ(ValidateLumicard(down), kValidateNetwork);

    ReportBlock r;
    r.account = {sim_->Options().user, sim_->Options().password, 3};
    r.connection = test::SettingsFor(*sim_, false);
    // No batch has been set yet, so there is nothing to fetch and the result is 0.
    EXPECT_EQ(FetchLumicardReport(r), 0);
    r.hasBatch = true;
    r.batch.richMessageID = 50;
    r.batch.sequenceNo = 1;
    sim_->RichMessages().StoreBatch({50, 9, 1, "27821234567"});
    // The link code is made from the same message ID and number as the stored batch, so the click
    // belongs to it and the report returns one event.
    ASSERT_TRUE(sim_->RichMessages().Click(EncodeLinkCode(50, "27821234567", 1), "2026-01-02 03:04:05"));
    EXPECT_EQ(FetchLumicardReport(r), 1);
    EXPECT_EQ(r.events.size(), 1u);
    // A refused login also returns 0, the same as a report without a batch; the error text is what
    // tells them apart.
    r.account.password = "wrong";
    EXPECT_EQ(FetchLumicardReport(r), 0);
    EXPECT_FALSE(r.errorText.empty());
}

// The slow reply holds the upload open so that the cancel arrives in the middle of it. The block
// is shared, so its result can still be read once the worker is gone.
TEST_F(LumicardWorkersTest, CancelDuringAnUploadEndsCleanly) {
    QueueDispatcher ui;
    ui.AdoptCurrentThread();
    ScopedUiDispatcher scoped(&ui);
    GetServiceContext().SetMaxRichMessageSizeKB(64);
    sim_->AddFault(SimFault::SlowReply(20000, kImage));
    bool doneRan = false;
    auto b = Page("<p><img src=\"Photo%20One.PNG\" width=10 height=10></p>", {Props(photo_, "png")});
    {
        CRichWorker worker;
        worker.Start<PublishBlock>(b, PublishLumicard, [&doneRan](PublishBlock&) { doneRan = true; });
        // Waits until the simulator has seen the image request; cancelling earlier could stop the
        // work before any upload began.
        ASSERT_TRUE(ui.RunUntil([&] { return !sim_->RequestsTo(kImage).empty(); }, 120'000));
        worker.Cancel();
        ASSERT_TRUE(ui.RunUntil([&] { return !worker.IsRunning(); }, 120'000));
        worker.Join();
    }
    // Delivers whatever is still queued after the worker's destruction, so the check below proves
    // that the completion was dropped and not merely late.
    ui.RunPending();
    EXPECT_EQ(b->result, kRichWorkCancelled);
    EXPECT_FALSE(doneRan);
    // A cancelled publish must remove its prepared picture just as a finished one does.
    EXPECT_FALSE(fs::exists(rich_ + "/image114400_1.png"));

    // A worker that finishes reports on the UI thread.
    sim_->ClearFaults();
    auto ok = Page("<p>plain</p>", {});
    CRichWorker worker;
    // Stands for "not called yet"; the wait below ends once the callback has replaced it with the
    // block's result.
    int seen = -2;
    worker.Start<PublishBlock>(ok, PublishLumicard, [&seen](PublishBlock& block) { seen = block.result; });
    ASSERT_TRUE(ui.RunUntil([&] { return seen != -2; }, 120'000));
    EXPECT_EQ(seen, kPublished);
}

TEST(LumicardPreviewTest, WritesTheUtf8Page) {
    test::TempDir dir;
    const std::string path =
        ShowLumicardPreview("<style>b{}</style>", "<p>é</p>", "<div>_powered_by_v01.01_</div>",
                            dir.path().string(), "/usr/share/common");
    // The preview has a fixed name inside the given folder, so a later preview would use the same
    // path.
    ASSERT_EQ(path, dir.path().string() + "/preview.qvrx.rv5510");
    const std::string page = test::ReadFile(path);
    EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
    EXPECT_NE(page.find("<style>b{}</style></HEAD>"), std::string::npos);
    // The footer's powered-by marker is exchanged for a picture from the common folder, while the
    // body keeps its UTF-8 text unchanged.
    EXPECT_NE(page.find("<div class=\"wrapper\"><p>é</p><div class=\"push\"></div></div><div><IMG "
                        "src=\"file:///usr/share/common/powered-by-v01.01.png\""),
              std::string::npos)
        << page;
    // The folder does not exist, so the page cannot be written, and an empty path reports that.
    EXPECT_EQ(ShowLumicardPreview("", "", "", (dir.path() / "none").string(), ""), "");
}

}  // namespace
}  // namespace missivant
