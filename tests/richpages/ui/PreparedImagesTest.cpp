// Images prepared for upload are real JPEG, PNG and GIF files of the computed size.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "platform/ui/WxImageFiles.h"
#include "richpages/HtmlComposer.h"
#include "richpages/Lumicard.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Reads the whole file and keeps at most the first n bytes. A shorter file gives a shorter string,
// so the comparison fails instead of reading past the end.
std::string Magic(const std::string& path, std::size_t n) {
    return test::ReadFile(path).substr(0, n);
}

TEST(PreparedImagesTest, RealFilesOfTheExpectedSizes) {
    WxImageFiles files;
    SetImageFiles(&files);
    test::TempDir dir;
    const std::string rich = dir.path().string();
    wxImage source(400, 300);
    // The colours wrap at 256 because x reaches 399, while a channel holds one byte.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) source.SetRGB(x, y, x % 256, y % 256, (x + y) % 256);
    // The space and the capital extension are deliberate: the tag below names the file as
    // Source%20Photo.PNG, so the token has to decode the address before it finds the picture.
    const std::string src = rich + "/Source Photo.PNG";
    ASSERT_TRUE(source.SaveFile(wxString::FromUTF8(src), wxBITMAP_TYPE_PNG));

    int w = 0, h = 0;
    ASSERT_TRUE(files.GetSize(src, w, h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    // A .png name over plain text has to fail, so the size must come from the content and not from
    // the extension.
    EXPECT_FALSE(files.GetSize(dir.Write("not.png", "nope"), w, h));

    struct Case {
        const char* type;
        int tagW, tagH;
        const char* magic;
        std::size_t magicLen;
        const char* ext;
    };
    // Each size keeps the 4:3 shape of the 400x300 source, for example 400/2 x 300/2 = 200x150.
    // The tiff row expects JPEG bytes and a jpg extension, the fallback for a type that isn't
    // written as such.
    const Case cases[] = {
        {"jpg", 200, 150, "\xFF\xD8\xFF", 3, "jpg"},
        {"png", 100, 75, "\x89PNG", 4, "png"},
        {"gif", 120, 90, "GIF8", 4, "gif"},
        {"tiff", 40, 30, "\xFF\xD8\xFF", 3, "jpg"},
    };
    int number = 1;
    for (const Case& c : cases) {
        // The running number becomes part of the output name, so the four cases write separate
        // files: image42_1.jpg, image42_2.png and so on.
        CHtmlImageToken token(rich, number++,
                              "<img src=\"Source%20Photo.PNG\" width=" + std::to_string(c.tagW) +
                                  " height=" + std::to_string(c.tagH) + ">");
        ASSERT_TRUE(token.IsValid());
        EXPECT_EQ(token.pixelWidth, 400);
        CHtmlImageProperties props;
        props.imagePath = src;
        props.outputType = c.type;
        props.sourceWidth = 400;
        props.sourceHeight = 300;
        props.scaleFactor = 1;
        props.sequenceID = 42;
        ASSERT_TRUE(token.PrepareImageFile(props, rich)) << c.type;
        EXPECT_EQ(token.path, rich + "/image42_" + std::to_string(token.number) + "." + c.ext);
        EXPECT_EQ(Magic(token.path, c.magicLen), std::string(c.magic, c.magicLen)) << c.type;
        ASSERT_TRUE(files.GetSize(token.path, w, h));
        EXPECT_EQ(w, c.tagW) << c.type;
        EXPECT_EQ(h, c.tagH) << c.type;
    }
    CHtmlImageProperties missing;
    missing.imagePath = rich + "/gone.png";
    EXPECT_FALSE(files.Rescale(missing.imagePath, rich + "/x.png", 10, 10));
    // The installed object is a local variable, so the shared pointer is cleared before it goes
    // out of scope.
    SetImageFiles(nullptr);
}

}  // namespace
}  // namespace missivant
