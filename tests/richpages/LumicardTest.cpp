/*
 * Pins down the byte layout of page and batch files, and the naming rules for the files around
 * them. Expected contents are assembled by hand from small byte helpers and compared with what
 * SaveToFile wrote, so a mistake made in both saving and loading cannot cancel out. Other tests
 * load the bytes back, or feed in cut and damaged data that must be refused. A changed field
 * order, width or default shows up here first, and it would make existing files unreadable.
 */
#include <gtest/gtest.h>

#include <string>

#include "richpages/Lumicard.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

// Each value becomes one byte, so callers pass 0 to 255 and split wider numbers themselves.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// One-byte length prefix and the text.
std::string Short(std::string_view text) {
    // Only valid for texts under 255 bytes, because a first byte of 0xFF announces a longer length
    // form.
    return static_cast<char>(text.size()) + std::string(text);
}

// Builds one image record in file order. The parameters follow that order, so the source height
// comes before the source width, the reverse of the inserted size.
std::string Image(int tw, int th, std::string_view path, std::string_view type, int zoom, int zoomOn,
                  int mark, int fitted, int scale, int iw, int ih, int sh, int sw) {
    // Four bytes, lowest first: 470 is 0x01D6 and becomes D6 01 00 00. The zoom switch is the one
    // number in the record stored as a single byte.
    auto i32 = [](int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF}); };
    return i32(tw) + i32(th) + Short(path) + Short(type) + i32(zoom) + Bytes({zoomOn}) + i32(mark) +
           i32(fitted) + i32(scale) + i32(iw) + i32(ih) + i32(sh) + i32(sw);
}

const std::string kStyle = "<style><!--body{background: #ffffff; padding:5px;}--></style>";

TEST(LumicardTest, DefaultPageBytes) {
    TempDir dir;
    CLumicard page;
    ASSERT_TRUE(page.SaveToFile(dir / "a.qvrx.rp5510"));
    // A new page is not all zeros: its send sequence number starts at 1 and it carries a default
    // style block.
    const std::string expected = Bytes({0x00,                     // page HTML
                                        0x00,                     // spare text
                                        0x01, 0x00, 0x00, 0x00})  // send sequence number
                                 + Short(kStyle) +
                                 Bytes({0x00,                    // reporting code
                                        0x00, 0x00, 0x00, 0x00,  // rich-message ID
                                        0x00,                    // sent-by text
                                        0x00, 0x00});            // no images
    EXPECT_EQ(ReadFile(dir / "a.qvrx.rp5510"), expected);
    // Guards the constant above: at 61 bytes its length fits the one-byte prefix that Short
    // writes.
    ASSERT_EQ(kStyle.size(), 61u);
}

TEST(LumicardTest, PageWithTwoImagesBytesAndRoundTrip) {
    TempDir dir;
    CLumicard page;
    page.pageHtml = "<P>Hi</P>";
    // Four different bytes, so a wrong byte order would show up in the comparison.
    page.richMessageID = 0x01020304;
    page.sendSequenceNo = 7;
    page.styleBlock = "<style></style>";
    page.sentByText = "Ann";
    page.reportingCode = "R9";
    CHtmlImageProperties a;
    a.targetWidth = 470;
    a.targetHeight = 480;
    a.imagePath = "/p/RichMessages/A.jpg";
    a.outputType = "jpg";
    a.zoomPercent = 150;
    a.zoomOn = true;
    a.creationMark = 2;
    a.fitted = 1;
    a.insertedWidth = 300;
    a.insertedHeight = 200;
    a.sourceHeight = 800;
    a.sourceWidth = 1000;
    a.sequenceID = 12345;
    CHtmlImageProperties b;
    b.imagePath = "/x/B.pdf";
    b.outputType = "pdf";
    b.scaleFactor = 2;
    // The list copies a and b into the vector, and this copying is what resets the sequence ID.
    page.images = {a, b};
    EXPECT_EQ(page.images[0].sequenceID, 0) << "copies leave the sequence ID behind";

    ASSERT_TRUE(page.SaveToFile(dir / "p"));
    const std::string expected =
        Short("<P>Hi</P>") + Bytes({0x00, 0x07, 0, 0, 0}) + Short("<style></style>") + Short("R9") +
        Bytes({0x04, 0x03, 0x02, 0x01}) + Short("Ann") + Bytes({0x02, 0x00}) +
        Image(470, 480, "/p/RichMessages/A.jpg", "jpg", 150, 1, 2, 1, 1, 300, 200, 800, 1000) +
        Image(0, 0, "/x/B.pdf", "pdf", 0, 0, 0, 0, 2, 0, 0, 0, 0);
    EXPECT_EQ(ReadFile(dir / "p"), expected);

    CLumicard back;
    ASSERT_TRUE(back.LoadFromFile(dir / "p"));
    EXPECT_EQ(back.pageHtml, page.pageHtml);
    EXPECT_EQ(back.richMessageID, 0x01020304);
    EXPECT_EQ(back.sendSequenceNo, 7);
    EXPECT_EQ(back.reportingCode, "R9");
    EXPECT_EQ(back.sentByText, "Ann");
    ASSERT_EQ(back.images.size(), 2u);
    EXPECT_EQ(back.images[0].imagePath, "/p/RichMessages/A.jpg");
    EXPECT_EQ(back.images[0].sourceWidth, 1000);
    EXPECT_EQ(back.images[0].sourceHeight, 800);
    EXPECT_TRUE(back.images[0].zoomOn);
    EXPECT_EQ(back.images[1].scaleFactor, 2);
    // The sequence ID has no place in the image record, so it is 0 after loading too.
    EXPECT_EQ(back.images[0].sequenceID, 0);
}

