// The service context: the host table and site numbers, the character limits,
// the source id, the folders, the reset rules and the thread safety of its cache.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

// Settings, resources and folders as a test sets them.
class FakeSource : public IServiceContextSource {
public:
    // Off by default, so the strings below that count only through a library are ignored until a
    // test turns this on.
    bool libraryLoaded = false;
    std::map<int, std::string> strings;  // over the program's own string table
    // The transparent comparison lets find() take a string_view key without building a string
    // first.
    std::map<std::string, std::string, std::less<>> settings;
    std::string dataFolder = "/profiles/alice";
    std::string commonFolder = "/var/common";
    std::string appDataFolder = "/home/alice/.local/share";
    std::string serviceUrl;
    // Decides whether the resource module or the program becomes the base of resource addresses.
    std::set<std::string, std::less<>> htmlResources;
    int scale = 125;

    bool IsResourceLibraryLoaded() const override { return libraryLoaded; }
    std::string LoadString(int id) const override {
        // An entry wins even when its text is empty, so a test can blank out one of the program's
        // strings, as the brand code test for IsReady does.
        const auto it = strings.find(id);
        return it != strings.end() ? it->second : std::string(res::BuiltinString(id));
    }
    std::string GetSetting(std::string_view key) const override {
        // An absent setting and an empty one look the same to the context: both come back as an
        // empty string.
        const auto it = settings.find(key);
        return it != settings.end() ? it->second : std::string();
    }
    std::string GetDataFolder() const override { return dataFolder; }
    std::string GetCommonAppDataFolder() const override { return commonFolder; }
    std::string GetAppDataFolder() const override { return appDataFolder; }
    std::string GetServiceUrlOverride() const override { return serviceUrl; }
    bool HasHtmlResource(std::string_view name) const override { return htmlResources.count(name) > 0; }
    // This path and the program's path differ, so an address built from either one shows which
    // base was chosen.
    std::string GetResourceModulePath() const override { return "/opt/missivant/resquorvex.dat"; }
    std::string GetProgramPath() const override { return "/opt/missivant/missivant"; }
    int GetScreenScalePercent() const override { return scale; }
};

// Takes the expected name from the string table, so Host(2) is string 25102 and the tests hold no
// host names of their own.
std::string Host(int site) {
    return std::string(res::BuiltinString(25100 + site));
}

