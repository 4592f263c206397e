// The home pane's link words (order and precedence), the filling of the pages
// (escaped values, loaded-state swaps), the program's own pages and their links,
// the Lumi-card preview document and the list's selection and question rules.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "res/HtmlPages.h"
#include "richpages/Lumicard.h"
#include "richpages/PageEditor.h"
#include "shell/LinkWords.h"
#include "shell/LumicardPreview.h"
#include "shell/RichContentPages.h"
#include "shell/RichMessagesModel.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Checks what lies behind the home pane as functions on text and files, without a window or web
// view. A link's text is matched against an ordered word table and dispatched to a target, here
// one that records the calls. Page templates are filled from a state that says what is selected
// and loaded, and previews are written to a temporary folder and read back. Command numbers and
// texts are spelled out in the tests, so a change in the program has to be repeated here on
// purpose. The last test reads the help project in the source folder.
class RecordingTarget final : public ILinkCommandTarget {
public:
    void RunCommand(int command) override { commands.push_back(command); }
    // Fills both lists, so commands holds an entry for plain commands and actions alike, while
    // actions holds the action rows alone.
    void RunAction(LinkAction action, int command) override {
        actions.push_back(action);
        commands.push_back(command);
    }
    std::vector<int> commands;
    std::vector<LinkAction> actions;
};

// A word is looked for anywhere in the link's text, so the order of the table decides.
// "send_std_xdb" also contains "send_std": with the shorter word first it would give 300 instead
// of 3302.
TEST(LinkWordsTest, TableOrderAndPrecedence) {
    struct Row {
        const char* text;
        const char* word;
        int command;
    } rows[] = {
        {"send_std_xdb", "send_std_xdb", 3302},           // not the standard message
        {"send_std_vantiro", "send_std_vantiro", 32785},  // not the standard message
        {"send_std", "send_std", 300},
        {"send_prs_xdb", "send_prs_xdb", 33005},
        {"send_prs_vantiro", "send_prs_vantiro", 33136},
        {"send_prs", "send_prs", 32857},
        {"import_contacts_xdb", "import_contacts_xdb", 3303},
        {"import_contacts", "import_contacts", 32954},
        {"x/view_group_contacts?send_std", "view_group_contacts", 33009},  // the earlier row wins
        {"purchase_credits", "purchase_credits", 32842},
        {"claim_credits", "claim_credits", 32843},
        {"open_helpfile", "open_helpfile", 57670},
        {"send_support_mail", "send_support_mail", 2001},
        {"compose_richmessage", "compose_richmessage", 34005},
        {"create_contact", "create_contact", 32791},
        {"create_group", "create_group", 32792},
        {"setup_xdboptions", "setup_xdboptions", 32891},
        {"setup_outlook_options", "setup_outlook_options", 27052},  // the Contact Folders page alone
        {"activate_outlook_contacts", "activate_outlook_contacts", 33054},
    };
    for (const auto& row : rows) {
        const LinkWord* word = FindLinkWord(row.text);
        ASSERT_NE(word, nullptr) << row.text;
        EXPECT_STREQ(word->word, row.word) << row.text;
        EXPECT_EQ(word->command, row.command) << row.text;
    }
    EXPECT_EQ(FindLinkWord("nothing_here"), nullptr);
    EXPECT_EQ(FindLinkWord(""), nullptr);
    // Size and both ends are fixed, so a new row needs a change here and a thought about its
    // place.
    EXPECT_EQ(LinkWordTable().size(), 24u);
    EXPECT_STREQ(LinkWordTable().front().word, "view_group_contacts");
    EXPECT_STREQ(LinkWordTable().back().word, "refresh_outlook_contacts");
    // Every word that contains an earlier word... comes before it.
    const auto& table = LinkWordTable();
    // For each pair the later word must not contain the earlier one. With "send_std" at i and
    // "send_std_xdb" at j the search would succeed, and the later row could not be reached. A
    // repeated word is caught the same way.
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            EXPECT_EQ(std::string(table[j].word).find(table[i].word), std::string::npos)
                << table[j].word << " is shadowed by " << table[i].word;
}

