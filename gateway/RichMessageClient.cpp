/*
 * Holds a shared null client, built on first use, and the naming rule for batch records.
 */
#include "gateway/RichMessageClient.h"

namespace missivant {

CNullRichMessageClient& CNullRichMessageClient::Instance() {
    static CNullRichMessageClient client;
    return client;
}

std::string MakeLumicardBatchFileName(const std::string& fileBaseName) {
    return fileBaseName + ".rm5418";
}

}  // namespace missivant
