/*
 * Takes flock locks on descriptors or C streams without waiting.
 */
#include "platform/FileLock.h"

#include <sys/file.h>

#include <cerrno>

namespace missivant {

bool LockDescriptor(int fd, ShareMode mode) {
    const int op = (mode == ShareMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        // Only an interrupting signal causes a retry; a conflicting lock returns false at once.
        rc = ::flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool LockStream(std::FILE* stream, ShareMode mode) {
    return stream != nullptr && LockDescriptor(::fileno(stream), mode);
}

}  // namespace missivant