TEST(LinkWordsTest, DispatcherRunsCommandsAndActions) {
    RecordingTarget target;
    CLinkCommandDispatcher dispatcher(target);
    EXPECT_TRUE(dispatcher.Dispatch("send_std_xdb"));
    EXPECT_TRUE(dispatcher.Dispatch("contact_details"));
    EXPECT_TRUE(dispatcher.Dispatch("load_datasources"));
    EXPECT_TRUE(dispatcher.Dispatch("refresh_outlook_contacts"));
    EXPECT_FALSE(dispatcher.Dispatch("unknown"));
    // The first entry is the plain command. The other three come from actions, two of which carry
    // 0 because they have no command, and the unknown word adds nothing.
    EXPECT_EQ(target.commands, (std::vector<int>{3302, 0, 0, 27051}));
    EXPECT_EQ(target.actions,
              (std::vector<LinkAction>{LinkAction::OpenContactPage, LinkAction::LoadDataSources,
                                       LinkAction::RefreshOutlook}));
}

TEST(RichContentPagesTest, PlaceholdersAreFilledAndEscaped) {
    RichPageState state;
    state.mode = page_mode::kExternalSource;
    state.hasSource = true;
    // Holds both angle brackets and quotes, which would otherwise become markup in the page.
    state.sourceName = "Sales <b>\"team\"</b>";
    state.sourceDetail = "dsn&1";
    state.groupCount = 1234567;
    const std::string page =
        FillRichPage("<h1><%XDB_DATASOURCE_NAME%></h1><p><%XDB_GROUP_COUNT%></p>", state);
    // The placeholder expands to the whole phrase "Connection name (detail)". Just the inserted
    // values are escaped; the template's own tags stay as they are.
    EXPECT_EQ(page,
              "<h1>Connection Sales &lt;b&gt;&quot;team&quot;&lt;/b&gt; (dsn&amp;1)</h1><p>1,234,567</p>");

    RichPageState group;
    group.mode = page_mode::kExternalGroup;
    group.hasSource = group.hasGroup = true;
    group.groupName = "<script>x</script>";
    // The range includes both ends: 3000 - 1001 + 1 gives the 2,000 expected for the item count.
    group.rangeStart = 1001;
    group.rangeEnd = 3000;
    EXPECT_EQ(FillRichPage("<%XDB_GROUP_NAME%>|<%ITEM_COUNT%>|<%RANGE_START%>|<%RANGE_END%>", group),
              "&lt;script&gt;x&lt;/script&gt;|2,000|1,001|3,000");

    // Without a valid source the placeholders stay; the rest of the page is never un-escaped.
    RichPageState none;
    none.mode = page_mode::kExternalSource;
    EXPECT_EQ(FillRichPage("&lt;<%XDB_GROUP_COUNT%>&gt;", none), "&lt;<%XDB_GROUP_COUNT%>&gt;");
}

TEST(RichContentPagesTest, LoadedStateSwaps) {
    // A root page goes by its own flag, and the other flag changes nothing. The visible words and
    // the link change together, since "Refresh" over a link that loads would mislead. Outside the
    // two root modes the text stays as it is.
    struct Row {
        int mode;
        bool outlook, sources;
        const char* in;
        const char* out;
    } rows[] = {
        {page_mode::kOutlookRoot, true, false, "Load your <a href=\"app:activate_outlook_contacts\">",
         "Refresh your <a href=\"app:refresh_outlook_contacts\">"},
        {page_mode::kOutlookRoot, false, true, "Load your app:activate_outlook_contacts",
         "Load your app:activate_outlook_contacts"},
        {page_mode::kExternalRoot, false, true, "Load existing app:load_datasources",
         "Refresh existing app:refresh_datasources"},
        {page_mode::kExternalRoot, true, false, "Load existing app:load_datasources",
         "Load existing app:load_datasources"},
        {page_mode::kNone, true, true, "Load existing Load your", "Load existing Load your"},
    };
    for (const auto& row : rows) {
        RichPageState state;
        state.mode = row.mode;
        state.outlookLoaded = row.outlook;
        state.sourcesLoaded = row.sources;
        EXPECT_EQ(FillRichPage(row.in, state), row.out) << row.mode;
    }
}