TEST(ServiceHostTable, EveryHostHasItsOwnPlaceholderName) {
    std::set<std::string> names;
    // String ids and site numbers must stay in step, because the site number is the string id less
    // 25100. insert() returns false for a name already seen, which catches two sites sharing one
    // host.
    for (const auto& entry : kServiceHosts) {
        EXPECT_EQ(entry.stringId, 25100 + entry.siteNumber);
        const std::string name(res::BuiltinString(entry.stringId));
        EXPECT_FALSE(name.empty()) << entry.siteNumber;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(names.size(), 9u);
}

TEST(ServiceContext, RegionalHostByDiallingCode) {
    // The second number is the site: five dialling codes have a regional host, and zero, negative
    // and unknown codes all fall back to site 3.
    FakeSource source;
    CServiceContext context(&source);
    const std::pair<int, int> table[] = {
        {27, 1}, {44, 2}, {1, 4},  {49, 5},  {34, 6},             // regional hosts
        {7, 3},  {0, 3},  {-1, 3}, {353, 3}, {2, 3},  {9999, 3},  // everything else: international
    };
    for (const auto& [code, site] : table) EXPECT_EQ(context.GetRegionalHost(code), Host(site)) << code;
}

TEST(ServiceContext, ApiHostAndSiteNumberFromTheSettings) {
    struct Case {
        std::string selectedServer;
        std::string countryCode;
        std::string host;
        int site;
    };
    // The host comes from the selected server unless that is empty or exactly "Automatic", and
    // then from the number at the start of the country code. So "44x" counts as 44 and " 27" as
    // 27, while "-27" and a number too long to hold lead to site 3. A selected name outside the
    // table is used as it stands and has site number 0.
    const Case cases[] = {
        {"", "27", Host(1), 1},
        {"Automatic", "44", Host(2), 2},
        {"", "1", Host(4), 4},
        {"Automatic", "49", Host(5), 5},
        {"", "34", Host(6), 6},
        {"", "7", Host(3), 3},
        {"", "", Host(3), 3},
        {"", "abc", Host(3), 3},
        {"", "44x", Host(2), 2},  // the number at the start of the code
        {"", " 27", Host(1), 1},
        {"", "-27", Host(3), 3},
        {"", "99999999999999999999", Host(3), 3},
        {Host(7), "44", Host(7), 7},  // community and development hosts: selected only
        {Host(8), "", Host(8), 8},
        {Host(9), "27", Host(9), 9},
        {Host(1), "44", Host(1), 1},          // a selected regional host wins over the code
        {"automatic", "44", "automatic", 0},  // "Automatic" compares exactly
        {"other.example.net", "44", "other.example.net", 0},
        {"UK.API.EXAMPLE.COM", "", "UK.API.EXAMPLE.COM", 0},  // site numbers compare case-sensitively
    };
    for (const auto& c : cases) {
        // Each case needs a new context, since the host and site number of the previous case would
        // still be cached.
        FakeSource source;
        source.settings = {{"SelectedServer", c.selectedServer}, {"CountryCode", c.countryCode}};
        CServiceContext context(&source);
        EXPECT_EQ(context.GetApiHost(), c.host) << c.selectedServer << " / " << c.countryCode;
        EXPECT_EQ(context.GetSiteNumber(), c.site) << c.selectedServer << " / " << c.countryCode;
    }
}

TEST(ServiceContext, ResourceLibraryHostWinsOverTheSettings) {
    FakeSource source;
    // Both the flag and the string are required. The selected server and the dialling code would
    // lead to sites 7 and 2, so a result of 5 can come only from the library.
    source.libraryLoaded = true;
    source.strings[res::IDS_API_HOST] = Host(5);
    source.settings = {{"SelectedServer", Host(7)}, {"CountryCode", "44"}};
    CServiceContext context(&source);
    EXPECT_EQ(context.GetApiHost(), Host(5));
    EXPECT_EQ(context.GetSiteNumber(), 5);

    // A library without that string leaves the choice to the settings.
    FakeSource without;
    without.libraryLoaded = true;
    // The library is loaded but this source sets no host string in it, so the selected server
    // decides.
    without.settings = {{"SelectedServer", Host(7)}};
    CServiceContext other(&without);
    EXPECT_EQ(other.GetApiHost(), Host(7));
    // And the program's own string 25029 is not used without a library.
    FakeSource notLoaded;
    // Here the string is present but no library is loaded. With no settings either, the result is
    // the international host, site 3.
    notLoaded.strings[res::IDS_API_HOST] = Host(5);
    CServiceContext third(&notLoaded);
    EXPECT_EQ(third.GetApiHost(), Host(3));
}

TEST(ServiceContext, HostNamesAreConfigurationOfTheStringTable) {
    FakeSource source;
    // Only the name behind string 25102 changes. The site number is still 2, because the context
    // compares the host with the names in the string table and not with fixed text.
    source.strings[25102] = "sms-gb.service.test";
    source.settings = {{"CountryCode", "44"}};
    CServiceContext context(&source);
    EXPECT_EQ(context.GetApiHost(), "sms-gb.service.test");
    EXPECT_EQ(context.GetSiteNumber(), 2);
}

TEST(ServiceContext, SinglePartLimitFromString25023) {
    // A number from 1 to 160 at the start of the string is taken, so "70 chars" gives 70. Zero,
    // negative numbers, values above 160 and text without a number give 160.
    const std::pair<const char*, int> table[] = {
        {"160", 160}, {"120", 120}, {"1", 1},     {"200", 160}, {"0", 160},
        {"-5", 160},  {"", 160},    {"abc", 160}, {"161", 160}, {"70 chars", 70},
    };
    for (const auto& [text, limit] : table) {
        FakeSource source;
        source.strings[res::IDS_MAX_SINGLE_PART_CHARS] = text;
        CServiceContext context(&source);
        EXPECT_EQ(context.GetMaxSinglePartChars(), limit) << text;
        // No concatenation setting is present here, so the message limit has to equal the
        // single-part limit.
        EXPECT_EQ(context.GetMaxMessageChars(), limit) << text;
    }
}

TEST(ServiceContext, MessageLimitWithConcatenation) {
    struct Case {
        const char* enabled;
        const char* parts;
        const char* singlePart;
        int limit;
    };
    // With concatenation on, the limit is 153 characters for each part, whatever the single-part
    // limit is: 6 parts give 918, and 2 parts give 306 even when a single part may hold 120. When
    // the product is too long, as 7 times 153 = 1071 is, or the number of parts is not positive,
    // the single-part limit applies.
    const Case cases[] = {
        {"1", "6", "160", 918},           {"1", "7", "160", 160},  // 1071 is too long: the single-part limit
        {"1", "1", "160", 153},           {"1", "2", "120", 306}, {"1", "0", "160", 160},
        {"1", "-3", "140", 140},          {"0", "6", "160", 160}, {"", "6", "100", 100},
        {"1", "99999999999", "160", 160},  // no overflow
        {"2", "3", "160", 459},            // any non-zero flag enables it
    };
    for (const auto& c : cases) {
        FakeSource source;
        source.strings[res::IDS_MAX_SINGLE_PART_CHARS] = c.singlePart;
        source.settings = {{"concatenation_enabled", c.enabled}, {"concatenation_maxparts", c.parts}};
        CServiceContext context(&source);
        EXPECT_EQ(context.GetMaxMessageChars(), c.limit) << c.enabled << " " << c.parts;
    }
}

TEST(ServiceContext, MessageLimitFollowsTheSettingsOnEveryCall) {
    FakeSource source;
    source.settings = {{"concatenation_enabled", "1"}, {"concatenation_maxparts", "3"}};
    CServiceContext context(&source);
    EXPECT_EQ(context.GetMaxMessageChars(), 459);
    // No Reset comes between the two reads. The limit moves from 3 times 153 = 459 to 4 times 153
    // = 612 at once, so it must not be cached the way the host is.
    source.settings["concatenation_maxparts"] = "4";
    EXPECT_EQ(context.GetMaxMessageChars(), 612);
}

TEST(ServiceContext, SourceIdCarriesTheBrandCode) {
    // Without a library the built-in brand code is used, and it appears as the second part of the
    // source id.
    FakeSource source;
    CServiceContext context(&source);
    EXPECT_EQ(context.GetBrandCode(), "QVRX");
    EXPECT_EQ(context.GetSourceIdParameter(), "source_id=QVRLN.QVRX.07.05.03");

    FakeSource branded;
    branded.libraryLoaded = true;
    // The new brand replaces just that one part; the rest of the parameter stays the same.
    branded.strings[res::IDS_BRAND_CODE] = "ABCD";
    CServiceContext other(&branded);
    EXPECT_EQ(other.GetBrandCode(), "ABCD");
    EXPECT_EQ(other.GetSourceIdParameter(), "source_id=QVRLN.ABCD.07.05.03");

    // The program's own brand string counts only through a library.
    FakeSource unbranded;
    unbranded.strings[res::IDS_BRAND_CODE] = "ZZZZ";
    EXPECT_EQ(CServiceContext(&unbranded).GetBrandCode(), "QVRX");
}

TEST(ServiceContext, MainWindowClassNameFromTheStringTable) {
    // The name is read through the string table, and this source overrides nothing, so the
    // program's own string is expected.
    FakeSource source;
    CServiceContext context(&source);
    EXPECT_EQ(context.GetMainWindowClassName(), "QuorvexWndClass");
}

TEST(ServiceContext, Folders) {
    FakeSource source;
    CServiceContext context(&source);
    EXPECT_EQ(context.GetRichMessagesFolder(), "/profiles/alice/RichMessages");
    EXPECT_EQ(context.GetCommonDataFolder(), "/var/common/Quorvex Missivant Common/RT");

    FakeSource noProfile;
    // With no open profile the result must be empty. Joining the subfolder to an empty base would
    // give a path at the root of the file system.
    noProfile.dataFolder.clear();
    CServiceContext idle(&noProfile);
    EXPECT_EQ(idle.GetRichMessagesFolder(), "") << "no folder at the root of the file system";
    // The same context is asked again without Reset, as happens when a profile is opened after the
    // first request for the folder.
    noProfile.dataFolder = "/profiles/bob";
    EXPECT_EQ(idle.GetRichMessagesFolder(), "/profiles/bob/RichMessages") << "an empty value is not kept";
}

// Message boxes as a test sees them: the texts, and the thread that showed them.
class RecordingBoxes : public IMessageBoxes {
public:
    void Show(const std::string& text, BoxIcon icon, const std::string&) override {
        // The context may ask for a box from a worker thread, so the lists are changed under the
        // lock. The thread is recorded because one test has to prove where the box was shown.
        std::lock_guard lock(mutex);
        shown.push_back(text);
        icons.push_back(icon);
        threads.push_back(std::this_thread::get_id());
    }
    // The questions are not recorded, so the size of shown counts only the warnings.
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }

    std::mutex mutex;
    std::vector<std::string> shown;
    std::vector<BoxIcon> icons;
    std::vector<std::thread::id> threads;
};

