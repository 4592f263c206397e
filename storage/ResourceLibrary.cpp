/*
 * Builds one shared library object on demand and answers text and image requests from it, trying
 * the optional library first and the program's own resources second. The constructor parses the
 * string file once; after that the strings and the load flags do not change, so LoadString reads
 * them without a lock. Images are read from disk on request, and the cached getters keep a handle
 * under cacheMutex_. A second mutex covers creation and release of the object, and a folder
 * override has to be set before creation to take effect.
 */
#include "storage/ResourceLibrary.h"

#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"

namespace missivant {
namespace {

// Guards both g_instance and g_folder.
std::mutex g_instanceMutex;
std::unique_ptr<CResourceLibrary> g_instance;
fs::path g_folder;

// On Linux this link names the running executable, so the result does not depend on where the
// program was started; the current directory serves only when the link cannot be read.
fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

std::string_view KindPrefix(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Bitmap:
            return "bitmap";
        case ResourceKind::Icon:
            return "icon";
        case ResourceKind::Png:
            return "png";
    }
    return "bitmap";
}

// Returns false in every case, so the parser can record a reason and leave in one statement; a
// null error drops the reason.
bool Fail(std::string* error, std::size_t line, const char* what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Reads a whole file of at most `limit` bytes; false when it is larger or unreadable.
bool ReadLimited(const fs::path& path, std::size_t limit, std::string& out) {
    // Checking the size first avoids pulling an oversized file into memory; the second check after
    // the read covers a file that grew in between.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > limit) return false;
    return ReadWholeFile(path, out) && out.size() <= limit;
}

}  // namespace

// Entries collect in a local map and move to out only after the last line passes, so a fault on
// any line leaves out empty rather than half filled.
bool CResourceLibrary::ParseStrings(std::string_view data, std::map<int, std::string>& out,
                                    std::string* error) {
    out.clear();
    std::map<int, std::string> result;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
    if (!IsValidUtf8(data)) return Fail(error, 0, "not UTF-8 text");
    std::size_t lineNo = 0;
    while (!data.empty()) {
        ++lineNo;
        const auto end = data.find('\n');
        std::string_view line = data.substr(0, end);
        // A last line without a line feed gives npos: substr has then taken the rest, and removing
        // everything ends the loop.
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        const auto tab = line.find('\t');
        // The tab's position equals the number of id digits, so 1 to 5 are allowed. "12008" puts
        // the tab at 5; the largest value, 99999, cannot overflow an int and is left to the range
        // check below.
        if (tab == std::string_view::npos || tab == 0 || tab > 5) return Fail(error, lineNo, "no id");
        int id = 0;
        for (char c : line.substr(0, tab)) {
            if (c < '0' || c > '9') return Fail(error, lineNo, "bad id");
            id = id * 10 + (c - '0');
        }
        if (id > 65535) return Fail(error, lineNo, "id out of range");

        std::string text;
        const std::string_view raw = line.substr(tab + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            // Also refuses a second raw tab, which has to be written as an escape; bytes from 0x80
            // up pass, as they belong to UTF-8 characters already checked.
            if (c < 0x20 || c == 0x7F) return Fail(error, lineNo, "control character");
            if (c != '\\') {
                text += static_cast<char>(c);
                continue;
            }
            // Steps onto the character after the backslash, so the loop's own increment then
            // passes the whole pair.
            if (++i == raw.size()) return Fail(error, lineNo, "backslash at the end");
            switch (raw[i]) {
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case '\\':
                    text += '\\';
                    break;
                default:
                    return Fail(error, lineNo, "unknown escape");
            }
        }
        if (!result.emplace(id, std::move(text)).second) return Fail(error, lineNo, "id repeated");
    }
    out = std::move(result);
    return true;
}

// Ends in one of three states: no file leaves both flags false, a good file sets loaded_, and a
// file that is present but unusable sets loadFailed_.
CResourceLibrary::CResourceLibrary(fs::path programFolder) : programFolder_(std::move(programFolder)) {
    const fs::path file = programFolder_ / kLibraryFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    std::string data;
    if (fs::is_regular_file(file, ec) && ReadLimited(file, kMaxLibraryBytes, data) &&
        ParseStrings(data, strings_)) {
        loaded_ = true;
        return;
    }
    strings_.clear();
    loadFailed_ = true;
}

void CResourceLibrary::ReportLoadFailure() const {
    if (!loadFailed_) return;
    const fs::path file = programFolder_ / kLibraryFileName;
    MessageBoxes().Show("Warning. Unable to load the resource library:\n\n[" + file.string() + "]",
                        BoxIcon::Warning, std::string(res::BuiltinString(res::IDS_PRODUCT_TITLE)));
}

// An entry with empty text still counts as found, so a library can blank out a built-in text.
std::string CResourceLibrary::LoadString(int id) const {
    if (loaded_) {
        const auto it = strings_.find(id);
        if (it != strings_.end()) return it->second;
    }
    return std::string(res::BuiltinString(id));
}

// Icon 1 becomes "icon-1.png", sought in the library's image folder if a library is loaded, then
// beside the program. A candidate that is unreadable or too large is passed over for the next. The
// size is only noted in the result and does not affect which file is chosen.
ResourceImage CResourceLibrary::FindImage(ResourceKind kind, int id, int size) const {
    const std::string name = std::string(KindPrefix(kind)) + "-" + std::to_string(id) + ".png";
    fs::path candidates[2];
    int count = 0;
    if (loaded_) candidates[count++] = programFolder_ / kLibraryImageFolder / name;
    candidates[count++] = programFolder_ / name;
    for (int i = 0; i < count; ++i) {
        std::error_code ec;
        if (!fs::is_regular_file(candidates[i], ec)) continue;
        auto image = std::make_shared<CResourceImage>();
        if (!ReadLimited(candidates[i], kMaxImageBytes, image->bytes)) continue;
        image->kind = kind;
        image->id = id;
        image->path = candidates[i];
        image->size = size;
        return image;
    }
    return nullptr;
}

ResourceImage CResourceLibrary::LoadIcon(int id) const {
    return FindImage(ResourceKind::Icon, id, 0);
}
ResourceImage CResourceLibrary::LoadPng(int id) const {
    return FindImage(ResourceKind::Png, id, 0);
}
ResourceImage CResourceLibrary::LoadBitmap(int id) const {
    return FindImage(ResourceKind::Bitmap, id, 0);
}

// Holding the lock during the file read makes simultaneous first callers share one handle. A null
// result fills no slot, so a missing image is sought again on the next call.
ResourceImage CResourceLibrary::Cached(ResourceImage& slot, ResourceKind kind, int id, int size) {
    std::lock_guard lock(cacheMutex_);
    if (!slot) slot = FindImage(kind, id, size);
    return slot;
}

ResourceImage CResourceLibrary::GetLogoBitmap() {
    return Cached(logo_, ResourceKind::Bitmap, IDB_LOGO, 0);
}
ResourceImage CResourceLibrary::GetWideBannerBitmap() {
    return Cached(wideBanner_, ResourceKind::Bitmap, IDB_WIDE_BANNER, 0);
}
ResourceImage CResourceLibrary::GetNarrowBannerBitmap() {
    return Cached(narrowBanner_, ResourceKind::Bitmap, IDB_NARROW_BANNER, 0);
}
ResourceImage CResourceLibrary::GetSmallAppIcon() {
    return Cached(smallAppIcon_, ResourceKind::Icon, IDI_APPLICATION_ICON, 16);
}
// Same file as the small icon; it needs its own slot because the handle carries the wanted size.
ResourceImage CResourceLibrary::GetLargeAppIcon() {
    return Cached(largeAppIcon_, ResourceKind::Icon, IDI_APPLICATION_ICON, 32);
}
ResourceImage CResourceLibrary::GetNewMessageIcon() {
    return Cached(newMessageIcon_, ResourceKind::Icon, IDI_NEW_MESSAGE_ICON, 16);
}

std::string CResourceLibrary::GetMessageFooter() {
    std::lock_guard lock(cacheMutex_);
    // A separate flag is needed because an empty footer is a valid loaded value.
    if (!footerLoaded_) {
        footer_ = LoadString(res::IDS_MESSAGE_FOOTER);
        footerLoaded_ = true;
    }
    return footer_;
}

bool CResourceLibrary::HasMessageFooter() {
    return !GetMessageFooter().empty();
}

int CResourceLibrary::GetMessageFooterLength() {
    return static_cast<int>(GetMessageFooter().size());
}

fs::path CResourceLibrary::GetResourceHandle() const {
    return loaded_ ? programFolder_ / kLibraryImageFolder : programFolder_;
}

// The object is moved out under the lock and destroyed after it is released. References from
// GetResourceLibrary dangle from then on, while image handles already given out stay valid through
// their shared ownership.
void CResourceLibrary::Free() {
    std::unique_ptr<CResourceLibrary> old;
    {
        std::lock_guard lock(g_instanceMutex);
        old = std::move(g_instance);
    }
}

// Only the call that built the object has created set, so simultaneous callers cause one warning
// at most.
CResourceLibrary& GetResourceLibrary() {
    CResourceLibrary* library;
    bool created = false;
    {
        std::lock_guard lock(g_instanceMutex);
        if (!g_instance) {
            g_instance = std::make_unique<CResourceLibrary>(g_folder.empty() ? ProgramFolder() : g_folder);
            created = true;
        }
        library = g_instance.get();
    }
    // The warning box runs outside the lock: while it is up, other code may ask for texts.
    if (created) library->ReportLoadFailure();
    return *library;
}

// The fallback covers a title that is blank in the library or absent everywhere.
std::string ProductTitle() {
    std::string title = GetResourceLibrary().LoadString(res::IDS_PRODUCT_TITLE);
    return title.empty() ? std::string("Missivant") : title;
}

void SetResourceLibraryFolder(const fs::path& folder) {
    std::lock_guard lock(g_instanceMutex);
    g_folder = folder;
}

}  // namespace missivant
