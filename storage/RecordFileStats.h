// How many opens the record-file engine (CISAMFile) has tried in this process, so
// that a test can show that a path reads no record file. Any thread.
#pragma once

namespace missivant {

long RecordFileOpenAttempts();

}  // namespace missivant