// Installs the message boxes for one scope. Declared after the boxes object, it is destroyed
// before it, so the installed pointer is withdrawn while the object still exists.
class ScopedBoxes {
public:
    explicit ScopedBoxes(IMessageBoxes* boxes) { SetMessageBoxes(boxes); }
    ~ScopedBoxes() { SetMessageBoxes(nullptr); }
};

TEST(ServiceContext, CommonDataFolderFallsBackToTheUserFolderWithWarnings) {
    const std::string first =
        "Warning. Unable to determine the Common Application Data path. Will attempt to use the user "
        "specific path.";
    const std::string second =
        "Unable to determine user specific path. You should restart Missivant and/or your computer. Contact "
        "support if errors persist.";
    {
        RecordingBoxes boxes;
        ScopedBoxes scope(&boxes);
        FakeSource source;
        // An empty common folder is how the source reports that the path could not be determined.
        // The user's own folder then replaces it, with one warning.
        source.commonFolder.clear();
        CServiceContext context(&source);
        EXPECT_EQ(context.GetCommonDataFolder(), "/home/alice/.local/share/Quorvex Missivant Common/RT");
        EXPECT_EQ(boxes.shown, std::vector<std::string>{first});
        EXPECT_EQ(boxes.icons, std::vector<BoxIcon>{BoxIcon::Warning});
        // The second call is made only for its side effect: a folder worked out anew would bring
        // up the warning again.
        context.GetCommonDataFolder();
        EXPECT_EQ(boxes.shown.size(), 1u) << "the folder is kept: no second warning";
    }
    {
        RecordingBoxes boxes;
        ScopedBoxes scope(&boxes);
        FakeSource source;
        source.commonFolder.clear();
        // With the user's folder missing as well, the second warning follows the first in that
        // order, and the fixed subfolders are joined to an empty base.
        source.appDataFolder.clear();
        CServiceContext context(&source);
        EXPECT_EQ(context.GetCommonDataFolder(), "/Quorvex Missivant Common/RT");
        EXPECT_EQ(boxes.shown, (std::vector<std::string>{first, second}));
    }
}

