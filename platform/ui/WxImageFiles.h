// IImageFiles on wxImage. Works without a display: wxImage needs only its
// handlers (added by the constructor). GIF output is quantised to 256 colours.
#pragma once

#include "platform/ImageFiles.h"

namespace missivant {

class WxImageFiles final : public IImageFiles {
public:
    WxImageFiles();
    bool GetSize(const std::string& path, int& width, int& height) override;
    bool Rescale(const std::string& source, const std::string& target, int width, int height) override;
};

}  // namespace missivant
