// Remembering the position in long files (OPT_REMEMBER_LONG_FILES): the time a
// long file was left at is kept for its path, and the next start of that file
// from its beginning jumps back there, a little before it. The player names a
// file only as it starts it and tells its time only while the old state is
// still whole or in the stop record, so every moment below is noted as the
// hook sees it. While a file is followed, a timer of its own writes its place
// every minute of play and once into a pause, so that a crash loses little.
// Nothing here reads or writes a file unless the option is on, was on at
// initialisation or has been turned on since, and the player sends the stop
// record.
#pragma once
#include <windows.h>

#include "base/host_codes.h"

// Players before 5.57 send no stop record: a switch by double-click would leave
// no time behind, so the option is not offered there; nor on a system that
// cannot hold the store (Windows XP).
bool LongFilesSupported(void);
// At initialisation, after LoadSettings: loads the kept positions when the option is on.
void LoadLongFiles(void);
// After the options page took its boxes into the settings: the option turned
// on loads the store (once a run) and follows the file playing from now on,
// with no jump, for it is under way; turned off, nothing more is read or
// written, and the store stays as it is.
void TakeLongFilesOption(void);
// After the hook is installed: a file the startup sequence started before the
// hook could see its start is taken up as if its start had been seen.
void AdoptPlayingFile(void);
// After a close whose quit was refused: the file still playing is followed
// again from where it plays, with no jump.
void FollowPlayingFileAgain(void);
// Around the startup sequence's play of the entry it puts back at its saved
// time: that start is the sequence's, and gets no jump of its own.
void BeginRestoringStart(void);
void EndRestoringStart(void);

// HC_PLAYING_FILE_W: `path` is the player's own buffer, copied at once.
void NoteFileStarted(const wchar_t* path);
// Stop, next or previous, before the player leaves the file: it still answers
// for it, its time and length. (At a file's end NoteFileEnded reads them, and
// at a close LeaveAtClose.)
void NoteOldStateWhole(void);
// WM_WA_MPEG_EOF: the input ended the file. Its time then tells whether that
// was the file's end or an input that gave up part-way.
void NoteFileEnded(void);
// HC_STOP_PLAYING: the file is left; keeps, forgets and writes as it must.
void NoteFileStopped(const StopRecord* record);
// The close path, right after the final save: the file still playing is left
// now, and the kept positions are written with that save.
void LeaveAtClose(void);
// The player's quit: the follow's timer ends before the module can go.
void QuitLongFiles(void);
