// The simulator's version service: the reply of get_version, the status codes
// received by register_version, and the folder from which the description
// documents and installers are served (GET of any other path on the host).
// Guarded by its own lock.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace missivant::sim {

class SimVersions {
public:
    void SetReply(std::string xml);
    std::string Reply() const;
    // Files under this folder are served at "/<relative path>"; empty: none.
    void SetFilesFolder(std::string folder);
    std::string FilesFolder() const;
    void AddStatus(int code);
    std::vector<int> Statuses() const;
    void ClearStatuses();

private:
    mutable std::mutex mutex_;
    std::string reply_ =
        "<?xml version=\"1.0\" "
        "encoding=\"utf-8\"?><version><ver_allow_update>false</ver_allow_update></version>";
    std::string folder_;
    std::vector<int> statuses_;
};

}  // namespace missivant::sim
