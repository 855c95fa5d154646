// A plug-in that faults ends the session with an exit code of its own and one
// line naming the plug-in and the step, instead of whatever the process did
// next (Wine swallows a fault in a window procedure, and a stack overflow left
// no stack to report on).
#pragma once
#include <windows.h>

namespace runner {

// From now on, a fault in a plug-in's code, in no module at all (a call through
// a bad pointer or into an unloaded module), a stack overflow, or any fault that
// nothing handles, ends the process with the runner's CRASHED code, or with the
// code of a failure noted before it (NoteFailure: the first failure decides).
void GuardAgainstCrashes();
// The session's first failure: its exit code and its one-line reason, told
// before the crash's own line when a fault ends the session later.
void NoteFailure(int code, const char* reason);
// A plug-in loaded into the player: when a fault in no plug-in's code comes in
// a step that calls them all, the loaded ones are the suspects.
void NoteLoaded(HMODULE module);
// The player's folder for this session (its INI folder, in Temp), removed when
// a fault ends the process, since the player's own end never comes then.
void NoteSessionFolder(const wchar_t* folder);
// What the session runs now, in words ("configuration"), and the file name of
// the plug-in it calls ("" when the step calls them all); told when a fault ends it.
void NoteStep(const char* step, const char* plugin);

}  // namespace runner
