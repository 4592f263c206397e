// CResourceLibrary: the one process-wide source of brand texts and images
// (product title, support texts, logo, banners, icons, message footer), looked up
// by resource id. The program's own texts are its string table (res/strings.inc)
// and its own images are files beside the program; an optional resource library
// beside the program overrides both, so one build can carry another brand by
// shipping another library. Created on first use (GetResourceLibrary) by the
// application at start-up and freed once at exit (CResourceLibrary::Free).
//
// The resource library is data only; no code is ever loaded from it. It is:
//
//   resquorvex.res       beside the program: the strings, a UTF-8 text file.
//                        One string a line: the decimal id (0..65535), one TAB, the
//                        text. In the text, \n, \r, \t and \\ stand for a line break,
//                        a carriage return, a tab and a backslash; no other backslash
//                        sequence and no control character is allowed. Blank lines
//                        and lines beginning with '#' are ignored; lines may end in
//                        CR LF; a leading byte-order mark is skipped. An id appears
//                        at most once. A file that breaks a rule, is not UTF-8 or is
//                        larger than 1 MiB is refused whole.
//   resquorvex/          beside the program (optional): the images, PNG files named
//                        by kind and id: "bitmap-<id>.png", "icon-<id>.png",
//                        "png-<id>.png" (for example "bitmap-12008.png", the logo).
//
// The program's own images are PNG files of the same names in the program's folder.
// A string or image that the library lacks comes from the program's own.
//
// Images are handed out as file bytes (CResourceImage); the window layer decodes them.
// Cached images (logo, banners, icons) are shared handles, the same on every call;
// LoadBitmap, LoadIcon and LoadPng give a fresh handle each time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace missivant {

namespace fs = std::filesystem;

// Image resource ids.
enum ImageId : int {
    IDI_APPLICATION_ICON = 1,      // application icon, taken at 16 x 16 and 32 x 32
    IDB_LOGO = 12008,              // logo, 179 x 32
    IDB_WIDE_BANNER = 12025,       // wide banner, 258 x 32
    IDB_NARROW_BANNER = 12026,     // narrow banner, 124 x 32
    IDI_NEW_MESSAGE_ICON = 10022,  // new-message icon, 16 x 16
};

enum class ResourceKind { Bitmap, Icon, Png };

// An image resource as stored: the PNG file's bytes and where they came from.
struct CResourceImage {
    ResourceKind kind = ResourceKind::Bitmap;
    int id = 0;
    fs::path path;
    std::string bytes;
    // The square size an icon is wanted at (16, 32); 0 = as stored.
    int size = 0;
};
using ResourceImage = std::shared_ptr<const CResourceImage>;

class CResourceLibrary {
public:
    static constexpr std::string_view kLibraryFileName = "resquorvex.res";
    static constexpr std::string_view kLibraryImageFolder = "resquorvex";
    static constexpr std::size_t kMaxLibraryBytes = 1u << 20;
    static constexpr std::size_t kMaxImageBytes = 16u << 20;

    // Loads the library beside the program in `programFolder`. A missing library
    // leaves the program's own resources; a library that is present but cannot be
    // read is ignored (GetResourceLibrary then warns once, ReportLoadFailure).
    explicit CResourceLibrary(fs::path programFolder);
    CResourceLibrary(const CResourceLibrary&) = delete;
    CResourceLibrary& operator=(const CResourceLibrary&) = delete;

    // The text of a string id: the library's, else the program's own; empty when neither.
    std::string LoadString(int id) const;
    // Fresh image handles; null when the image is missing.
    ResourceImage LoadIcon(int id) const;
    ResourceImage LoadPng(int id) const;
    ResourceImage LoadBitmap(int id) const;

    // Cached on first use; the same handle on every call.
    ResourceImage GetLogoBitmap();
    ResourceImage GetWideBannerBitmap();
    ResourceImage GetNarrowBannerBitmap();
    ResourceImage GetSmallAppIcon();
    ResourceImage GetLargeAppIcon();
    ResourceImage GetNewMessageIcon();

    // String 25024, loaded on the first call and cached (also when empty).
    std::string GetMessageFooter();
    bool HasMessageFooter();
    // The footer's length in bytes.
    int GetMessageFooterLength();

    // TRUE when the library file was loaded.
    bool IsLibraryLoaded() const { return loaded_; }
    // TRUE when a library file is present but could not be read.
    bool LoadFailed() const { return loadFailed_; }
    // Shows the warning "Warning. Unable to load the resource library:..." when the
    // library could not be read; nothing otherwise.
    void ReportLoadFailure() const;
    // The folder that serves resources: the library's image folder when the library was
    // loaded, else the program's folder.
    fs::path GetResourceHandle() const;
    const fs::path& GetProgramFolder() const { return programFolder_; }

    // Releases the caches and the object reached through GetResourceLibrary; the next
    // GetResourceLibrary builds a new one. Called once, at the end of the run.
    static void Free();

    // Reads the library's string file format (see above). False (with a reason in
    // `error`) when the data breaks a rule; `out` then holds nothing.
    static bool ParseStrings(std::string_view data, std::map<int, std::string>& out,
                             std::string* error = nullptr);

private:
    ResourceImage FindImage(ResourceKind kind, int id, int size) const;
    ResourceImage Cached(ResourceImage& slot, ResourceKind kind, int id, int size);

    fs::path programFolder_;
    bool loaded_ = false;
    bool loadFailed_ = false;
    std::map<int, std::string> strings_;

    std::mutex cacheMutex_;
    ResourceImage logo_, wideBanner_, narrowBanner_;
    ResourceImage smallAppIcon_, newMessageIcon_, largeAppIcon_;
    bool footerLoaded_ = false;
    std::string footer_;
};

// The one resource library; built on the first call.
CResourceLibrary& GetResourceLibrary();
// The product's title (string 25005, "Missivant"): the caption of the program's
// message boxes and its window.
std::string ProductTitle();
// The folder in which the first GetResourceLibrary looks for the library (the
// program's folder by default). Set before the first call.
void SetResourceLibraryFolder(const fs::path& folder);

}  // namespace missivant
