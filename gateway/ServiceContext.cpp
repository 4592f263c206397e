/*
 * Values derived from settings, resource strings and folders are computed on demand and mostly
 * kept in members guarded by one mutex. A getter checks its slot under the lock, computes with the
 * lock released, then stores the result only if the generation counter has not moved in between.
 * Reset and SetSource clear slots and raise that counter, so a slow computation cannot put an
 * outdated value back. The mutex is not recursive: code that holds it must not call another
 * locking method, and that includes Source.
 */
#include "gateway/ServiceContext.h"

#include <cctype>
#include <cstdio>

#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"

namespace missivant {

namespace {

// The product code and version numbers of the source id.
constexpr const char* kProductCode = "QVRLN";
constexpr int kVersionMajor = 7;
constexpr int kVersionMinor = 5;
constexpr int kVersionBuild = 3;
constexpr const char* kDefaultBrandCode = "QVRX";
constexpr const char* kAutomaticServer = "Automatic";
constexpr int kLongestSinglePart = 160;
// A joined message loses 7 of the 160 characters of each part to the header that links the parts.
constexpr int kCharsPerConcatenatedPart = 153;
// Six parts of 153 characters, so part counts from 1 to 6 stay within the limit.
constexpr int kLongestConcatenated = 918;

// A decimal number at the start of a text (after white space and a sign); 0 when there is none.
long long LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Either sign is stepped over, but only a minus sets the flag: " +44x" gives 44 and "-5" gives
    // -5.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000000LL) break;  // far beyond anything meaningful; no overflow
    }
    return negative ? -value : value;
}

// A warning box shown by the user-interface thread, whichever thread asks.
void ShowWarningOnUi(const std::string& text) {
    // The text is captured by copy, so the closure does not depend on the caller's string. Without
    // a dispatcher the box is shown on the calling thread.
    auto show = [text] { MessageBoxes().Show(text, BoxIcon::Warning); };
    IUiDispatcher* dispatcher = GetUiDispatcher();
    if (dispatcher && !dispatcher->IsUiThread())
        dispatcher->Send(show);
    else
        show();
}

// The source is created on first use, during the construction of the context that asks for it. For
// the program's static context this means it is also destroyed later, so the pointer stays valid
// to the end.
DefaultServiceContextSource& DefaultSource() {
    static DefaultServiceContextSource source;
    return source;
}

}  // namespace

// source_ is declared before screenScale_ and is therefore initialised first; swapping the two
// members would read the scale through an unset pointer.
CServiceContext::CServiceContext(IServiceContextSource* source)
    : source_(source ? source : &DefaultSource()), screenScale_(source_->GetScreenScalePercent()) {}

// Everything happens under one lock, so no reader sees the new source with old cached values. The
// new source is asked for its scale while the lock is held, so that method must not call back into
// the context. The signed-on flag and the rich-message limits are kept.
void CServiceContext::SetSource(IServiceContextSource* source) {
    std::lock_guard lock(mutex_);
    source_ = source ? source : &DefaultSource();
    screenScale_ = source_->GetScreenScalePercent();
    resourceBase_.clear();
    mainWindowClassName_.clear();
    apiHost_.clear();
    sourceId_.clear();
    brandCode_.clear();
    richMessagesFolder_.clear();
    commonDataFolder_.clear();
    maxMessageChars_ = maxSinglePartChars_ = siteNumber_ = 0;
    ++generation_;
}

// The lock covers only the reading of the pointer. Callers use the reference after it is released,
// so a replaced source must stay alive until calls already running have finished.
IServiceContextSource& CServiceContext::Source() const {
    std::lock_guard lock(mutex_);
    return *source_;
}

