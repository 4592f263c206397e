/*
 * Supplies the one shared object that performs no update work.
 */
#include "gateway/UpdateServices.h"

namespace missivant {

CNullUpdateServices& CNullUpdateServices::Instance() {
    static CNullUpdateServices services;
    return services;
}

}  // namespace missivant
