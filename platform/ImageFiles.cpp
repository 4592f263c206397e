/*
 * Hands out one process-wide image implementation through an atomic pointer; while that pointer is
 * null, callers get a fallback whose two calls return false and leave the outputs untouched.
 */
#include "platform/ImageFiles.h"

#include <atomic>

namespace missivant {

namespace {

class NullImageFiles final : public IImageFiles {
public:
    bool GetSize(const std::string&, int&, int&) override { return false; }
    bool Rescale(const std::string&, const std::string&, int, int) override { return false; }
};

NullImageFiles g_null;
std::atomic<IImageFiles*> g_files{nullptr};

}  // namespace

IImageFiles& ImageFiles() {
    IImageFiles* files = g_files.load();
    return files ? *files : g_null;
}

void SetImageFiles(IImageFiles* files) {
    g_files.store(files);
}

}  // namespace missivant