// Shared cache logic for the text values: slot names the member and compute the method that fills
// it. An empty slot means "not known", so an empty result is never really cached and the next call
// tries again. Two threads may compute at once; the first to finish fills the slot and each
// returns its own result.
std::string CServiceContext::CachedText(std::string CServiceContext::*slot,
                                        std::string (CServiceContext::*compute)()) {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (!(this->*slot).empty()) return this->*slot;
        generation = generation_;
    }
    // The lock must be free here, because the compute methods call Source, which takes it again,
    // and one of them can put up a warning box.
    std::string value = (this->*compute)();
    std::lock_guard lock(mutex_);
    // A changed generation means the inputs may have changed during the computation; the caller
    // still gets its value, but later calls compute afresh.
    if (generation_ == generation && (this->*slot).empty()) this->*slot = value;
    return value;
}

// Three inputs in order of precedence: the host string of a loaded resource library, a server
// selected by name, then the host for the country code. With no server selected, or "Automatic", a
// CountryCode of "44" leads to string 25102.
std::string CServiceContext::ComputeConfiguredHost() {
    IServiceContextSource& source = Source();
    std::string host;
    if (source.IsResourceLibraryLoaded()) host = source.LoadString(res::IDS_API_HOST);
    if (host.empty()) {
        const std::string selected = source.GetSetting("SelectedServer");
        if (!selected.empty() && selected != kAutomaticServer)
            host = selected;
        else
            host = GetRegionalHost(static_cast<int>(LeadingNumber(source.GetSetting("CountryCode"))));
    }
    return host;
}

// An address that does not parse counts as no override, so callers fall back to the configured
// host.
bool CServiceContext::GetServiceUrlOverride(ServiceUrl& url) const {
    const std::string text = Source().GetServiceUrlOverride();
    return !text.empty() && ParseServiceUrl(text, url);
}

// The override is looked up on each call and never enters the cache, which keeps apiHost_ usable
// for finding the site number.
std::string CServiceContext::GetApiHost() {
    ServiceUrl url;
    if (GetServiceUrlOverride(url)) return url.host;
    return CachedText(&CServiceContext::apiHost_, &CServiceContext::ComputeConfiguredHost);
}

// Picks a table row in one pass, remembering the -1 row as fallback until an exact match ends the
// loop. For 49 the third row sets 25103, then the fifth replaces it with 25105; for 353 nothing
// matches and 25103 stays. Codes of 0 or less cannot match, so the rows marked 0 are never chosen
// here.
std::string CServiceContext::GetRegionalHost(int diallingCode) const {
    int id = 0;
    for (const auto& entry : kServiceHosts) {
        if (entry.diallingCode == -1 && id == 0) id = entry.stringId;
        if (diallingCode > 0 && entry.diallingCode == diallingCode) {
            id = entry.stringId;
            break;
        }
    }
    return Source().LoadString(id);
}

int CServiceContext::GetSiteNumber() {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (siteNumber_ != 0) return siteNumber_;
        generation = generation_;
    }
    // Uses the cached configured host, not GetApiHost, which could return the override.
    const std::string host = CachedText(&CServiceContext::apiHost_, &CServiceContext::ComputeConfiguredHost);
    IServiceContextSource& source = Source();
    int site = 0;
    for (const auto& entry : kServiceHosts) {
        const std::string name = source.LoadString(entry.stringId);
        // Without the empty check, a missing string would match a host that is itself empty and
        // give a false site number.
        if (!name.empty() && name == host) {
            site = entry.siteNumber;
            break;
        }
    }
    std::lock_guard lock(mutex_);
    // A result of 0 is not stored, so an unknown host is looked up again on the next call.
    if (generation_ == generation && site != 0) siteNumber_ = site;
    return site;
}

std::string CServiceContext::ComputeBrandCode() {
    IServiceContextSource& source = Source();
    return source.IsResourceLibraryLoaded() ? source.LoadString(res::IDS_BRAND_CODE) : kDefaultBrandCode;
}

std::string CServiceContext::GetBrandCode() {
    return CachedText(&CServiceContext::brandCode_, &CServiceContext::ComputeBrandCode);
}