TEST(LumicardTest, BatchRecordBytes) {
    TempDir dir;
    CRichMessageBatch batch;
    batch.attached = 1;
    batch.richMessageID = 77;
    batch.messageID = 0x100;
    batch.batchText = "+27821234567,27829999999";
    batch.sequenceNo = 3;
    batch.rowCount = 2;
    batch.lumicardName = "Sale";
    const std::string path = dir / MakeLumicardBatchFileName("msg_256");
    ASSERT_TRUE(batch.SaveToFile(path));
    // The order is rich-message ID, message ID, text, sequence number, attached flag. The row
    // count and the page name are not written, which is why the row count reads back as 0 below.
    EXPECT_EQ(ReadFile(path), Bytes({77, 0, 0, 0, 0x00, 0x01, 0, 0}) + Short("+27821234567,27829999999") +
                                  Bytes({3, 0, 0, 0, 1, 0, 0, 0}));
    CRichMessageBatch back;
    ASSERT_TRUE(back.Load(path));
    // Load remembers where the record came from, and DeleteFile relies on that path.
    EXPECT_EQ(back.filePath, path);
    EXPECT_EQ(back.batchText, batch.batchText);
    EXPECT_EQ(back.rowCount, 0);
    EXPECT_EQ(back.sequenceNo, 3);
    EXPECT_EQ(back.attached, 1);
    EXPECT_TRUE(back.DeleteFile());
    EXPECT_FALSE(fs::exists(path));
    // False both when the file is already gone and, on the next line, for a record that was never
    // loaded.
    EXPECT_FALSE(back.DeleteFile());
    EXPECT_FALSE(CRichMessageBatch().DeleteFile());
}

TEST(LumicardTest, NonAsciiTextUsesTheUtf16Form) {
    TempDir dir;
    CLumicard page;
    page.sentByText = "Zoë €";
    ASSERT_TRUE(page.SaveToFile(dir / "u"));
    const std::string bytes = ReadFile(dir / "u");
    // ... style, reporting code (empty), ID, then sent-by in the wide form.
    const std::string wide = Bytes({0xFF, 0xFE, 0xFF, 0x05, 'Z', 0, 'o', 0, 0xEB, 0, ' ', 0, 0xAC, 0x20});
    EXPECT_NE(bytes.find(wide), std::string::npos);
    CLumicard back;
    ASSERT_TRUE(back.LoadFromFile(dir / "u"));
    EXPECT_EQ(back.sentByText, "Zoë €");

    // A page written elsewhere with a UTF-16 HTML string loads as UTF-8.
    const std::string foreign = Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x3A, 0x04, 0x3E, 0x04}) +
                                Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    CLumicard f;
    ASSERT_TRUE(f.LoadFromFile(dir.Write("f", foreign)));
    EXPECT_EQ(f.pageHtml, "ко");
    // The empty style in the file replaces the default one that a new page starts with.
    EXPECT_EQ(f.styleBlock, "");
}

