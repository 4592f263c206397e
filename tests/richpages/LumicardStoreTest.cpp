/*
 * Exercises CLumicardStore against real files in a temporary profile, checking which files survive
 * as well as what the calls return. The fixture opens the store on three folders' worth of test
 * data but does not load it, so a test can write pages first and have the first Load pick them up.
 * Changes to the page list are observed through a recorder registered as the store's list rows.
 * The sequence-number arithmetic is tested separately as a static function, then once more through
 * the store with a fixed clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardStore.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Turns list notifications into text, so a test can compare the order and arguments of the calls
// in one expectation.
struct RowLog : ILumicardListRows {
    std::vector<std::string> calls;
    void AddRow(std::uint32_t id, const std::string& name, std::uint32_t replaced) override {
        calls.push_back("add " + std::to_string(id) + " " + name + " " + std::to_string(replaced));
    }
    void RenameRow(std::uint32_t id, const std::string& name) override {
        calls.push_back("rename " + std::to_string(id) + " " + name);
    }
    void DeleteRow(std::uint32_t id) override { calls.push_back("delete " + std::to_string(id)); }
};

class LumicardStoreTest : public ::testing::Test {
protected:
    // The store gets the profile folder and the common folder. The outside folder is never passed
    // to it and stands for a user's own files. Open comes before the list rows are set, and Load
    // is left to the tests.
    void SetUp() override {
        rich = (dir.path() / "Profile" / "RichMessages").string();
        common = (dir.path() / "Common" / "RT").string();
        outside = (dir.path() / "Pictures").string();
        fs::create_directories(rich);
        fs::create_directories(common);
        fs::create_directories(outside);
        store.Open(&settings, rich, common);
        store.SetListRows(&rows);
    }

    // Binary mode keeps deliberately damaged bytes exactly as given. The folder must already
    // exist, since fopen does not create one.
    std::string File(const std::string& folder, const std::string& name, const std::string& bytes = "x") {
        const std::string path = folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    // Writes a real page through CLumicard, so the store reads the same format it meets in use.
    // Passing the template extension makes a template with the same content.
    std::string Page(const std::string& name, std::int32_t id, std::vector<std::string> images,
                     std::string_view ext = kLumicardPageExt) {
        CLumicard page;
        page.richMessageID = id;
        for (const std::string& image : images) {
            CHtmlImageProperties props;
            props.imagePath = image;
            page.images.push_back(props);
        }
        const std::string path = rich + "/" + name + "." + std::string(ext);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(page.SaveToFile(path));
        return path;
    }

    TempDir dir;
    std::string rich, common, outside;
    CSettingsFile settings;
    RowLog rows;
    // Declared last so it is destroyed first, while the settings and rows it holds pointers to
    // still exist.
    CLumicardStore store;
};

TEST_F(LumicardStoreTest, LoadListsPagesOncePerProfile) {
    Page("Summer Sale", 11, {});
    Page("lower", 12, {});
    Page("Template One", 13, {}, kLumicardTemplateExt);
    // Two 0xFF bytes begin a long length prefix and then stop, so this page cannot be read. Load
    // must skip it and still succeed.
    File(rich, "Broken.qvrx.rp5510", "\xFF\xFF");
    // With 7503 already stored, Load has no conversion to do; OldPagesAreConvertedOnce covers the
    // other case.
    settings.SetInt(settings_keys::kLumicardFileSet, 7503);
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.GetName(11), "Summer Sale");
    EXPECT_EQ(store.GetName(12), "lower");
    EXPECT_EQ(store.GetName(13), "");
    EXPECT_EQ(store.GetIDByName("Summer Sale"), 11u);
    // Two entries from four files: the template and the unreadable page are not listed.
    EXPECT_EQ(store.ListEntries().size(), 2u);

    Page("Later", 14, {});
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.GetName(14), "") << "one enumeration per profile";

    store.Close();
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(store.GetName(11), "") << "a closed profile leaves nothing behind";
    store.Open(&settings, rich, common);
    // No Load call is needed after Open: asking for the entries enumerates the folder, and page 14
    // now appears with 11 and 12.
    EXPECT_EQ(store.ListEntries().size(), 3u);
    EXPECT_EQ(store.GetName(14), "Later");
}

// A save stopped before its rename leaves "<page file>.tmpXXXXXX"; opening the
// profile removes those of pages and templates, and nothing else.
TEST_F(LumicardStoreTest, OpeningRemovesStaleTemporariesOfPagesOnly) {
    // The fixture has already opened the profile, and the cleanup runs on opening, so the store is
    // closed until the files are in place.
    store.Close();
    const std::vector<std::string> stale = {"Page 1.qvrx.rp5510.tmp0a1b2c", "Page 2.qvrx.rp5510.tmpffffff",
                                            "Mine.qvrx.rmipm.tmp123abc"};
    // Each name misses the pattern in one respect: no temporary suffix, not a page extension, a
    // suffix of the wrong length (three or seven characters instead of six), or no dot before
    // "qvrx".
    const std::vector<std::string> kept = {"Page 3.qvrx.rp5510", "notes.txt.tmp0a1b2c",
                                           "Page 4.qvrx.rp5510.tmpXYZ", "Page 5.qvrx.rp5510.tmp0a1b2c3",
                                           "xqvrx.rp5510.tmp0a1b2c"};
    for (const auto& name : stale) File(rich, name);
    for (const auto& name : kept) File(rich, name);
    store.Open(&settings, rich, common);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(rich + "/" + name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(rich + "/" + name)) << name;
}

TEST_F(LumicardStoreTest, SetNameReplacesAnIdAndTellsTheList) {
    EXPECT_TRUE(store.SetName(5, "A", 0));
    // The third argument is the ID that gives up the name, with 0 for none. ID 5 loses its entry,
    // and the list hears of it only through the add call's last value, with no separate delete.
    EXPECT_TRUE(store.SetName(6, "A", 5));
    EXPECT_EQ(store.GetName(5), "");
    EXPECT_EQ(store.GetName(6), "A");
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"add 5 A 0", "add 6 A 5"}));
}

TEST_F(LumicardStoreTest, RenameNeverReplacesAnotherPage) {
    const std::string a = Page("Alpha Page", 21, {});
    const std::string b = Page("Beta", 22, {});
    File(rich, "Alpha Page.qvrx.rv5510", "preview");
    store.Load();

    // Both refusals come from the target name being taken, once by the page itself and once by
    // another page.
    EXPECT_FALSE(store.Rename("Alpha Page", "Alpha Page", 21));
    EXPECT_FALSE(store.Rename("Alpha Page", "Beta", 21));
    CLumicard beta;
    ASSERT_TRUE(beta.LoadFromFile(b));
    EXPECT_EQ(beta.richMessageID, 22) << "the other page is untouched";
    EXPECT_TRUE(fs::exists(a));

    EXPECT_TRUE(store.Rename("Alpha Page", "Gamma Page", 21));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(rich + "/Gamma Page.qvrx.rp5510"));
    // The preview is a separate file named after the page, so it has to move with it.
    EXPECT_TRUE(fs::exists(rich + "/Gamma Page.qvrx.rv5510"));
    EXPECT_EQ(store.GetName(21), "Gamma Page");
    EXPECT_EQ(rows.calls.back(), "rename 21 Gamma Page");

    EXPECT_FALSE(store.Rename("Missing", "Other", 99));
}

TEST_F(LumicardStoreTest, DeleteRemovesOnlyUnsharedImagesInsideTheProfile) {
    const std::string own = File(rich, "Photo.JPG");
    const std::string shared = File(rich, "Shared.PNG");
    const std::string sample = File(common, "Sample.gif");
    const std::string mine = File(outside, "Holiday.png");
    // The last two images have no file behind them. The ".." path resolves to a place inside the
    // profile, and neither may make the deletion fail.
    const std::string page =
        Page("Sale Page", 31, {own, shared, sample, mine, rich + "/../RichMessages/Missing.jpg", ""});
    // Spelled with "/./" so that the shared image is recognised only if paths are normalised
    // before they are compared.
    Page("Keeper", 32, {rich + "/./Shared.PNG"}, kLumicardTemplateExt);
    File(rich, "Sale Page.qvrx.rv5510", "preview");
    store.Load();

    EXPECT_TRUE(store.Delete(31, "Sale Page"));
    EXPECT_FALSE(fs::exists(page));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(shared)) << "a template still uses it";
    EXPECT_TRUE(fs::exists(sample)) << "samples are read-only";
    EXPECT_TRUE(fs::exists(mine)) << "never outside RichMessages";
    EXPECT_FALSE(fs::exists(rich + "/Sale Page.qvrx.rv5510"));
    EXPECT_EQ(store.GetName(31), "");
    EXPECT_EQ(rows.calls.back(), "delete 31");

    EXPECT_FALSE(store.Delete(31, "Sale Page")) << "already gone";
}

TEST_F(LumicardStoreTest, ImagePathsAreCaseSensitive) {
    // The two names differ only in case, so this test needs a file system that keeps them as
    // separate files.
    const std::string upper = File(rich, "Pic.png");
    const std::string lower = File(rich, "pic.png");
    Page("Other", 41, {lower});
    const std::string page = Page("Mine", 42, {upper});
    // The page passed in is left out of the search. Its own use of the image does not count as
    // sharing, otherwise no image could be deleted with its page.
    EXPECT_FALSE(store.IsImageShared(page, upper));
    EXPECT_TRUE(store.IsImageShared(page, lower));
    EXPECT_TRUE(store.DeletePageFiles(page));
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_TRUE(fs::exists(lower));
}

TEST_F(LumicardStoreTest, AnUnreadableTemplateKeepsEveryImage) {
    const std::string image = File(rich, "A.png");
    const std::string page = Page("Mine", 51, {image});
    // The prefix promises five characters and two follow, so the template cannot be read. It might
    // use any image, so images count as shared while it is there.
    File(rich, "Damaged.qvrx.rmipm", "\x05zz");
    EXPECT_TRUE(store.IsImageShared(page, image));
    EXPECT_TRUE(store.DeletePageFiles(page));
    EXPECT_TRUE(fs::exists(image));
}

TEST_F(LumicardStoreTest, AnUnloadablePageIsDeletedWithoutItsImages) {
    const std::string broken = File(rich, "Broken.qvrx.rp5510", "\xFF");
    // Without a readable image list there is nothing to clean up, but the page file itself still
    // goes. The second call returns false because the file no longer exists.
    EXPECT_TRUE(store.DeletePageFiles(broken));
    EXPECT_FALSE(fs::exists(broken));
    EXPECT_FALSE(store.DeletePageFiles(broken));
}

TEST(LumicardSequenceTest, NextSequenceIdTable) {
    struct Case {
        std::int32_t current, seconds, next;
    };
    // An ID is counter * 100000 + seconds of the day. For example, 114400 is counter 1 and 14400
    // seconds, and the next ID is 2 * 100000 + 14400 = 214400, ignoring the new time. The wrap
    // after 19999 keeps IDs under 2000000000, which fits an int32.
    const Case cases[] = {
        {0, 14400, 114400},           // never stored: counter 1, the time of day
        {114400, 50000, 214400},      // only the counter advances
        {1999914400, 50000, 114400},  // counter 19999 wraps to 1, seconds kept
        {186401, 14400, 114400},      // seconds above 86400: afresh
        {14400, 3600, 103600},        // counter 0: afresh
        {-5, 100, 100100},            // garbage: afresh
        {100001, 7, 200001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLumicardStore::CalcNextSequenceID(c.current, c.seconds), c.next) << c.current;
    }
}

TEST_F(LumicardStoreTest, NextSequenceIdComesFromTheClockAndIsStored) {
    // The hundred whole days drop out, leaving 4 * 3600 = 14400 seconds of the day.
    FixedClock clock(4 * 3600 + 86400 * 100);  // 04:00:00 (TZ=UTC)
    SetClock(&clock);
    EXPECT_EQ(store.NextSequenceID(), 114400);
    EXPECT_EQ(settings.GetValue(settings_keys::kSequenceID), "114400");
    // The clock has not moved, so the counter alone makes this ID differ from the previous one.
    EXPECT_EQ(store.NextSequenceID(), 214400);
    EXPECT_EQ(store.LastSequenceID(), 214400);
    // The clock is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    SetClock(nullptr);
}

TEST_F(LumicardStoreTest, OldPagesAreConvertedOnce) {
    const std::string oldFolder = "C:/Users/ann/AppData/Roaming/Quorvex/Missivant/";
    CLumicard page;
    page.richMessageID = 61;
    // The old folder appears in two spellings: as a file URL with forward slashes here, and with
    // backslashes in the image record below. Both must be recognised, and b.jpg occurs only in the
    // HTML.
    page.pageHtml =
        "<P><IMG src=\"file:///" + oldFolder + "a.jpg\"><IMG src=\"file:///" + oldFolder + "b.jpg\"></P>";
    CHtmlImageProperties props;
    props.imagePath = "C:\\Users\\ann\\AppData\\Roaming\\Quorvex\\Missivant\\a.jpg";
    page.images.push_back(props);
    const std::string path = rich + "/Old.qvrx.rp5510";
    ASSERT_TRUE(page.SaveToFile(path));

    // A stored value of 5584 makes Load convert the pages; it then stores 7503, which keeps later
    // loads from converting again.
    settings.SetInt(settings_keys::kLumicardFileSet, 5584);
    store.Load();
    EXPECT_EQ(settings.GetInt(settings_keys::kLumicardFileSet), 7503);
    CLumicard back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.pageHtml,
              "<P><IMG src=\"file://" + common + "/a.jpg\"><IMG src=\"file://" + common + "/b.jpg\"></P>");
    EXPECT_EQ(back.images[0].imagePath, common + "/a.jpg");

    // A page without old paths is left as it is.
    CLumicard plain;
    plain.pageHtml = "<P>x</P>";
    ASSERT_TRUE(plain.SaveToFile(rich + "/Plain.qvrx.rp5510"));
    // True means the page was handled, even with nothing to change; false is for a file that
    // cannot be loaded.
    EXPECT_TRUE(store.ConvertPageFile(rich + "/Plain.qvrx.rp5510"));
    EXPECT_FALSE(store.ConvertPageFile(rich + "/None.qvrx.rp5510"));
}

}  // namespace
}  // namespace missivant