TEST(ServiceContext, AWorkerShowsItsWarningsThroughTheUserInterfaceThread) {
    RecordingBoxes boxes;
    ScopedBoxes scope(&boxes);
    QueueDispatcher dispatcher;
    // Makes the test thread play the user interface thread, so a box requested by the worker has
    // to be handed over to it.
    dispatcher.AdoptCurrentThread();
    ScopedUiDispatcher installed(&dispatcher);
    FakeSource source;
    // Forces the fallback to the user folder, which is what produces the warning to be handed
    // over.
    source.commonFolder.clear();
    CServiceContext context(&source);
    std::atomic<bool> done{false};
    std::string folder;
    std::thread worker([&] {
        // The folder is written before the flag is set, and the flag is atomic, so the text is
        // complete once the main thread sees done.
        folder = context.GetCommonDataFolder();
        done = true;
    });
    // The warning can be shown only while this thread works through the queue, so this loop has to
    // come before the join.
    EXPECT_TRUE(dispatcher.RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(folder, "/home/alice/.local/share/Quorvex Missivant Common/RT");
    ASSERT_EQ(boxes.threads.size(), 1u);
    // The worker asked for the folder, yet the box must carry the id of the test thread.
    EXPECT_EQ(boxes.threads[0], std::this_thread::get_id());
}

TEST(ServiceContext, ResourceUrlBaseIsFixedByTheFirstCall) {
    FakeSource source;
    // The first name asked for is present as a resource, so the resource module becomes the base.
    // It also serves other.htm, which is not in the set.
    source.htmlResources = {"home.htm"};
    CServiceContext context(&source);
    EXPECT_EQ(context.GetResourceUrl("home.htm"), "res:///opt/missivant/resquorvex.dat/home.htm");
    EXPECT_EQ(context.GetResourceUrl("other.htm"), "res:///opt/missivant/resquorvex.dat/other.htm");
    // An empty name gives the base alone, with no slash at the end.
    EXPECT_EQ(context.GetResourceUrl(""), "res:///opt/missivant/resquorvex.dat");

    FakeSource plain;
    CServiceContext own(&plain);
    // The first name is missing here, so the program's own path becomes the base.
    EXPECT_EQ(own.GetResourceUrl("missing.htm"), "res:///opt/missivant/missivant/missing.htm");
    // The resource appears after the base was chosen. Neither this change nor the Reset below may
    // move the address to the resource module.
    plain.htmlResources = {"home.htm"};
    EXPECT_EQ(own.GetResourceUrl("home.htm"), "res:///opt/missivant/missivant/home.htm");
    own.Reset();
    EXPECT_EQ(own.GetResourceUrl("home.htm"), "res:///opt/missivant/missivant/home.htm")
        << "Reset keeps the base";
}

TEST(ServiceContext, ValuesAreCachedUntilReset) {
    FakeSource source;
    source.settings = {{"CountryCode", "44"}};
    CServiceContext context(&source);
    // These reads fill the cache. The changes to the source further down can show caching only for
    // values that were read beforehand.
    EXPECT_EQ(context.GetApiHost(), Host(2));
    EXPECT_EQ(context.GetSiteNumber(), 2);
    EXPECT_EQ(context.GetRichMessagesFolder(), "/profiles/alice/RichMessages");
    EXPECT_EQ(context.GetMainWindowClassName(), "QuorvexWndClass");
    // These three values do not come from the source, so Reset has to return them to false and 0
    // and not reload them.
    context.SetSignedOn(true);
    context.SetMaxRichGroupSize(250);
    context.SetMaxRichMessageSizeKB(300);

    // The source now gives a different answer for each value, while the context should keep giving
    // the old one until it is reset.
    source.settings = {{"CountryCode", "27"}};
    source.dataFolder = "/profiles/bob";
    source.strings[res::IDS_MAIN_WINDOW_CLASS] = "OtherClass";
    EXPECT_EQ(context.GetApiHost(), Host(2)) << "cached";
    EXPECT_EQ(context.GetSiteNumber(), 2);
    EXPECT_EQ(context.GetMainWindowClassName(), "QuorvexWndClass");

    // Host, site number and data folder are read again after this, and the sign-on state is
    // cleared. The window class name and the screen scale are meant to outlive it.
    context.Reset();
    EXPECT_EQ(context.GetApiHost(), Host(1));
    EXPECT_EQ(context.GetSiteNumber(), 1);
    EXPECT_EQ(context.GetRichMessagesFolder(), "/profiles/bob/RichMessages");
    EXPECT_FALSE(context.IsSignedOn());
    EXPECT_EQ(context.GetMaxRichGroupSize(), 0);
    EXPECT_EQ(context.GetMaxRichMessageSizeKB(), 0);
    EXPECT_EQ(context.GetMainWindowClassName(), "QuorvexWndClass") << "Reset keeps the window class name";
    // The first read of the scale takes 125 from the source, before any display has set it.
    EXPECT_EQ(context.GetScreenScale(), 125);

    // The display the main window is placed on sets it; Reset keeps it, nonsense is ignored.
    for (const auto& [given, kept] : {std::pair{150, 150}, std::pair{0, 150}, std::pair{-100, 150}}) {
        context.SetScreenScale(given);
        EXPECT_EQ(context.GetScreenScale(), kept) << given;
    }
    // A reload from the source would give 125 again, so 150 shows that the value set for the
    // display is kept.
    context.Reset();
    EXPECT_EQ(context.GetScreenScale(), 150);
}

TEST(ServiceContext, SharedValuesAreStoredAsGiven) {
    FakeSource source;
    CServiceContext context(&source);
    EXPECT_FALSE(context.IsSignedOn());
    EXPECT_EQ(context.GetMaxRichGroupSize(), 0);
    context.SetSignedOn(true);
    // The setters neither round nor clamp, so the exact numbers must come back.
    context.SetMaxRichGroupSize(14999);
    context.SetMaxRichMessageSizeKB(4999);
    EXPECT_TRUE(context.IsSignedOn());
    EXPECT_EQ(context.GetMaxRichGroupSize(), 14999);
    EXPECT_EQ(context.GetMaxRichMessageSizeKB(), 4999);
}

TEST(ServiceContext, IsReadyWhenEveryValueIsPresent) {
    FakeSource source;
    source.settings = {{"CountryCode", "27"}};
    // The result is a number, 1 for ready and 0 for not. A dialling code is enough here, as the
    // other values have defaults in this source.
    EXPECT_EQ(CServiceContext(&source).IsReady(), 1);

    FakeSource unknownHost;
    // The host name itself is not empty, but it is missing from the host table, so the site number
    // 0 alone keeps the context from being ready.
    unknownHost.settings = {{"SelectedServer", "other.example.net"}};
    EXPECT_EQ(CServiceContext(&unknownHost).IsReady(), 0) << "site number 0";

    FakeSource noProfile;
    // The site resolves to 3 without settings, which leaves the empty data folder as the reason
    // for 0.
    noProfile.dataFolder.clear();
    EXPECT_EQ(CServiceContext(&noProfile).IsReady(), 0);

    FakeSource noBrand;
    noBrand.libraryLoaded = true;
    // Once a library is loaded its brand code counts even when it is empty; the built-in code does
    // not step in.
    noBrand.strings[res::IDS_BRAND_CODE] = "";
    EXPECT_EQ(CServiceContext(&noBrand).IsReady(), 0);
}

TEST(ServiceContext, ServiceUrlOverrideChangesTheHostNotTheSite) {
    FakeSource source;
    source.settings = {{"CountryCode", "44"}};
    // The override carries a scheme, a host and a port, but GetApiHost gives the host part alone.
    source.serviceUrl = "http://127.0.0.1:18080";
    CServiceContext context(&source);
    EXPECT_EQ(context.GetApiHost(), "127.0.0.1");
    // The site number still follows the dialling code 44, so anything that depends on the site
    // behaves as it would with the real host.
    EXPECT_EQ(context.GetSiteNumber(), 2);
    EXPECT_EQ(context.IsReady(), 1);
    ServiceUrl url;
    ASSERT_TRUE(context.GetServiceUrlOverride(url));
    EXPECT_FALSE(url.secure);
    EXPECT_EQ(url.port, 18080);

    // The override is read on each call, so this change works without a Reset, and the host chosen
    // from the settings comes back.
    source.serviceUrl = "ftp://127.0.0.1";  // not an address the program can use: ignored
    EXPECT_FALSE(context.GetServiceUrlOverride(url));
    EXPECT_EQ(context.GetApiHost(), Host(2));
}

TEST(ServiceUrl, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        bool secure;
        const char* host;
        int port;
    };
    // An accepted address has an http or https scheme, a host, an optional port from 1 to 65535
    // and at most a single slash at the end. Without a port the scheme decides: 443 for https and
    // 80 for http. The brackets of an IPv6 address stay part of the host.
    const Case cases[] = {
        {"http://127.0.0.1:18080", true, false, "127.0.0.1", 18080},
        {"http://127.0.0.1:18080/", true, false, "127.0.0.1", 18080},
        {"https://localhost", true, true, "localhost", 443},
        {"http://sim.example", true, false, "sim.example", 80},
        {"http://[::1]:8080", true, false, "[::1]", 8080},
        {"ftp://host", false, false, "", 0},
        {"http://", false, false, "", 0},
        {"http://host:0", false, false, "", 0},
        {"http://host:99999", false, false, "", 0},
        {"http://host/path", false, false, "", 0},
        {"http://user@host", false, false, "", 0},
        {"127.0.0.1:18080", false, false, "", 0},
    };
    for (const auto& c : cases) {
        ServiceUrl url;
        EXPECT_EQ(ParseServiceUrl(c.text, url), c.ok) << c.text;
        // For a rejected address only the return value is checked, so callers should not rely on
        // what the output then holds.
        if (!c.ok) continue;
        EXPECT_EQ(url.secure, c.secure) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
    }
}