// The brand is computed directly, without filling the brand slot. The fixed prefix makes the
// result non-empty, so it is cached after the first call.
std::string CServiceContext::ComputeSourceId() {
    const std::string brand = ComputeBrandCode();
    char text[128];
    std::snprintf(text, sizeof text, "source_id=%s.%s.%02d.%02d.%02d", kProductCode, brand.c_str(),
                  kVersionMajor, kVersionMinor, kVersionBuild);
    return text;
}

std::string CServiceContext::GetSourceIdParameter() {
    return CachedText(&CServiceContext::sourceId_, &CServiceContext::ComputeSourceId);
}

std::string CServiceContext::ComputeMainWindowClassName() {
    return Source().LoadString(res::IDS_MAIN_WINDOW_CLASS);
}

std::string CServiceContext::GetMainWindowClassName() {
    return CachedText(&CServiceContext::mainWindowClassName_, &CServiceContext::ComputeMainWindowClassName);
}

std::string CServiceContext::GetResourceUrl(std::string_view name) {
    std::string base;
    {
        std::lock_guard lock(mutex_);
        base = resourceBase_;
    }
    if (base.empty()) {
        // The base is fixed by the first call, whichever name that call asked for.
        IServiceContextSource& source = Source();
        base = "res://" +
               (source.HasHtmlResource(name) ? source.GetResourceModulePath() : source.GetProgramPath());
        std::lock_guard lock(mutex_);
        // Another thread may have stored a base since the first check; the stored one wins, so
        // both callers build on the same address.
        if (resourceBase_.empty()) resourceBase_ = base;
        base = resourceBase_;
    }
    return name.empty() ? base : base + "/" + std::string(name);
}

// With no data folder the result stays empty and uncached, so the folder is found once a profile
// opens, without a Reset.
std::string CServiceContext::ComputeRichMessagesFolder() {
    const std::string data = Source().GetDataFolder();
    return data.empty() ? std::string() : data + "/RichMessages";
}

std::string CServiceContext::GetRichMessagesFolder() {
    return CachedText(&CServiceContext::richMessagesFolder_, &CServiceContext::ComputeRichMessagesFolder);
}

// Tries the shared folder, then the user's own, warning at each failure. The appended suffix keeps
// the result from being empty, so it is cached and later calls do not repeat the warnings until
// the cache is cleared.
std::string CServiceContext::ComputeCommonDataFolder() {
    IServiceContextSource& source = Source();
    std::string folder = source.GetCommonAppDataFolder();
    if (folder.empty()) {
        ShowWarningOnUi(
            "Warning. Unable to determine the Common Application Data path. Will attempt to use the user "
            "specific path.");
        folder = source.GetAppDataFolder();
        if (folder.empty())
            ShowWarningOnUi(
                "Unable to determine user specific path. You should restart Missivant and/or your computer. "
                "Contact support if errors persist.");
    }
    return folder + "/Quorvex Missivant Common/RT";
}

std::string CServiceContext::GetCommonDataFolder() {
    return CachedText(&CServiceContext::commonDataFolder_, &CServiceContext::ComputeCommonDataFolder);
}

int CServiceContext::GetMaxSinglePartChars() {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        // The range test doubles as the "already computed" test, since the cleared value 0 lies
        // outside it.
        if (maxSinglePartChars_ >= 1 && maxSinglePartChars_ <= kLongestSinglePart) return maxSinglePartChars_;
        generation = generation_;
    }
    // Missing, non-numeric or out-of-range strings, such as "0" or "161", give 160.
    const long long configured = LeadingNumber(Source().LoadString(res::IDS_MAX_SINGLE_PART_CHARS));
    const int value = configured >= 1 && configured <= kLongestSinglePart ? static_cast<int>(configured)
                                                                          : kLongestSinglePart;
    std::lock_guard lock(mutex_);
    if (generation_ == generation) maxSinglePartChars_ = value;
    return value;
}

