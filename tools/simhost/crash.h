// A plug-in that faults ends the session with an exit code of its own and one
// line naming the plug-in and the step, instead of whatever the process did
// next (Wine swallows a fault in a window procedure, and a stack overflow left
// no stack to report on).
#pragma once

namespace runner {

// From now on, a fault in a plug-in's code, in no module at all (a call through
// a bad pointer or into an unloaded module), a stack overflow, or any fault that
// nothing handles, ends the process with the runner's CRASHED code.
void GuardAgainstCrashes();
// What the session runs now, in words ("configuration"), and the file name of
// the plug-in it calls ("" when the step calls them all); told when a fault ends it.
void NoteStep(const char* step, const char* plugin);

}  // namespace runner