TEST(RichContentPagesTest, TheProgramsPagesCarryTheirLinks) {
    const std::map<std::string, std::vector<std::string>> links = {
        {"HOME.HTM",
         {"send_std", "compose_richmessage", "create_contact", "create_group", "import_contacts",
          "add_datasource", "purchase_credits", "claim_credits", "contact_details", "send_support_mail"}},
        {"XDBROOT.HTM", {"add_datasource", "load_datasources", "setup_xdboptions"}},
        {"XDBGROUPNAME.HTM", {"view_group_contacts", "send_std_xdb", "send_prs_xdb", "import_contacts_xdb"}},
        {"OUTLOOKROOT.HTM", {"activate_outlook_contacts", "setup_outlook_options"}},
        {"LOGGEDOUT.HTM", {}},
        {"BLANK.HTM", {}},
        {"XDBDSNAME.HTM", {}},
    };
    // Pages with an empty word list are still checked for being there and for having no script.
    for (const auto& [name, words] : links) {
        const std::string_view page = res::FindHtmlPage(name);
        ASSERT_FALSE(page.empty()) << name;
        // The closing quote is part of the search, so "send_std_xdb" cannot pass for "send_std".
        for (const auto& word : words)
            EXPECT_NE(page.find("href=\"app:" + word + "\""), std::string_view::npos) << name << " " << word;
        EXPECT_EQ(page.find("<script"), std::string_view::npos) << name;  // the pages need no script
    }
    // The lookup ignores the case of the name.
    EXPECT_FALSE(res::FindHtmlPage("home.htm").empty());
    // The home page sends the user where help really is: the ribbon's Support tab.
    EXPECT_NE(res::FindHtmlPage("home.htm").find("Help group of the Support tab"), std::string_view::npos);
    EXPECT_TRUE(res::FindHtmlPage("NONE.HTM").empty());
    // The loaded-state swaps replace these exact phrases. If a page were reworded, the swap would
    // find nothing and the page would go on offering to load.
    EXPECT_NE(res::FindHtmlPage("XDBROOT.HTM").find("Load existing"), std::string_view::npos);
    EXPECT_NE(res::FindHtmlPage("OUTLOOKROOT.HTM").find("Load your"), std::string_view::npos);
}

TEST(RichContentPagesTest, LibraryPageWinsAndResourceUrlNames) {
    // A false answer passes the name on to the built-in pages, so a library can replace a single
    // page and leave the others.
    const LibraryPageSource library = [](std::string_view name, std::string& html) {
        if (name != "HOME.HTM") return false;
        html = "<p>library home</p>";
        return true;
    };
    EXPECT_EQ(LoadRichPageSource("HOME.HTM", library), "<p>library home</p>");
    EXPECT_EQ(LoadRichPageSource("BLANK.HTM", library), std::string(res::FindHtmlPage("BLANK.HTM")));
    // An empty function means that there is no library. A name that nobody knows gives an empty
    // text, not an error.
    EXPECT_EQ(LoadRichPageSource("NONE.HTM", {}), "");
    // The name is what follows the last slash of the path, with the query cut off, so the dot in
    // "1.2" does not disturb it.
    EXPECT_EQ(PageNameOfResourceUrl("res:///usr/bin/missivant/HOME.HTM?pane=1.2"), "HOME.HTM");
    EXPECT_EQ(PageNameOfResourceUrl("res:///usr/bin/missivant/BLANK.HTM"), "BLANK.HTM");
}

