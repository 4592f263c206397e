// Share modes of the Windows file API on POSIX: an exclusive open takes
// flock(LOCK_EX|LOCK_NB), a shared open LOCK_SH|LOCK_NB. A second exclusive open
// of the same file fails, in this process (separate open file descriptions) or another.
#pragma once

#include <cstdio>

namespace missivant {

enum class ShareMode { Exclusive, Shared };

// Takes the lock on an open descriptor without waiting; false when another holder conflicts.
bool LockDescriptor(int fd, ShareMode mode);
// Same, on the descriptor of an open C stream.
bool LockStream(std::FILE* stream, ShareMode mode);

}  // namespace missivant
