/*
 * Keeps a map from rich-message ID to page name in step with the page files on disk and with an
 * optional list view. Open binds a profile and Load fills the map by reading the page files; until
 * then lookups find just what SetName has added. Rename and Delete change the page file first and
 * touch the map and the rows after that has succeeded. Images are removed along with a page once
 * canonical paths show them to be inside the profile's folder and no other page or template lists
 * them.
 */
#include "richpages/LumicardStore.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "richpages/Lumicard.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// Every file "<folder>/*.<ext>", in directory order.
std::vector<fs::path> FilesWithExtension(const std::string& folder, std::string_view ext) {
    std::vector<fs::path> out;
    if (folder.empty()) return out;
    std::string suffix = ".";
    suffix.append(ext);
    // The error_code overloads keep a missing or unreadable folder from throwing: the list is then
    // empty, or holds what was found before the error.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        // The strict size test leaves out a file named just by the suffix, so the name that Load
        // cuts from a file is not empty.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(it->path());
        }
    }
    return out;
}

// Resolves links in the part of the path that exists and normalises the rest. On an error the path
// is tidied as text only, so links stay unresolved.
fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

// Compares whole path components, so "/data/rich2/a.png" is not within "/data/rich", as a plain
// prefix test would say. The folder itself does not count as within.
bool IsWithin(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return p != path.end();
}

bool RemoveFile(const fs::path& path) {
    std::error_code ec;
    // A file that is already gone makes remove return false without an error, so it counts as not
    // deleted.
    return fs::remove(path, ec) && !ec;
}

}  // namespace

void CLumicardStore::Open(CSettingsFile* settings, std::string richMessagesFolder,
                          std::string commonDataFolder) {
    // Must come first: a loaded flag left from the last profile would make Load skip this one. The
    // list view stays bound.
    Close();
    settings_ = settings;
    richMessagesFolder_ = std::move(richMessagesFolder);
    commonDataFolder_ = std::move(commonDataFolder);
    // No page of this profile is being written yet: a temporary of a page or template
    // file now is what a stop in the middle of a save left behind.
    if (!richMessagesFolder_.empty())
        RemoveStaleTemporaries(richMessagesFolder_, [](std::string_view target) {
            for (std::string_view ext : {kLumicardPageExt, kLumicardTemplateExt})
                if (target.size() > ext.size() && target[target.size() - ext.size() - 1] == '.' &&
                    target.substr(target.size() - ext.size()) == ext)
                    return true;
            return false;
        });
}

void CLumicardStore::Close() {
    names_.clear();
    loaded_ = false;
    settings_ = nullptr;
    richMessagesFolder_.clear();
    commonDataFolder_.clear();
    lastSequenceID_ = 0;
}

// Reads the ID as ten digits, five of counter and five of seconds, and advances the counter.
// 1236000 is "0001236000", counter 12 and seconds 36000, so 1336000 follows. Counter 19999 is
// followed by 1. A value outside the ranges, such as 0, restarts at counter 1 with the given time:
// at 36000 seconds that is 136000. The largest result, 1999986400, fits 32 bits.
std::int32_t CLumicardStore::CalcNextSequenceID(std::int32_t current, std::int32_t secondsOfDay) {
    char text[32];
    std::snprintf(text, sizeof text, "%010ld", static_cast<long>(current));
    std::string digits(text);
    std::int32_t counter = 0;
    std::int32_t seconds = 0;
    // A negative number contains a minus sign; both parts then stay 0 and the range check below
    // restarts the count.
    if (digits.size() == 10 && digits.find('-') == std::string::npos) {
        counter = std::stoi(digits.substr(0, 5));
        seconds = std::stoi(digits.substr(5));
    }
    if (seconds < 1 || seconds > 86400 || counter < 1 || counter > 19999) {
        seconds = secondsOfDay;
        counter = 0;
    }
    ++counter;
    if (counter > 19999) counter = 1;
    return counter * 100000 + seconds;
}

