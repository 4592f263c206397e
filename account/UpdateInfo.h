// CUpdateInfo: one answer of the version service (is a newer version offered,
// which, how big, where) read from the service's XML reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

// The hash that identifies this version to the version service (7.5 rev 3).
inline constexpr int kThisVersionHash = 7503;

struct CUpdateInfo {
    bool error = false;           // no answer could be had; description holds why
    bool updateAllowed = false;   // ver_allow_update
    int major = 0;                // ver_major
    int minor = 0;                // ver_minor
    int revision = 0;             // ver_revision
    int versionHash = 0;          // ver_hash; compared with "NoUpdateVerHash"
    int crc = 0;                  // ver_CRC
    int exactBytes = 0;           // ver_exact_bytes; 0: no download offered
    std::string description;      // ver_update_desc
    std::string descriptionHtml;  // ver_update_desc_html: the document's name, then the document
    std::string path;             // ver_path
    std::string fileName;         // ver_file_name
    std::int64_t released = 0;    // ver_date_released, seconds since 1970

    // Reads the reply; false (and the answer untouched) when it is not XML.
    bool ParseXml(std::string_view reply);
};

}  // namespace missivant
