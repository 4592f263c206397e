/*
 * Checks how texts and images are looked up: first in a replaceable library beside the program,
 * then in what the program itself holds. The tests write small library files into a temporary
 * folder, build a CResourceLibrary on it and compare what comes back. A library that fails to
 * parse counts as absent, and the failure is reported through the installed message boxes. The
 * shared object, its folder and the message boxes are process-wide, so a test that sets them has
 * to put them back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Records the message boxes that would be shown.
class RecordingBoxes : public IMessageBoxes {
public:
    struct Box {
        std::string text, caption;
        BoxIcon icon;
    };
    std::vector<Box> shown;
    void Show(const std::string& text, BoxIcon icon, const std::string& caption) override {
        // Box holds the caption before the icon, while Show receives the icon first, so the order
        // here follows the struct and not the parameters.
        shown.push_back({text, caption, icon});
    }
    // Questions are answered without being recorded, so the size of shown counts calls of Show
    // alone.
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
};

// Installs the message boxes for the length of a scope. The destructor sets null and not the
// earlier pointer, so two of these must not be nested. Declare it after the boxes it points to: it
// is then destroyed first, and the global pointer does not outlive them.
class ScopedBoxes {
public:
    explicit ScopedBoxes(IMessageBoxes* b) { SetMessageBoxes(b); }
    ~ScopedBoxes() { SetMessageBoxes(nullptr); }
};

TEST(StringTable, BuiltinTextsOfTheCoreIds) {
    EXPECT_EQ(res::BuiltinString(res::IDS_PRODUCT_TITLE), "Missivant");
    EXPECT_EQ(res::BuiltinString(res::IDS_AFX_DEFAULT_CAPTION), "Missivant");
    EXPECT_EQ(res::BuiltinString(res::IDS_PRODUCT_FOLDER), "Quorvex Missivant");
    EXPECT_EQ(res::BuiltinString(res::IDS_MAIN_WINDOW_CLASS), "QuorvexWndClass");
    // Library-only ids have no text of the program's own.
    EXPECT_EQ(res::BuiltinString(res::IDS_MESSAGE_FOOTER), "");
    EXPECT_EQ(res::BuiltinString(res::IDS_API_HOST), "");
    EXPECT_EQ(res::BuiltinString(1), "");
}

TEST(ResourceLibrary, WithoutLibraryTheProgramsOwnStringsServe) {
    TempDir dir;
    RecordingBoxes boxes;
    ScopedBoxes scoped(&boxes);
    CResourceLibrary lib(dir.path());
    EXPECT_FALSE(lib.IsLibraryLoaded());
    // A folder with no library file is a normal state, not a failed load, which is why
    // ReportLoadFailure below shows no box.
    EXPECT_FALSE(lib.LoadFailed());
    EXPECT_EQ(lib.LoadString(25005), "Missivant");
    EXPECT_FALSE(lib.HasMessageFooter());
    EXPECT_EQ(lib.GetMessageFooterLength(), 0);
    // With no library loaded the handle is the program's own folder. With one loaded it is the
    // library's path without its extension, as the next test shows.
    EXPECT_EQ(lib.GetResourceHandle(), dir.path());
    lib.ReportLoadFailure();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ResourceLibrary, LibraryBesideTheProgramOverridesStrings) {
    TempDir dir;
    // The format is one id, a tab and the text per line. This sample also has a comment line, a
    // CRLF ending and a blank line, none of which may leak into the texts. The doubled backslashes
    // put escapes into the file itself, for the parser to decode.
    dir.Write("resquorvex.res",
              "# brand file\n"
              "25005\tBrandX\r\n"
              "\n"
              "25024\tSent with BrandX\\nReply STOP \\\\ \\t.\n"
              "25029\tapi.brandx.example\n");
    CResourceLibrary lib(dir.path());
    ASSERT_TRUE(lib.IsLibraryLoaded());
    EXPECT_EQ(lib.LoadString(25005), "BrandX");
    EXPECT_EQ(lib.LoadString(25029), "api.brandx.example");
    EXPECT_EQ(lib.LoadString(25021), "Quorvex Missivant");  // not in the library: the program's own
    EXPECT_TRUE(lib.HasMessageFooter());
    EXPECT_EQ(lib.GetMessageFooter(), "Sent with BrandX\nReply STOP \\ \t.");
    // The length is counted after decoding: 16 for the first line, 1 for the newline, 11 for
    // "Reply STOP " and 4 for backslash, space, tab and full stop, 32 in all.
    EXPECT_EQ(lib.GetMessageFooterLength(), 32);
    EXPECT_EQ(lib.GetResourceHandle(), dir.path() / "resquorvex");
}

TEST(ResourceLibrary, FooterIsCachedOnFirstUse) {
    TempDir dir;
    const auto file = dir.Write("resquorvex.res", "25024\tone\n");
    CResourceLibrary lib(dir.path());
    EXPECT_EQ(lib.GetMessageFooter(), "one");
    dir.Write("resquorvex.res", "25024\ttwo\n");
    EXPECT_EQ(lib.GetMessageFooter(), "one");
}

TEST(ResourceLibrary, MalformedLibrariesAreRefusedWhole) {
    const std::string cases[] = {
        "25005\tok\nnot a line\n",
        "25005\tok\n25005\tagain\n",
        "70000\ttoo big\n",
        "25005\tbad escape \\x\n",
        "25005\tends in \\",
        "25005\tcontrol \x01 char\n",
        "\t no id\n",
        "25005\tnot utf-8 \xE9\n",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        std::map<int, std::string> out;
        std::string error;
        EXPECT_FALSE(CResourceLibrary::ParseStrings(c, out, &error));
        EXPECT_FALSE(error.empty());
        // Several cases start with a good line, so an empty map shows that entries read before the
        // bad line are not handed out.
        EXPECT_TRUE(out.empty());
    }
    std::map<int, std::string> out;
    // A leading UTF-8 byte order mark is skipped. The literal is split after it because a hex
    // escape takes in every hex digit that follows, and the 1 of the id would become part of it.
    // Id 0 and an empty text are both valid.
    ASSERT_TRUE(
        CResourceLibrary::ParseStrings("\xEF\xBB\xBF"
                                       "1\tx\n0\t\n",
                                       out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], "x");
}

TEST(ResourceLibrary, UnreadableLibraryWarnsOnceAndFallsBack) {
    TempDir dir;
    dir.Write("resquorvex.res", "25005\tBrand\ngarbage\n");
    RecordingBoxes boxes;
    ScopedBoxes scoped(&boxes);
    SetResourceLibraryFolder(dir.path());
    CResourceLibrary& lib = GetResourceLibrary();
    EXPECT_FALSE(lib.IsLibraryLoaded());
    EXPECT_EQ(lib.LoadString(25005), "Missivant");
    EXPECT_EQ(&GetResourceLibrary(), &lib);
    // GetResourceLibrary has been called twice by now, so a count of one shows that the warning
    // belongs to building the object and not to each call.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Warning. Unable to load the resource library:\n\n[" + (dir / "resquorvex.res").string() + "]");
    EXPECT_EQ(boxes.shown[0].caption, "Missivant");
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::Warning);
    CResourceLibrary::Free();

    // After Free the next call builds a fresh object from the folder.
    dir.Write("resquorvex.res", "25005\tBrand\n");
    EXPECT_EQ(GetResourceLibrary().LoadString(25005), "Brand");
    CResourceLibrary::Free();
    // The folder setting is process-wide. It is cleared after Free so that a later test does not
    // build its library from this temporary folder.
    SetResourceLibraryFolder({});
}

TEST(ResourceLibrary, ImagesComeFromTheLibraryThenTheProgram) {
    TempDir dir;
    dir.Write("bitmap-12008.png", "own logo");
    dir.Write("bitmap-12025.png", "own wide");
    dir.Write("icon-1.png", "own icon");
    {
        CResourceLibrary lib(dir.path());
        const auto logo = lib.GetLogoBitmap();
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->bytes, "own logo");
        EXPECT_EQ(lib.GetLogoBitmap(), logo);  // cached: the same handle
        const auto fresh1 = lib.LoadBitmap(IDB_LOGO);
        const auto fresh2 = lib.LoadBitmap(IDB_LOGO);
        ASSERT_TRUE(fresh1 && fresh2);
        EXPECT_NE(fresh1, fresh2);  // a new handle each time
        EXPECT_FALSE(lib.GetNarrowBannerBitmap());
        // The same number exists as a bitmap file, yet a PNG request does not find it: the kind of
        // resource is part of the lookup.
        EXPECT_FALSE(lib.LoadPng(12008));
        // Both sizes are served although the folder has a single icon file; the handle carries the
        // size that was asked for.
        EXPECT_EQ(lib.GetSmallAppIcon()->size, 16);
        EXPECT_EQ(lib.GetLargeAppIcon()->size, 32);
        EXPECT_FALSE(lib.GetNewMessageIcon());
    }
    dir.Write("resquorvex.res", "25005\tBrand\n");
    fs::create_directory(dir / "resquorvex");
    // Library images sit in a subfolder named like the library file without its extension, and
    // keep the same file names as the program's own.
    dir.Write("resquorvex/bitmap-12008.png", "brand logo");
    CResourceLibrary lib(dir.path());
    EXPECT_EQ(lib.GetLogoBitmap()->bytes, "brand logo");
    // The fallback works image by image: the library has no 12025, so the program's own file is
    // used even though a library is loaded.
    EXPECT_EQ(lib.GetWideBannerBitmap()->bytes, "own wide");
}

}  // namespace
}  // namespace missivant
