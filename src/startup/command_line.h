// What the player's own command line asks of its start, read by the player's
// rules: it has not loaded its saved list when it names files to play.
#pragma once

struct CommandLineStart {
  // Something is left to play after the leading switches, the tokens the
  // transport switches take along, and the skins and language packs.
  bool namesFiles;
  // /ADD or /HANDLE: those files are added to the saved list, which stands.
  bool adds;
};

// `text` is the whole command line, the program first, as GetCommandLineW
// answers it; null is the program alone.
CommandLineStart ReadCommandLine(const wchar_t* text);

// The player plays the files named and the start has nothing to put back.
inline bool PlayerPlaysNamedFiles(const CommandLineStart& start) { return start.namesFiles && !start.adds; }
