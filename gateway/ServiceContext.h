// CServiceContext: where and under which identity the program talks to the
// service. It knows the API host and its site number, the source id sent with
// every request (also the agent text of every HTTP request), the brand code,
// the rich-message folders, the message length limits, and the values shared
// between threads (the signed-on flag and the rich-message limits learned from
// the service). One context lives for the whole run (`GetServiceContext`).
//
// Every value is computed on first use and cached; `Reset` forgets them after
// the network settings change or a profile closes. Cached values are read and
// written under the context's own lock and handed out as copies; the inputs
// (settings, resource strings, folders) are read outside the lock, and a value
// computed across a `Reset` is returned but not cached.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "gateway/HttpClient.h"
#include "gateway/ServiceContextSource.h"

namespace missivant {

// A row of the service's host table: the site number of a host, the dialling
// code that selects it (0: never selected by code; -1: every code not listed)
// and the string that holds the host's name (the names are deployment
// configuration, in the string table).
struct ServiceHostEntry {
    int siteNumber;
    int diallingCode;
    int stringId;
};

inline constexpr ServiceHostEntry kServiceHosts[] = {
    {1, 27, 25101},  // regional API host for dialling code 27
    {2, 44, 25102},  // regional API host for dialling code 44
    {3, -1, 25103},  // international API host
    {4, 1, 25104},   // regional API host for dialling code 1
    {5, 49, 25105},  // regional API host for dialling code 49
    {6, 34, 25106},  // regional API host for dialling code 34
    {7, 0, 25107},   // first community host (selected server only)
    {8, 0, 25108},   // second community host (selected server only)
    {9, 0, 25109},   // development host (selected server only)
};

class CServiceContext {
public:
    // `source` must outlive the context; nullptr uses a `DefaultServiceContextSource`.
    explicit CServiceContext(IServiceContextSource* source = nullptr);
    CServiceContext(const CServiceContext&) = delete;
    CServiceContext& operator=(const CServiceContext&) = delete;

    // Installs another source (the application's, once its settings and resources are loaded)
    // and forgets every cached value; nullptr returns to the default source.
    void SetSource(IServiceContextSource* source);

    // The host of the service's message interface. MISSIVANT_SERVICE_URL, when
    // set to a valid address, names the host the requests go to instead.
    std::string GetApiHost();
    // The table's host for a dialling code; the international host for any other code. Not cached.
    std::string GetRegionalHost(int diallingCode) const;
    // The site number of the configured API host (1..9), 0 for a host outside the
    // table. Cached once non-zero. A MISSIVANT_SERVICE_URL override changes where
    // requests go, not which site the account belongs to.
    int GetSiteNumber();
    // "source_id=QVRLN.<brand>.07.05.03"
    std::string GetSourceIdParameter();
    std::string GetBrandCode();
    std::string GetMainWindowClassName();
    std::string GetResourceUrl(std::string_view name);
    // "<data folder>/RichMessages"; empty while no profile's data folder is known.
    std::string GetRichMessagesFolder();
    std::string GetCommonDataFolder();
    int GetMaxSinglePartChars();
    int GetMaxMessageChars();

    bool IsSignedOn() const;
    void SetSignedOn(bool signedOn);
    int GetMaxRichGroupSize() const;
    void SetMaxRichGroupSize(int size);
    int GetMaxRichMessageSizeKB() const;
    void SetMaxRichMessageSizeKB(int sizeKb);
    int GetScreenScale() const;
    // The scale of the display the main window is placed on, in percent (values
    // below 1 are ignored). Kept by Reset; a new source sets it again.
    void SetScreenScale(int percent);

    // Forgets the API host, source id, brand code, folders, limits and site number,
    // and clears the signed-on flag and the rich-message limits. Keeps the resource
    // address base, the main window class name and the screen scale.
    void Reset();
    // Computes every value; 1 when all are present.
    int IsReady();

    // The service address of MISSIVANT_SERVICE_URL; false when it is unset or not a valid address.
    bool GetServiceUrlOverride(ServiceUrl& url) const;

private:
    IServiceContextSource& Source() const;
    std::string CachedText(std::string CServiceContext::*slot, std::string (CServiceContext::*compute)());
    std::string ComputeConfiguredHost();
    std::string ComputeSourceId();
    std::string ComputeBrandCode();
    std::string ComputeMainWindowClassName();
    std::string ComputeRichMessagesFolder();
    std::string ComputeCommonDataFolder();

    mutable std::mutex mutex_;
    IServiceContextSource* source_;
    std::uint64_t generation_ = 0;  // raised by every Reset

    std::string resourceBase_;
    std::string apiHost_;  // the configured host (without the MISSIVANT_SERVICE_URL override)
    std::string sourceId_;
    std::string mainWindowClassName_;
    std::string brandCode_;
    std::string richMessagesFolder_;
    std::string commonDataFolder_;
    int maxMessageChars_ = 0;
    int maxSinglePartChars_ = 0;
    int siteNumber_ = 0;
    bool signedOn_ = false;
    int maxRichGroupSize_ = 0;
    int maxRichMessageSizeKb_ = 0;
    int screenScale_ = 100;
};

// The program's one service context.
CServiceContext& GetServiceContext();

}  // namespace missivant
