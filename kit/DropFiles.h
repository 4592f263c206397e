// Collects the paths of files dropped on a window (the window side is
// CDropFilesTarget, kit/ui/DropFilesTarget.h). Symbolic links and
// ".desktop" links are replaced by what they point to; then each path is kept
// when it is an accepted kind: a folder when folders are accepted, a regular
// file when files are accepted (and, with the filter on, its extension equals
// the filter's, compared without regard to case). A view that accepts drops
// derives from this class or holds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

class CDropFilesBase {
public:
    // Accept flags.
    static constexpr std::uint32_t kAcceptFiles = 1;
    static constexpr std::uint32_t kAcceptFolders = 2;
    static constexpr std::uint32_t kFilterByExtension = 16;

    CDropFilesBase() = default;
    virtual ~CDropFilesBase() = default;

    void SetAcceptFlags(std::uint32_t flags) { acceptFlags_ = flags; }
    std::uint32_t GetAcceptFlags() const { return acceptFlags_; }
    // The extension of the filter, with its dot (".csv").
    void SetExtensionFilter(const std::string& extension) { extensionFilter_ = extension; }
    const std::string& GetExtensionFilter() const { return extensionFilter_; }

    // Empties the path list, then keeps each accepted path of the drop (links
    // resolved) in the order dropped.
    void CollectDroppedFiles(const std::vector<std::string>& dropped);
    const std::vector<std::string>& GetDroppedPaths() const { return paths_; }
    int GetDroppedCount() const { return static_cast<int>(paths_.size()); }

    // The path a dropped path stands for: the target of a symbolic link, or the
    // local file a ".desktop" link (Type=Link, URL=file://...) names; the path
    // itself otherwise, or when the link cannot be read.
    static std::string ResolveLink(const std::string& path);
    // The local path of a "file://" URL (percent-decoded); empty when the URL is
    // not a local file URL.
    static std::string LocalPathOfFileUrl(const std::string& url);

private:
    bool Accepts(const std::string& path) const;

    std::uint32_t acceptFlags_ = kAcceptFiles;
    std::string extensionFilter_;
    std::vector<std::string> paths_;
};

}  // namespace missivant
