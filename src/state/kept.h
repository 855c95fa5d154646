// The kept positions of long files: for the most recent files left part-way,
// the play time to come back to, the file's length and when it was left, by
// full path. Held in memory from initialisation on; the file
// "corvane_positions.txt" beside the player's INI file is read at the load and
// again at each write, which merges what it finds there with the table, so that
// two players sharing one settings folder keep both players' places.
//
// File format (UTF-8, no mark needed, CRLF or LF line ends): a first line
// "Corvane kept positions 2", then one line per file, most recent first, its
// four fields separated by tabs: the place in milliseconds, the file's length
// in milliseconds (0: not known), when the place was left as a UTC date and
// time "2025-03-14T09:26:53Z" ("-": not known), and the full path. A file of
// the first format ("Corvane kept positions 1", lines of the milliseconds, a
// tab and the path) is read as lines of unknown length and date, and the next
// write makes it the second. A line the reader cannot take whole (a number not
// of 0 to 2147483647, a field missing, a date not of that form, a path that is
// invalid, over-long or not a file's, a last line without its line end, a path
// already read) is dropped and the rest kept. A file whose first line is
// neither header is not ours: nothing is read from it, and it is never written
// over nor deleted.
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
// then every routine below is a no-op and the finds answer -1. A file that is
// not ours, or that cannot be read whole (an open that fails for another reason
// than its absence, a read that fails part-way), makes it true with an empty
// table, and no write replaces that file in this run. Never a reason to fail
// the plug-in. A second call only answers whether the store is there.
bool LoadKeptPositions(void);

// The kept place of `path` in ms, as it was kept, or -1. Memory only: no
// allocation, no file access. Paths are compared whole as Windows compares them
// (ordinal, ignoring case: "C:\\A.mp3" and "c:\\a.MP3" are one file, "É" and
// "é" too), with no other normalisation.
int FindKeptPosition(const wchar_t* path);

// The time to jump to at the start of `path`, whose length is now `lengthMs`
// (0 or less: not known), or -1: not kept, or kept for a file of another
// length (both known, and more than 2 seconds or 1 % of the kept length apart,
// whichever is larger), which is another file under the same name. Otherwise
// the kept place less a rewind that grows with the time since it was left,
// never before 0. Memory only, as FindKeptPosition.
int FindKeptJump(const wchar_t* path, int lengthMs);

// Keeps `ms` (0 or more) for `path` as the most recent file, left now (the
// system's clock), with the file's length `lengthMs` (0 or less: not known),
// moving it to the front when kept already; beyond KEPT_FILES_MAX the oldest
// goes. Only a file's full path is kept: a drive letter, a colon and a
// separator, or two backslashes, a server, a separator and a share. A path
// that is no file's (a disc's track, an address), or that the file could not
// hold (over-long, a control character or half a surrogate pair), is not kept.
// Memory only, until the next write.
void KeepPosition(const wchar_t* path, int ms, int lengthMs);

// Takes `path` out of the table, and remembers for the rest of the run that it
// was forgotten now: a line of it the next writes find on disk, left before
// that, is not taken back. Memory only, until the next write.
void ForgetPosition(const wchar_t* path);

// Replaces the file whole, only when the table changed since the file was read
// or last written. The file is read again first and merged with the table: of
// each path, the line left most recently wins (the table's at a tie); a path
// this run forgot stays out unless kept again elsewhere since; a line this run
// read or wrote that is no longer there (another player forgot it, or a
// listener deleted it) goes from the table too; the KEPT_FILES_MAX most recent
// stay. Then a temporary file in the same folder is written, flushed and moved
// over the old one. A failure at any step (the file cannot be read again now,
// the temporary cannot be made, the move fails) leaves the old file as it was,
// removes the temporary, and leaves the change for the next write; a file that
// is no longer ours is left alone for the run. True when the file holds the
// table afterwards.
bool WriteKeptPositions(void);

// The removal of the saved settings: deletes the file (when it is ours), forgets
// every position, and keeps and writes nothing more for the rest of this run.
// Works whether or not the store was loaded.
void RemoveKeptPositions(void);