std::int32_t CLumicardStore::NextSequenceID() {
    const std::tm now = LocalTime(GetClock().Now());
    const std::int32_t secondsOfDay = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
    // Without settings the count goes on from the last ID held in memory, which Close sets back to
    // 0.
    const std::int32_t current = settings_ ? settings_->GetInt(settings_keys::kSequenceID) : lastSequenceID_;
    const std::int32_t next = CalcNextSequenceID(current, secondsOfDay);
    if (settings_) {
        settings_->SetInt(settings_keys::kSequenceID, next);
        settings_->Save(true);
    }
    lastSequenceID_ = next;
    return next;
}

bool CLumicardStore::Load() {
    if (loaded_) return true;
    bool convert = false;
    if (settings_) {
        convert = settings_->GetInt(settings_keys::kLumicardFileSet) < 5585;
        // Set before any page is converted, so a page whose conversion fails is not tried again
        // once the setting is kept.
        settings_->SetInt(settings_keys::kLumicardFileSet, 7503);
    }
    std::vector<std::string> toConvert;
    std::string suffix = ".";
    suffix.append(kLumicardPageExt);
    for (const fs::path& path : FilesWithExtension(richMessagesFolder_, kLumicardPageExt)) {
        CLumicard page;
        if (!page.LoadFromFile(path.string())) continue;
        if (convert) toConvert.push_back(path.string());
        std::string name = path.filename().string();
        name.erase(name.size() - suffix.size());
        // When two files hold the same ID, the one read later replaces the first; directory order
        // decides which that is.
        names_[static_cast<std::uint32_t>(page.richMessageID)] = name;
    }
    if (!toConvert.empty()) {
        int failures = 0;
        {
            ProgressGuard progress(kLumicardConvertingText, static_cast<int>(toConvert.size()));
            int step = 0;
            for (const std::string& path : toConvert) {
                if (!ConvertPageFile(path)) ++failures;
                Progress().Update(++step);
            }
        }
        // The inner block has ended by now, so the progress guard is gone before the box appears.
        // One box covers any number of failures.
        if (failures > 0) MessageBoxes().Show(kLumicardConversionFailedText, BoxIcon::Information);
    }
    loaded_ = true;
    return true;
}

std::string CLumicardStore::GetName(std::uint32_t richMessageID) const {
    const auto it = names_.find(richMessageID);
    return it == names_.end() ? std::string() : it->second;
}

std::uint32_t CLumicardStore::GetIDByName(const std::string& name) const {
    // Walks in ID order, so the lowest ID wins when two pages share a name.
    for (const auto& [id, n] : names_) {
        if (n == name) return id;
    }
    return 0;
}

bool CLumicardStore::SetName(std::uint32_t richMessageID, const std::string& name, std::uint32_t replacedID) {
    // Erasing before the insert matters when both IDs are equal: the other order would drop the
    // new entry.
    if (replacedID != 0) names_.erase(replacedID);
    names_[richMessageID] = name;
    if (rows_) rows_->AddRow(richMessageID, name, replacedID);
    return true;
}

bool CLumicardStore::Rename(const std::string& oldName, const std::string& newName,
                            std::uint32_t richMessageID) {
    if (oldName == newName || newName.empty() || richMessagesFolder_.empty()) return false;
    // Load takes names from the files untrimmed, so a trimmed path would miss a file whose name
    // starts or ends with a space. When the move fails, map and rows still match the disk.
    if (!MoveNoReplace(MakeLumicardPagePathUntrimmed(richMessagesFolder_, oldName),
                       MakeLumicardPagePathUntrimmed(richMessagesFolder_, newName))) {
        return false;
    }
    names_[richMessageID] = newName;
    if (rows_) rows_->RenameRow(richMessageID, newName);
    const fs::path oldPreview = MakeLumicardPreviewPath(richMessagesFolder_, oldName);
    std::error_code ec;
    // The preview follows; when it cannot (a preview of that name exists), it stays.
    if (fs::exists(oldPreview, ec))
        MoveNoReplace(oldPreview, MakeLumicardPreviewPath(richMessagesFolder_, newName));
    return true;
}

bool CLumicardStore::Delete(std::uint32_t richMessageID, const std::string& name) {
    if (richMessagesFolder_.empty()) return false;
    if (!DeletePageFiles(MakeLumicardPagePathUntrimmed(richMessagesFolder_, name))) return false;
    names_.erase(richMessageID);
    if (rows_) rows_->DeleteRow(richMessageID);
    const fs::path preview = MakeLumicardPreviewPath(richMessagesFolder_, name);
    std::error_code ec;
    if (fs::exists(preview, ec)) RemoveFile(preview);
    return true;
}