TEST(LumicardPreviewTest, DocumentIsUtf8WithTheCreditImage) {
    const std::string footer = LumicardFooterHtml("Anna <&> Co");
    EXPECT_NE(footer.find("This message was sent by Anna &lt;&amp;&gt; Co"), std::string::npos);
    // The footer carries a marker where the picture belongs; composing the preview replaces it
    // with the image from the common data folder.
    EXPECT_NE(footer.find("_powered_by_v01.01_"), std::string::npos);
    EXPECT_NE(footer.find("Opt-Out from future messages"), std::string::npos);
    const std::string doc =
        ComposeLumicardPreview("<style>.x{}</style>", "<p>Grüße</p>", footer, "/opt/common data", "Quorvex");
    // rfind with position 0 tests the beginning of the document without searching the rest.
    EXPECT_EQ(doc.rfind("<HEAD>\n<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>\n", 0),
              0u);
    EXPECT_EQ(doc.find("charset=unicode"), std::string::npos);
    EXPECT_NE(doc.find("width=480, maximum-scale=1.5, user-scalable=yes"), std::string::npos);
    EXPECT_NE(
        doc.find("<style>.x{}</style></HEAD><BODY><div class=\"wrapper\"><p>Grüße</p><div class=\"push\">"
                 "</div></div><div class=\"footer\">"),
        std::string::npos);
    // The space in the folder's name must become %20, or the address of the picture would not be a
    // valid URL.
    EXPECT_NE(
        doc.find("<IMG src=\"file:///opt/common%20data/powered-by-v01.01.png\" alt=\"Powered by Quorvex\">"),
        std::string::npos);
    EXPECT_EQ(doc.find("_powered_by_v01.01_"), std::string::npos);
    EXPECT_NE(doc.find("Verdana"), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - 7), "</BODY>");
}

TEST(LumicardPreviewTest, WritesBesideThePageAndRefusesBadNames) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    CLumicard card;
    card.pageHtml = "<p>Offer</p>";
    card.sentByText = "Shop";
    ASSERT_TRUE(card.SaveToFile(MakeLumicardPagePath(folder, "Summer sale")));
    const std::string path = WriteLumicardPreview(folder, "/common", "Summer sale", "Quorvex", "anna");
    // The preview's name is the card's name with an ending of its own, so it stands beside the
    // page without overwriting it.
    EXPECT_EQ(path, folder + "/Summer sale.qvrx.rv5510");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<p>Offer</p>"), std::string::npos);
    // The card's own text wins over the last argument, "anna". The PDF test below leaves that text
    // empty and gets "sent by anna".
    EXPECT_NE(text.str().find("sent by Shop"), std::string::npos);
    // A missing page, a name that leaves the folder, an empty name and an empty folder are all
    // answered with an empty path.
    EXPECT_EQ(WriteLumicardPreview(folder, "/common", "Missing", "Quorvex", "anna"), "");
    EXPECT_EQ(WriteLumicardPreview(folder, "/common", "../Summer sale", "Quorvex", "anna"), "");
    EXPECT_EQ(WriteLumicardPreview(folder, "/common", "", "Quorvex", "anna"), "");
    EXPECT_EQ(WriteLumicardPreview("", "/common", "Summer sale", "Quorvex", "anna"), "");
    // The letter ü is two bytes in UTF-8, C3 and BC, and each is encoded by itself. The slashes
    // stay.
    EXPECT_EQ(FileUrlOf("/a b/ü.x"), "file:///a%20b/%C3%BC.x");
}

