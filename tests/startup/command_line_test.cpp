// The player's command line read by the player's rules: whether it names files
// to play, and whether /ADD or /HANDLE keeps the saved list.
#include <gtest/gtest.h>

#include "startup/command_line.h"

namespace {

struct Case {
  const wchar_t* text;
  bool namesFiles;
  bool adds;
};

const Case CASES[] = {
    {nullptr, false, false},
    {L"", false, false},
    {L"\"C:\\Program Files\\Player\\player.exe\"", false, false},
    {L"player.exe", false, false},
    {L"\"C:\\Program Files\\Player\\player.exe\"   ", false, false},
    // Files: quoted, bare, several; the program's own quotes are not an argument's.
    {L"\"C:\\Program Files\\Player\\player.exe\" \"C:\\My Music\\a.mp3\"", true, false},
    {L"player.exe C:\\a.mp3 C:\\b.mp3", true, false},
    {L"\"C:\\player\\x.exe\"C:\\a.mp3", true, false},
    {L"player.exe \"\"", false, false},
    // Switches, any case, skipped; /ADD and /HANDLE noted wherever among them.
    {L"player.exe /ADD \"C:\\a.mp3\"", true, true},
    {L"player.exe /add C:\\a.mp3", true, true},
    {L"player.exe /NEW /Handle C:\\a.mp3", true, true},
    {L"player.exe /NEW /CLASS=Other /CONFIG=C:\\cfg", false, false},
    {L"player.exe /ADD", false, true},
    {L"player.exe /ADDED C:\\a.mp3", true, false},
    // The transport switches take the token after them along.
    {L"player.exe /PLAY", false, false},
    {L"player.exe /PLAY C:\\a.mp3", false, false},
    {L"player.exe /play C:\\a.mp3 C:\\b.mp3", true, false},
    {L"player.exe /JUMPTO 10 C:\\a.mp3", true, false},
    {L"player.exe /StopAfter \"C:\\a b.mp3\"", false, false},
    {L"player.exe /PREV x /PAUSE x /STOP x /NEXT x /STOPFADE x /STOPAFTER x /STARTMIN x /STARTMAX x /CLEAR x "
     L"/SHUFFLE x",
     false, false},
    {L"player.exe /SHUFFLE 1 /ADD C:\\a.mp3", true, true},
    // Only leading switches are switches: after a file a slash is a name.
    {L"player.exe C:\\a.mp3 /ADD", true, false},
    // Skins and language packs are installed, not played.
    {L"player.exe C:\\skins\\blue.wsz", false, false},
    {L"player.exe \"C:\\skins\\blue.WAL\" C:\\lang\\de.wlz", false, false},
    {L"player.exe C:\\skins\\blue.wsz C:\\a.mp3", true, false},
    {L"player.exe C:\\a.wsz.mp3", true, false},
    {L"player.exe .wsz", false, false},
    {L"player.exe wsz", true, false},
    // Quoting as the system splits it: an escaped quote stays in the token, so the
    // switch is not /ADD; 2n backslashes before a quote close it.
    {L"player.exe \"/ADD\" C:\\a.mp3", true, true},
    {L"player.exe /ADD\\\" C:\\a.mp3", true, false},
    {L"player.exe \"C:\\dir\\\\\" /ADD", true, false},
    {L"player.exe \"C:\\skin \"\"x\"\".wsz\"", false, false},
    {L"player.exe \"C:\\skin.wsz\\\"\"", true, false},
    {L"player.exe\t/add\tC:\\a.mp3", true, true},
    // A long token is no switch of the list, and its end is still read.
    {L"player.exe /ADDADDADDADDADDADDADD C:\\a.mp3", true, false},
    {L"player.exe C:\\a-very-long-folder-name\\and-a-longer-file-name.wsz", false, false},
};

TEST(CommandLine, ReadByThePlayersRules) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.text ? testing::PrintToString(std::wstring(c.text)) : "null");
    CommandLineStart start = ReadCommandLine(c.text);
    EXPECT_EQ(c.namesFiles, start.namesFiles);
    EXPECT_EQ(c.adds, start.adds);
    EXPECT_EQ(c.namesFiles && !c.adds, PlayerPlaysNamedFiles(start));
  }
}

}  // namespace