// The settings are read on every call, so a changed concatenation setting takes effect without a
// Reset. The single-part limit applies when joining is off or the part count is unusable.
int CServiceContext::GetMaxMessageChars() {
    IServiceContextSource& source = Source();
    int value = 0;
    if (LeadingNumber(source.GetSetting("concatenation_enabled")) != 0) {
        // Three parts give 459 characters. Seven give 1071, which is above 918, so the single-part
        // limit is used instead. LeadingNumber stops early enough that this product cannot
        // overflow.
        const long long chars =
            LeadingNumber(source.GetSetting("concatenation_maxparts")) * kCharsPerConcatenatedPart;
        if (chars >= 1 && chars <= kLongestConcatenated) value = static_cast<int>(chars);
    }
    if (value == 0) value = GetMaxSinglePartChars();
    std::lock_guard lock(mutex_);
    maxMessageChars_ = value;
    return value;
}

bool CServiceContext::IsSignedOn() const {
    std::lock_guard lock(mutex_);
    return signedOn_;
}

void CServiceContext::SetSignedOn(bool signedOn) {
    std::lock_guard lock(mutex_);
    signedOn_ = signedOn;
}

int CServiceContext::GetMaxRichGroupSize() const {
    std::lock_guard lock(mutex_);
    return maxRichGroupSize_;
}

void CServiceContext::SetMaxRichGroupSize(int size) {
    std::lock_guard lock(mutex_);
    maxRichGroupSize_ = size;
}

int CServiceContext::GetMaxRichMessageSizeKB() const {
    std::lock_guard lock(mutex_);
    return maxRichMessageSizeKb_;
}

void CServiceContext::SetMaxRichMessageSizeKB(int sizeKb) {
    std::lock_guard lock(mutex_);
    maxRichMessageSizeKb_ = sizeKb;
}

int CServiceContext::GetScreenScale() const {
    std::lock_guard lock(mutex_);
    return screenScale_;
}

void CServiceContext::SetScreenScale(int percent) {
    if (percent < 1) return;
    std::lock_guard lock(mutex_);
    screenScale_ = percent;
}

// Clears the caches in one locked step, then the session values one by one, so another thread can
// briefly see empty caches beside the old signed-on flag.
void CServiceContext::Reset() {
    {
        std::lock_guard lock(mutex_);
        apiHost_.clear();
        sourceId_.clear();
        brandCode_.clear();
        richMessagesFolder_.clear();
        commonDataFolder_.clear();
        maxMessageChars_ = 0;
        maxSinglePartChars_ = 0;
        siteNumber_ = 0;
        // Marks computations still running as outdated, so that they do not refill the slots just
        // cleared.
        ++generation_;
    }
    // The setters lock the mutex themselves, so the block above has to end first; calling them
    // inside it would deadlock.
    SetSignedOn(false);
    SetMaxRichGroupSize(0);
    SetMaxRichMessageSizeKB(0);
}

int CServiceContext::IsReady() {
    // Every value is computed, also after one that is missing.
    const std::string texts[] = {GetSourceIdParameter(),   GetApiHost(),
                                 GetRichMessagesFolder(),  GetCommonDataFolder(),
                                 GetMainWindowClassName(), GetBrandCode()};
    const int maxMessageChars = GetMaxMessageChars();
    const int maxSinglePartChars = GetMaxSinglePartChars();
    // A configured host outside the table gives site 0 and so makes the context not ready, even
    // when an override supplies a usable API host.
    const int site = GetSiteNumber();
    for (const auto& text : texts)
        if (text.empty()) return 0;
    return maxMessageChars > 0 && maxSinglePartChars > 0 && site != 0 ? 1 : 0;
}

// Construction on first use is thread-safe in C++. The context starts on the default source until
// SetSource installs another.
CServiceContext& GetServiceContext() {
    static CServiceContext context;
    return context;
}

}  // namespace missivant
