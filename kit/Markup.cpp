/*
 * Builds an image source from its id: 7 gives memory:markup-image-7.png.
 */
#include "kit/Markup.h"

namespace missivant {

std::string MarkupImageSource(int id) {
    return "memory:markup-image-" + std::to_string(id) + ".png";
}

}  // namespace missivant