TEST(LumicardTest, LengthPrefixBoundary) {
    TempDir dir;
    // 254 is the longest text with a one-byte length. At 255 the byte would equal the 0xFF marker,
    // so the marker is written, followed by the length in two bytes: FF, then FF 00.
    for (std::size_t n : {254u, 255u}) {
        CLumicard page;
        page.pageHtml.assign(n, 'x');
        ASSERT_TRUE(page.SaveToFile(dir / "b"));
        const std::string bytes = ReadFile(dir / "b");
        if (n == 254) {
            EXPECT_EQ(bytes.substr(0, 1), Bytes({254}));
        } else {
            EXPECT_EQ(bytes.substr(0, 3), Bytes({0xFF, 0xFF, 0x00}));
        }
        CLumicard back;
        ASSERT_TRUE(back.LoadFromFile(dir / "b"));
        EXPECT_EQ(back.pageHtml.size(), n);
    }
}

TEST(LumicardTest, TruncatedAndGarbageFilesLoadAsFalse) {
    TempDir dir;
    CLumicard page;
    page.images.resize(2);
    page.images[0].imagePath = "/a.png";
    ASSERT_TRUE(page.SaveToFile(dir / "whole"));
    const std::string whole = ReadFile(dir / "whole");
    // Cuts the file at each possible length, starting with an empty file. The header promises two
    // images, so even a file lacking only its last byte must fail.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        CLumicard p;
        EXPECT_FALSE(p.LoadFromFile(dir.Write("cut", whole.substr(0, cut)))) << cut;
    }
    // The first entry climbs from the one-byte to the two-byte to the four-byte length and arrives
    // at 0x7FFFFFFF. The second has 13 valid header bytes, then an image count escalated the same
    // way. The third promises three UTF-16 units and holds one. Loading must fail without trusting
    // the announced sizes.
    const std::string garbage[] = {
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),                                   // a huge length
        Bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),  // huge count
        Bytes({0xFF, 0xFE, 0xFF, 0x03, 0x00, 0xD8}),  // a cut UTF-16 string
    };
    for (const std::string& g : garbage) {
        CLumicard p;
        EXPECT_FALSE(p.LoadFromFile(dir.Write("g", g)));
    }
    CRichMessageBatch b;
    // Two valid IDs come first, so the failure happens at the length of the batch text.
    EXPECT_FALSE(b.LoadFromFile(
        dir.Write("g", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}))));
    CLumicard missing;
    EXPECT_FALSE(missing.LoadFromFile(dir / "none"));
    // A failed load must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST(LumicardTest, NextSequenceNoWrapsAfter65) {
    CLumicard page;
    page.sendSequenceNo = 64;
    // The number is advanced first and then returned. It runs from 1 to 65, so 0 is not produced
    // by the wrap.
    EXPECT_EQ(page.NextSequenceNo(), 65);
    EXPECT_EQ(page.NextSequenceNo(), 1);
    EXPECT_EQ(page.NextSequenceNo(), 2);
}

TEST(LumicardTest, PathBuilders) {
    // The page, template and template HTML builders trim the name; the untrimmed and preview
    // builders keep its spaces, so the same name can lead to different files.
    EXPECT_EQ(MakeLumicardPagePath("/d/RichMessages", "  My Page "), "/d/RichMessages/My Page.qvrx.rp5510");
    EXPECT_EQ(MakeLumicardPagePathUntrimmed("/d/R", " My "), "/d/R/ My .qvrx.rp5510");
    EXPECT_EQ(MakeLumicardTemplatePath("/d/R", "T"), "/d/R/T.qvrx.rmipm");
    EXPECT_EQ(MakeLumicardTemplateHtmlPath("/d/R", "T "), "/d/R/T.qvrx.rm5513");
    EXPECT_EQ(MakeLumicardSampleHtmlPath("/c/RT", "Sample"), "/c/RT/Sample.qvrx.rm5513");
    EXPECT_EQ(MakeLumicardPreviewPath("/d/R", " P"), "/d/R/ P.qvrx.rv5510");
    EXPECT_EQ(MakeLumicardBatchFileName("msg_12"), "msg_12.rm5418");
    // The extension has two parts, and both must go: removing only the last would leave "Old
    // Page.qvrx".
    EXPECT_EQ(GetLumicardNameFromFile("/d/R/Old Page.qvrx.rmipm"), "Old Page");
    EXPECT_EQ(GetLumicardNameFromFile("/d/R/X.qvrx.rm5513"), "X");
    // Spaces around the name are trimmed here, but its case is kept.
    EXPECT_EQ(GetLumicardNameFromPath("/d/R/ Mixed Case .qvrx.rp5510"), "Mixed Case");
    EXPECT_EQ(GetLumicardNameFromPath("plain.qvrx.rp5510"), "plain");
}

}  // namespace
}  // namespace missivant