std::vector<std::pair<std::uint32_t, std::string>> CLumicardStore::ListEntries() {
    Load();
    return {names_.begin(), names_.end()};
}

bool CLumicardStore::IsInsideRichMessages(const std::string& path) const {
    if (richMessagesFolder_.empty() || path.empty()) return false;
    return IsWithin(Canonical(path), Canonical(richMessagesFolder_));
}

bool CLumicardStore::DeletePageFiles(const std::string& pagePath) {
    std::error_code ec;
    if (!fs::is_regular_file(pagePath, ec)) return false;
    CLumicard page;
    if (page.LoadFromFile(pagePath)) {
        for (const CHtmlImageProperties& image : page.images) {
            if (image.imagePath.empty() || !fs::is_regular_file(image.imagePath, ec)) continue;
            if (!IsInsideRichMessages(image.imagePath)) continue;
            // A page that lists its own file as an image would otherwise lose it here, and the
            // final removal would then report failure.
            if (Canonical(image.imagePath) == Canonical(pagePath)) continue;
            // Tested last because it may load each page and template in the folder.
            if (IsImageShared(pagePath, image.imagePath)) continue;
            RemoveFile(image.imagePath);
        }
    }
    return RemoveFile(pagePath);
}

bool CLumicardStore::IsImageShared(const std::string& pagePath, const std::string& imagePath) const {
    const fs::path own = Canonical(pagePath);
    const fs::path image = Canonical(imagePath);
    for (std::string_view ext : {kLumicardPageExt, kLumicardTemplateExt}) {
        for (const fs::path& path : FilesWithExtension(richMessagesFolder_, ext)) {
            // Without this skip the page being deleted would count as a user of its own images and
            // they would stay behind.
            if (Canonical(path) == own) continue;
            CLumicard other;
            if (!other.LoadFromFile(path.string())) return true;
            for (const CHtmlImageProperties& props : other.images) {
                if (!props.imagePath.empty() && Canonical(props.imagePath) == image) return true;
            }
        }
    }
    return false;
}

// Rewrites references only; no image file is copied. TRUE also covers a page with nothing to
// convert, which is left unsaved.
bool CLumicardStore::ConvertPageFile(const std::string& pagePath) const {
    CLumicard page;
    if (!page.LoadFromFile(pagePath)) return false;
    static constexpr std::string_view kSource = "src=\"file:///";
    const std::size_t at = page.pageHtml.find(kSource);
    if (at == std::string::npos) return true;
    const std::size_t from = at + 5;  // "file:///..."
    const std::size_t quote = page.pageHtml.find('"', from);
    if (quote == std::string::npos) return true;
    const std::string url = page.pageHtml.substr(from, quote - from);
    const std::size_t lastSlash = url.rfind('/');
    const std::string folder = url.substr(0, lastSlash + 1);
    const std::size_t mark = folder.find("Roaming/Quorvex");
    if (mark == std::string::npos || mark == 0 || commonDataFolder_.empty()) return true;

    const std::string replacement = "file://" + commonDataFolder_ + "/";
    // The search resumes behind the inserted text, so a replacement that contains the old folder
    // cannot loop forever.
    for (std::size_t pos = page.pageHtml.find(folder); pos != std::string::npos;
         pos = page.pageHtml.find(folder, pos + replacement.size())) {
        page.pageHtml.replace(pos, folder.size(), replacement);
    }
    for (CHtmlImageProperties& image : page.images) {
        // Image records may use either separator, so both are tried here and in the folder test.
        // Each record is judged by its own path.
        const std::size_t sep = image.imagePath.find_last_of("/\\");
        if (sep == std::string::npos) continue;
        const std::string imageFolder = image.imagePath.substr(0, sep);
        std::size_t old = imageFolder.find("Roaming\\Quorvex");
        if (old == std::string::npos) old = imageFolder.find("Roaming/Quorvex");
        if (old == std::string::npos || old == 0) continue;
        image.imagePath = commonDataFolder_ + "/" + image.imagePath.substr(sep + 1);
    }
    return page.SaveToFile(pagePath);
}

}  // namespace missivant
