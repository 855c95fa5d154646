// The Windows logon entry: one value under the current user's Run key whose
// command line starts the player, optionally with a window class of its own.
#pragma once

// True when the value exists and its data fits the 1024-character buffer it is
// read into. Asks only for the right to read values, so that a key the user may
// read but not change still shows an entry that keeps starting the player.
bool RunEntryExists(void);

// Writes or replaces the value with the quoted path of the process's executable
// and, for a non-empty className, the argument /class="className". Nothing is
// written when the Run key cannot be opened for setting values (it is never
// created here) or when the executable's path does not fit its buffer.
void WriteRunEntry(const wchar_t* className);

// Removes the value; a missing value or a key that refuses the change is left as it is.
void DeleteRunEntry(void);
