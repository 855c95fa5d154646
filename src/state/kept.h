// The kept positions of long files: for the most recent files left part-way,
// the play time to come back to, by full path. Held in memory from
// initialisation on; the file "corvane_positions.txt" beside the player's INI
// file is read once and replaced whole by each write.
//
// File format (UTF-8, no mark needed, CRLF or LF line ends): a first line
// "Corvane kept positions 1", then one line per file, most recent first:
// the milliseconds in decimal, a tab, the full path. A line the reader cannot
// take whole (not a number of 0 to 2147483647, no tab, an invalid or over-long
// path, a last line without its line end, a path already read) is dropped and
// the rest kept. A file whose first line is not that one is not ours: nothing
// is read from it, and it is never written over nor deleted.
#pragma once
#include <stddef.h>

// The most files kept; keeping one more drops the oldest.
const int KEPT_FILES_MAX = 500;
// Units of a path with its terminator. A longer path is never kept: cut, it
// would name another file.
const size_t KEPT_PATH_CAPACITY = 1024;

// Whether this system can hold a store at all: the comparison of paths as
// Windows makes it came with Vista.
bool KeptPositionsPossible(void);

// At initialisation: allocates the table (once per module load), finds the file
// in the player's INI directory and reads it. False when there is no store for
// this run (no usable folder, no memory, a system without ordinal compare):
// then every routine below is a no-op and FindKeptPosition answers -1. A file
// that cannot be read as ours makes it true with an empty table, and no write
// replaces that file. Never a reason to fail the plug-in. A second call only
// answers whether the store is there.
bool LoadKeptPositions(void);

// The kept time of `path` in ms, or -1. Memory only: no allocation, no file
// access. Paths are compared whole as Windows compares them (ordinal, ignoring
// case: "C:\\A.mp3" and "c:\\a.MP3" are one file, "É" and "é" too), with no
// other normalisation.
int FindKeptPosition(const wchar_t* path);

// Keeps `ms` (0 or more) for `path` as the most recent file, moving it to the
// front when kept already; beyond KEPT_FILES_MAX the oldest goes. A path that
// the file could not hold (empty, over-long, a control character or half a
// surrogate pair) is not kept. Memory only, until the next write.
void KeepPosition(const wchar_t* path, int ms);

// Takes `path` out of the table. Memory only, until the next write.
void ForgetPosition(const wchar_t* path);

// Replaces the file whole with the table, only when the table changed since
// the file was read or last written: a temporary file in the same folder is
// written, flushed and moved over the old one. A failure at any step leaves the
// old file as it was, removes the temporary, and leaves the change for the
// next write. True when the file holds the table afterwards.
bool WriteKeptPositions(void);

// The removal of the saved settings: deletes the file (when it is ours), forgets
// every position, and keeps and writes nothing more for the rest of this run.
// Works whether or not the store was loaded.
void RemoveKeptPositions(void);