// A full-screen PDF page is previewed as its pages drawn into pictures: the web engine
// shows no PDF inside a frame, so the list's pane would stay empty.
TEST(LumicardPreviewTest, APdfPageShowsItsPagesDrawn) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    // The braces are there for the address: they have to come out as %7B and %7D in the picture
    // links below.
    const std::string pdf = folder + "/{7C1E}.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 420, 595);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < 2; ++i) {
        cairo_rectangle(cr, 40, 40, 340, 200);
        cairo_fill(cr);
        // Ends the current page, so the loop yields a PDF of two pages.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // The PDF is complete only when its surface is finished, which happens as the last reference
    // goes. This must come before the preview reads the file.
    cairo_surface_destroy(surface);
    CLumicard card;
    card.pageHtml = BuildPdfPageHtml(pdf);
    ASSERT_TRUE(card.SaveToFile(MakeLumicardPagePath(folder, "Menu")));
    const std::string path = WriteLumicardPreview(folder, "/common", "Menu", "Quorvex", "anna");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The pictures go into a subfolder and are named after the PDF without its extension, with
    // page numbers counted from 1: {7C1E}.pdf gives {7C1E}.page1.png and {7C1E}.page2.png.
    const std::string pages = FileUrlOf(folder) + "/pdf-pages/%7B7C1E%7D.page";
    EXPECT_NE(text.str().find(pages + "1.png"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(pages + "2.png"), std::string::npos);
    EXPECT_EQ(text.str().find("<iframe"), std::string::npos);
    EXPECT_NE(text.str().find("sent by anna"), std::string::npos);
}

// Knows one card and compares its name exactly; 0 means that there is no such card. The rest of
// the interface keeps its default behaviour.
class FakeStore final : public ILumicardStoreSeam {
public:
    std::uint32_t GetIDByName(const std::string& name) override { return name == "Card" ? 42 : 0; }
};

TEST(RichMessagesModelTest, SelectionIdAndQuestions) {
    FakeStore store;
    // The store knows "Card" without blanks, so getting 42 shows that the name was trimmed before
    // the lookup.
    EXPECT_EQ(SelectedLumicardId(store, "  Card "), 42u);
    EXPECT_EQ(SelectedLumicardId(store, ""), 0u);  // nothing selected: never an older id
    EXPECT_EQ(SelectedLumicardId(store, "  "), 0u);
    EXPECT_EQ(SelectedLumicardId(store, "Other"), 0u);
    // With nothing selected there is nothing to ask. One card has a wording of its own, and larger
    // numbers are put into the text.
    EXPECT_EQ(LumicardDeleteQuestion(0), "");
    EXPECT_EQ(LumicardDeleteQuestion(1), "The selected Lumi-card is about to be deleted. Continue?");
    EXPECT_EQ(LumicardDeleteQuestion(3), "You have selected 3 Lumi-cards for deletion. Continue?");
    ILumicardStoreSeam& null = ILumicardStoreSeam::Null();
    EXPECT_TRUE(null.IsLoaded());
    EXPECT_TRUE(null.Entries().empty());
    EXPECT_FALSE(null.CanChange());
    EXPECT_NE(std::string(kLumicardRenameFailedText).find("\\ / : * ? \" < > |."), std::string::npos);
}

// A file that cannot be opened gives an empty string, not an error. For the project file, the two
// assertions before the loop would then stop the test.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpBookTest, TheProjectNamesEveryPage) {
    const std::filesystem::path folder = test::SourceDir() / "res" / "help";
    const std::string project = ReadText(folder / "missivant.hhp");
    const std::string contents = ReadText(folder / "missivant.hhc");
    const std::string index = ReadText(folder / "missivant.hhk");
    ASSERT_NE(project.find("Contents file=missivant.hhc"), std::string::npos);
    ASSERT_NE(project.find("Index file=missivant.hhk"), std::string::npos);
    int pages = 0;
    // Goes from the folder to the project, so a page that was added on disk but not entered in the
    // project and the contents is noticed.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".htm") continue;
        ++pages;
        const std::string name = entry.path().filename().string();
        // The line break ties the match to the start of a line, so a mention inside another entry
        // does not count.
        EXPECT_NE(project.find("\n" + name), std::string::npos) << name;
        EXPECT_NE(contents.find("value=\"" + name + "\""), std::string::npos) << name;
        EXPECT_NE(ReadText(entry.path()).find("<title>"), std::string::npos) << name;
    }
    // Keeps the loop from passing on a folder without pages. The number has to change when a page
    // is added or removed.
    EXPECT_EQ(pages, 6);
    EXPECT_NE(index.find("value=\"delivery-reports.htm\""), std::string::npos);
}

}  // namespace
}  // namespace missivant
