/*
 * Supplies the one shared notices object that drops every notice.
 */
#include "gateway/TransferNotices.h"

namespace missivant {

CNullTransferNotices& CNullTransferNotices::Instance() {
    static CNullTransferNotices notices;
    return notices;
}

}  // namespace missivant