TEST(ServiceUrl, ApplyMapsEveryServicePort) {
    ServiceUrl url;
    ASSERT_TRUE(ParseServiceUrl("http://127.0.0.1:18080", url));
    CInternetSettings s;
    // A host set beforehand shows that the override replaces it.
    s.host = "api.example.com";
    ApplyServiceUrl(url, s);
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_TRUE(s.plainHttpOnly);
    // All four service ports lead to the one port of the override. The calls can go on using their
    // usual defaults, which are translated when the connection is made.
    EXPECT_EQ(s.portMap, (std::map<int, int>{{80, 18080}, {443, 18080}, {5567, 18080}, {7512, 18080}}));
    // The same settings object is used again, so the flag must be switched back to false and not
    // merely set for plain addresses.
    ASSERT_TRUE(ParseServiceUrl("https://localhost:8443", url));
    ApplyServiceUrl(url, s);
    EXPECT_FALSE(s.plainHttpOnly);
}

// Workers read the context while the user-interface thread resets it: every
// value read is one of the values the settings give, never a torn one.
TEST(ServiceContext, ConcurrentReadsAndResets) {
    // The source has no lock of its own, so it is filled before the threads start and not changed
    // while they run. Any wrong value then comes from the cache of the context.
    FakeSource source;
    source.settings = {{"CountryCode", "44"}};
    CServiceContext context(&source);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                // The readers count mismatches in an atomic, and the test thread checks the total
                // once they have ended.
                if (context.GetApiHost() != Host(2)) ++bad;
                if (context.GetSourceIdParameter() != "source_id=QVRLN.QVRX.07.05.03") ++bad;
                if (context.GetRichMessagesFolder() != "/profiles/alice/RichMessages") ++bad;
                const int site = context.GetSiteNumber();
                if (site != 2) ++bad;
                // Adds a writer to the mix: the flag is set here while the main thread clears it
                // through Reset.
                context.SetSignedOn(true);
            }
        });
    }
    // Each Reset empties the cache, so the readers keep meeting it empty, half refilled or full.
    for (int i = 0; i < 2000; ++i) context.Reset();
    stop = true;
    // Join before reading the total, because the readers use the context and the counters until
    // they end, and a std::thread destroyed while still joinable terminates the program.
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(ServiceContext, TheProgramsContextStartsFromItsOwnStrings) {
    CServiceContext& context = GetServiceContext();
    // Both calls must give the same object, or values shared through the context would be split
    // between copies.
    EXPECT_EQ(&context, &GetServiceContext());
    EXPECT_EQ(context.GetSourceIdParameter(), "source_id=QVRLN.QVRX.07.05.03");
    EXPECT_EQ(context.GetMainWindowClassName(), "QuorvexWndClass");
}

}  // namespace
}  // namespace missivant

namespace missivant {
namespace {

TEST(ProfileServiceContextSource, ReadsTheOpenProfilesSettingsAndStrings) {
    ProfileServiceContextSource source;
    // These are the settings of the whole process, not a copy, so the old values are saved first
    // and put back at the end for the tests that follow.
    CSettingsFile& settings = GetSettingsFile();
    const std::string oldFolder = settings.GetDataFolder();
    const std::string oldServer = settings.GetValue("SelectedServer");
    settings.SetDataFolder("/tmp/profiles/anna");
    settings.SetValue("SelectedServer", "4");
    // The source hands the stored text over unchanged; choosing a host from it is left to the
    // context.
    EXPECT_EQ(source.GetSetting("SelectedServer"), "4");
    EXPECT_EQ(source.GetDataFolder(), "/tmp/profiles/anna");
    EXPECT_EQ(source.LoadString(res::IDS_PRODUCT_TITLE), "Missivant");
    // The value is put back while the test's folder is still set, and the folder last, in the
    // reverse of the order in which they were changed.
    settings.SetValue("SelectedServer", oldServer);
    settings.SetDataFolder(oldFolder);
}

}  // namespace
}  // namespace missivant
