// The SQLite snapshot of a linked text or workbook file. No ODBC driver reads CSV,
// text or Excel files here, so such a file is copied into an SQLite database beside
// its link file and the source connects to that copy through the SQLite ODBC driver.
// Its connect string names the copy ("Database") and the original ("SOURCEFILE");
// the copy is made again whenever the original is newer.
//
// A text file gives one table named after the file; a workbook one table per
// worksheet. The first row names the columns (an empty or repeated name becomes
// "F<n>", n the column from 1); every value is text. Names reach SQL only quoted;
// values only as bound parameters. The copy is written to a temporary file first and
// renamed over the old one, so a failed refresh leaves the previous copy.
#pragma once

#include <string>

namespace missivant {

// Whether `connect` is a snapshot's (it has a SOURCEFILE key).
bool IsSnapshotConnect(const std::string& connect);
// Makes the copy of `source` at `snapshot`. False with a text for the user.
bool BuildFileSnapshot(const std::string& source, const std::string& snapshot, std::string& error);
// For a snapshot's connect string: makes the copy when it is missing or older than
// the original. True when nothing had to be done or the copy was made; a missing
// original keeps the copy there is (true) or fails when there is none.
bool RefreshFileSnapshot(const std::string& connect, std::string& error);

}  // namespace missivant
