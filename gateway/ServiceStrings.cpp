/*
 * Looks up the service's texts by id in the resource library.
 */
#include "gateway/ServiceStrings.h"

#include "storage/ResourceLibrary.h"

namespace missivant {

std::string ServiceString(int id) {
    return GetResourceLibrary().LoadString(id);
}

}  // namespace missivant
