// Image files for the engine: reading an image's pixel size and writing a
// stretched copy as JPEG, PNG or GIF. The engine (rich pages) calls the
// installed IImageFiles; the program installs the wx implementation
// (platform/ui/WxImageFiles.h). Without one, no file reads as an image and
// every rescale fails. Implementations may be called from worker threads.
#pragma once

#include <string>

namespace missivant {

class IImageFiles {
public:
    virtual ~IImageFiles() = default;
    // The pixel size of an image file; false when it does not load as an image.
    virtual bool GetSize(const std::string& path, int& width, int& height) = 0;
    // Loads `source`, stretches all of it to exactly width x height and saves it at
    // `target`: JPEG when the target ends in "jpg", PNG for "png", GIF otherwise
    // (GIF reduced to a 256-colour palette). False when any step fails.
    virtual bool Rescale(const std::string& source, const std::string& target, int width, int height) = 0;
};

IImageFiles& ImageFiles();
// Installs `files` (nullptr: the null implementation). It must outlive its use.
void SetImageFiles(IImageFiles* files);

}  // namespace missivant
