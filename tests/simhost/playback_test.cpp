// What the simulated player tells its main window of playback, checked against
// the real player's order: the start notices, the stop notice and its record,
// a file's end, and what a subclass finds when each of them arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "simhost.h"

using namespace sim;
using namespace sim::code;

namespace {

HostOptions Model(DWORD version) {
  HostOptions options;
  options.version = version;
  return options;
}

// The tests that loop over these repeat every case for both releases, with one expected list for
// the two, so a difference in behaviour between them fails here.
const DWORD MODELS[] = {PLAYER_5_666, PLAYER_5_9};
const wchar_t* const FILES[] = {L"C:\\books\\a.mp3", L"C:\\books\\b.mp3", L"C:\\books\\c.mp3"};

// The argument order is turned round on the way: for WM_USER the code travels in lParam and its
// argument in wParam. An argument left out is sent as 0.
LRESULT Ask(Host& host, long code, WPARAM argument = 0) { return host.SendToMain(WM_USER, argument, code); }
// The id goes in wParam. It passes through the window's procedure, so once Watch has run, Watcher
// sees the command before the player does.
void Command(Host& host, long id) { host.SendToMain(WM_COMMAND, WPARAM(id), 0); }

// A subclass in front of the player's procedure, as a plug-in's is: at each
// message it watches it writes down what the player answers right then.
WNDPROC playerProc;
Host* watched;
std::vector<std::string> seen;
std::function<void(UINT, WPARAM, LPARAM)> onStartNotice;  // run inside the wide start notice
bool watchMisc;  // the posted misc notices too, with their kind
// The answer to the next-entry and previous-entry questions, instead of the player's own.
LRESULT entryAnswer = -1;
bool answerEntryQuestions;

// These questions go to the same main window and so pass through Watcher again, from inside
// Watcher. That ends only because Watched names none of the codes asked here; adding one of them
// there would make each line ask for another without end.
std::string State(Host& host) {
  LRESULT position = Ask(host, GET_LIST_POSITION);
  const wchar_t* entry = reinterpret_cast<const wchar_t*>(Ask(host, GET_ENTRY_FILE, WPARAM(position)));
  const char* narrow = reinterpret_cast<const char*>(Ask(host, GET_ENTRY_FILE_NARROW, WPARAM(position)));
  const wchar_t* playing = reinterpret_cast<const wchar_t*>(Ask(host, GET_PLAYING_FILE));
  char text[160];
  // A missing entry name prints as "-". A text longer than the buffer is cut at 159 characters,
  // which can happen with a long path; the short paths in FILES stay well below that.
  snprintf(text, sizeof text, "state %ld time %ld entry %s/%s playing %s", long(Ask(host, GET_PLAY_STATE)),
           long(Ask(host, GET_PLAY_TIME)), entry ? Narrow(entry).c_str() : "-", narrow ? narrow : "-",
           Narrow(playing).c_str());
  return text;
}

const char* Watched(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case command::STOP: return "stop";
      case command::NEXT_ENTRY: return "next";
      case command::PREVIOUS_ENTRY: return "previous";
    }
    return nullptr;
  }
  if (message == END_OF_FILE_MESSAGE) return "end of file";
  if (message == WM_CLOSE) return "WM_CLOSE";
  if (message == WM_ENDSESSION) return "WM_ENDSESSION";
  if (message != WM_USER) return nullptr;
  if (lParam == MISC_NOTICE) return watchMisc ? "misc" : nullptr;
  switch (lParam) {
    case FILE_ENDED: return "file ended";
    case PREVIOUS_QUESTION: return "previous entry?";
    case LIST_CHANGED: return "list changed";
    case HOOK_OK_TO_QUIT: return "ok to quit?";
    case PLAYING_FILE_NARROW: return "playing file (narrow)";
    case PLAYING_FILE: return "playing file";
    case STOPPED_PLAYING: return "stopped playing";
  }
  return nullptr;
}

LRESULT CALLBACK Watcher(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const char* name = Watched(message, wParam, lParam)) {
    std::string line = std::string(name) + ": ";
    if (message == WM_USER && lParam == PLAYING_FILE_NARROW) line += reinterpret_cast<const char*>(wParam);
    else if (message == WM_USER && lParam == PLAYING_FILE) {
      line += Narrow(reinterpret_cast<const wchar_t*>(wParam));
      // The pointer is the player's global name, the one GET_PLAYING_FILE hands out.
      if (LRESULT(wParam) != Ask(*watched, GET_PLAYING_FILE)) line += " (not the global name)";
    } else if (message == WM_USER && lParam == STOPPED_PLAYING) {
      const StopRecord* record = reinterpret_cast<const StopRecord*>(wParam);
      line += "{" + std::to_string(record->lastTimeMs) + ", " + std::to_string(record->fullstop) + "}";
    } else if (message == WM_USER && lParam == MISC_NOTICE) {
      seen.push_back(line + std::to_string(wParam));
      return CallWindowProcW(playerProc, window, message, wParam, lParam);
    }
    seen.push_back(line + " | " + State(*watched));
    if (message == WM_USER && lParam == PLAYING_FILE && onStartNotice) onStartNotice(message, wParam, lParam);
    if (message == WM_USER && (lParam == FILE_ENDED || lParam == PREVIOUS_QUESTION) && answerEntryQuestions) {
      return entryAnswer;
    }
  }
  return CallWindowProcW(playerProc, window, message, wParam, lParam);
}

void Watch(Host& host) {
  watched = &host;
  seen.clear();
  onStartNotice = nullptr;
  watchMisc = false;
  answerEntryQuestions = false;
  playerProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watcher)));
}

// Three files of 300 s; the second entry playing at 50 s.
void PlayingSecondAt50s(Host& host) {
  for (const wchar_t* file : FILES) host.player.playlist.push_back(file);
  // The length is set before the start, and 300000 is the time the end-of-file cases expect to
  // find.
  host.player.entryMs = 300000;
  host.player.position = 1;
  Command(host, command::PLAY);
  host.PlayTo(50000);
}

const char* const A = "C:\\books\\a.mp3";
const char* const B = "C:\\books\\b.mp3";
const char* const C = "C:\\books\\c.mp3";
// Must spell the text exactly as State does, since whole lines are compared. One name serves for
// both the wide and the narrow entry because the paths in FILES are plain ASCII.
std::string S(int state, long time, const char* entry, const char* playing) {
  return "state " + std::to_string(state) + " time " + std::to_string(time) + " entry " + entry + "/" + entry +
         " playing " + playing;
}
std::string Start(const char* file) { return "playing file (narrow): " + std::string(file) + " | " + S(1, 0, file, file); }
// A wide notice whose pointer is not the one GET_PLAYING_FILE answers gets a suffix in Watcher, so
// equality with this text checks the pointer as well.
std::string StartW(const char* file) { return "playing file: " + std::string(file) + " | " + S(1, 0, file, file); }
// The entry is the one the list stands on when the notice comes, not necessarily the one that was
// stopped: next from B expects Stop(50000, 0, C). In the cases below the second number is 0 for a
// command or a close, 1 when a file's end leads to another entry, and 2 when the list has run out.
std::string Stop(int last, int full, const char* entry) {
  return "stopped playing: {" + std::to_string(last) + ", " + std::to_string(full) + "} | " + S(0, -1, entry, entry);
}

// The move starts from the second entry playing at 50 s, with `seen` already emptied, and the list
// is everything it may add. A move that needs preparation clears the global `seen` itself, so that
// only the step under test is compared.
struct MoveCase {
  const char* name;
  std::function<void(Host&)> move;
  std::vector<std::string> seen;
};

// Every start and stop the player has, with what a subclass finds at each
// notice and at each moment before one: the old state whole until the old file
// is closed, the new entry named from then on at a switch, the old one at a close.
TEST(Playback, StartsAndStopsAsThePlayerTellsThem) {
  const std::string B50 = S(1, 50000, B, B);
  const MoveCase cases[] = {
      {"play while stopped starts the entry", [](Host& h) { Command(h, command::STOP); seen.clear(); Command(h, command::PLAY); },
       {Start(B), StartW(B)}},
      {"play while paused only un-pauses", [](Host& h) { Command(h, command::PAUSE); Command(h, command::PLAY); }, {}},
      {"play while playing restarts the entry from 0", [](Host& h) { Command(h, command::PLAY); },
       {Stop(50000, 0, B), Start(B), StartW(B)}},
      {"another position and play: the old file closed, the new one started",
       [](Host& h) { Ask(h, SET_LIST_POSITION, 2); Command(h, command::PLAY); },
       {Stop(50000, 0, C), Start(C), StartW(C)}},
      {"a double-click on another entry tells nothing before the old file is closed",
       [](Host& h) { h.DoubleClick(0); }, {Stop(50000, 0, A), Start(A), StartW(A)}},
      {"stop", [](Host& h) { Command(h, command::STOP); }, {"stop:  | " + B50, Stop(50000, 0, B)}},
      {"stop while paused", [](Host& h) { Command(h, command::PAUSE); seen.clear(); Command(h, command::STOP); },
       {"stop:  | " + S(3, 50000, B, B), Stop(50000, 0, B)}},
      {"next: the next entry's question first", [](Host& h) { Command(h, command::NEXT_ENTRY); },
       {"next:  | " + B50, "file ended:  | " + B50, Stop(50000, 0, C), Start(C), StartW(C)}},
      {"previous", [](Host& h) { Command(h, command::PREVIOUS_ENTRY); },
       {"previous:  | " + B50, "previous entry?:  | " + B50, Stop(50000, 0, A), Start(A), StartW(A)}},
      {"next while stopped: a stop told with nothing playing, nothing started",
       [](Host& h) { Command(h, command::STOP); seen.clear(); Command(h, command::NEXT_ENTRY); },
       {"next:  | " + S(0, -1, B, B), "file ended:  | " + S(0, -1, B, B), Stop(0, 0, C)}},
      {"the end of a file moves on",
       [](Host& h) { h.PlayToEnd(); },
       {"end of file:  | " + S(1, 300000, B, B), "file ended:  | " + S(1, 300000, B, B), Stop(0, 1, C), Start(C),
        StartW(C)}},
      {"the end of the list",
       [](Host& h) { h.DoubleClick(2); seen.clear(); h.PlayToEnd(); },
       {"end of file:  | " + S(1, 300000, C, C), "file ended:  | " + S(1, 300000, C, C), Stop(0, 2, C)}},
      {"an input that fails to open: no start, its end of file skips on",
       [](Host& h) { h.player.unopenable.insert(FILES[2]); h.DoubleClick(2); h.Pump(); },
       {Stop(50000, 0, C), "end of file:  | " + S(0, -1, C, C), "file ended:  | " + S(0, -1, C, C), Stop(0, 2, C)}},
      {"an input that fails to open before another entry: the next one starts",
       [](Host& h) { h.player.unopenable.insert(FILES[0]); h.DoubleClick(0); h.Pump(); },
       {Stop(50000, 0, A), "end of file:  | " + S(0, -1, A, A), "file ended:  | " + S(0, -1, A, A), Stop(0, 1, B),
        Start(B), StartW(B)}},
      {"an input that gives up part-way: its end of file comes there, and the player moves on",
       [](Host& h) { h.player.endsEarlyAtMs[FILES[1]] = 120000; h.PlayFor(600000); },
       {"end of file:  | " + S(1, 120000, B, B), "file ended:  | " + S(1, 120000, B, B), Stop(0, 1, C), Start(C),
        StartW(C)}},
      {"play tracking off: a start without notices",
       [](Host& h) { Ask(h, ALLOW_PLAY_TRACKING, 0); h.DoubleClick(0); }, {Stop(50000, 0, A)}},
      {"the close: the old entry still named",
       [](Host& h) { h.Exit(); },
       {"WM_CLOSE:  | " + B50, "ok to quit?:  | " + B50, Stop(50000, 0, B)}},
      {"the end of the session", [](Host& h) { h.EndSession(); },
       {"ok to quit?:  | " + B50, "WM_ENDSESSION:  | " + B50, Stop(50000, 0, B)}},
  };
  for (DWORD version : MODELS) {
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(PlayerName(version) + ": " + c.name);
      Host host(Model(version));
      Watch(host);
      PlayingSecondAt50s(host);
      EXPECT_EQ((std::vector<std::string>{Start(B), StartW(B)}), seen) << "the first start";
      seen.clear();
      c.move(host);
      host.Pump();
      EXPECT_EQ(c.seen, seen);
      EXPECT_TRUE(host.log.empty() || host.CountRequests(STOPPED_PLAYING) == 0) << "the player's own notices are not requests";
    }
  }
}

// Before 5.57 no stop notice comes; the starts are told the same.
TEST(Playback, NoStopNoticeBefore557) {
  // The two versions lie on either side of the change: 0x5056 must give three lines, 0x5057 the
  // same three and the stop notice.
  for (DWORD version : {DWORD(0x5056), DWORD(0x5057)}) {
    SCOPED_TRACE(PlayerName(version));
    Host host(Model(version));
    Watch(host);
    PlayingSecondAt50s(host);
    Command(host, command::STOP);
    std::vector<std::string> expected = {Start(B), StartW(B), "stop:  | " + S(1, 50000, B, B)};
    if (version >= FIRST_STOP_NOTICE) expected.push_back(Stop(50000, 0, B));
    EXPECT_EQ(expected, seen);
  }
}

// Inside the start notice the file is open: a jump is honoured; a start or a
// stop asked there is ignored.
TEST(Playback, InsideTheStartNotice) {
  struct Case {
    const char* name;
    std::function<void(Host&)> ask;
    long timeAfter;
    int stateAfter;
  } cases[] = {
      {"a jump", [](Host& h) { EXPECT_EQ(0, Ask(h, JUMP_TO_TIME, 120000)); }, 120000, play_state::PLAYING},
      {"stop", [](Host& h) { Command(h, command::STOP); }, 0, play_state::PLAYING},
      {"next", [](Host& h) { Command(h, command::NEXT_ENTRY); }, 0, play_state::PLAYING},
      {"play", [](Host& h) { Command(h, command::PLAY); }, 0, play_state::PLAYING},
      {"start of list", [](Host& h) { Command(h, command::START_OF_LIST); }, 0, play_state::PLAYING},
  };
  for (DWORD version : MODELS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(PlayerName(version) + ": " + c.name);
      Host host(Model(version));
      for (const wchar_t* file : FILES) host.player.playlist.push_back(file);
      Watch(host);
      bool asked = false;
      onStartNotice = [&](UINT, WPARAM, LPARAM) {
        // If the player did obey a start asked inside the notice, the new start would run this
        // hook again; the flag keeps the request to one. The lambda refers to locals of this pass,
        // and the next Watch replaces it.
        if (asked) return;
        asked = true;
        c.ask(host);
      };
      host.DoubleClick(1);
      host.Pump();
      EXPECT_TRUE(asked);
      EXPECT_EQ(c.timeAfter, Ask(host, GET_PLAY_TIME));
      EXPECT_EQ(c.stateAfter, Ask(host, GET_PLAY_STATE));
      EXPECT_EQ(1, Ask(host, GET_LIST_POSITION));
      int notices = 0;
      // Seven letters tell the notices from the commands: "stopped" does not match the "stop: "
      // line of the command, and "playing" matches both the narrow and the wide start. One stop
      // and these two make 3; the stop is told although nothing was playing before the
      // double-click.
      for (const std::string& line : seen) notices += line.compare(0, 7, "stopped") == 0 || line.compare(0, 7, "playing") == 0;
      EXPECT_EQ(3, notices) << "one stop and one start told, nothing more";
    }
  }
}

// The length: from the open input while playing (an unknown one is 0 s), the
// entry's cached one when stopped (-1 s unknown), and × 1000 for 105 with 2 stopped.
TEST(Playback, LengthsOfFilesAndStreams) {
  // For 1234567 ms the seconds are 1234 either way. Asked with 2, a playing file gives the exact
  // 1234567, a stopped one 1234 × 1000 = 1234000. By the same product the unknown -1 s of a
  // stopped stream becomes -1000.
  struct Case {
    const char* name;
    int lengthMs;
    bool playing;
    LRESULT seconds, milliseconds, jump;
  } cases[] = {
      {"a file playing: truncated", 1234567, true, 1234, 1234567, 0},
      {"a file stopped: its cached length", 1234567, false, 1234, 1234000, -1},
      {"a stream playing", -1, true, 0, -1, -1},
      {"a stream stopped", -1, false, -1, -1000, -1},
  };
  for (DWORD version : MODELS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(PlayerName(version) + ": " + c.name);
      Host host(Model(version));
      host.player.playlist = {L"C:\\long.mp3"};
      host.player.lengthsMs[L"C:\\long.mp3"] = c.lengthMs;
      if (c.playing) Command(host, command::PLAY);
      EXPECT_EQ(c.seconds, Ask(host, GET_PLAY_TIME, 1));
      EXPECT_EQ(c.milliseconds, Ask(host, GET_PLAY_TIME, 2));
      // The jump comes last because one that succeeds changes the play time. A stream refuses it
      // even while playing.
      EXPECT_EQ(c.jump, Ask(host, JUMP_TO_TIME, 5000));
    }
  }
}

// An input that knows the length only some way into the file answers as for a
// stream until then, while it plays; stopped, the entry's cached length stands.
TEST(Playback, AnInputThatTellsTheLengthLate) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(PlayerName(version));
    Host host(Model(version));
    host.player.playlist = {L"C:\\long.mp3"};
    host.player.entryMs = 1234567;
    host.player.lengthLateMs = 3000;
    Command(host, command::PLAY);
    EXPECT_EQ(0, Ask(host, GET_PLAY_TIME, 1));
    EXPECT_EQ(-1, Ask(host, GET_PLAY_TIME, 2));
    host.PlayFor(2999);
    EXPECT_EQ(0, Ask(host, GET_PLAY_TIME, 1));
    host.PlayFor(1);
    EXPECT_EQ(1234, Ask(host, GET_PLAY_TIME, 1));
    EXPECT_EQ(1234567, Ask(host, GET_PLAY_TIME, 2));
    Command(host, command::STOP);
    EXPECT_EQ(1234, Ask(host, GET_PLAY_TIME, 1));
  }
}

// The clock moves only when a test moves it; a stream plays on without an end.
TEST(Playback, TheClockTheTestsMove) {
  Host host;
  host.player.playlist = {L"C:\\a.mp3", L"http://radio/stream"};
  host.player.lengthsMs[L"http://radio/stream"] = -1;
  Command(host, command::PLAY);
  host.PlayTo(61000);
  EXPECT_EQ(61000, Ask(host, GET_PLAY_TIME));
  host.PlayTo(30000);
  EXPECT_EQ(61000, Ask(host, GET_PLAY_TIME)) << "time never runs back";
  Command(host, command::PAUSE);
  host.PlayFor(10000);
  EXPECT_EQ(61000, Ask(host, GET_PLAY_TIME)) << "paused, the time stands";
  // The command is a toggle: this second one resumes, and the file then plays to its end.
  Command(host, command::PAUSE);
  host.PlayToEnd();
  EXPECT_EQ(1, Ask(host, GET_LIST_POSITION));
  EXPECT_EQ(0, Ask(host, GET_PLAY_TIME));
  // Ten hours are 36000000 ms, which fits an int. With no known length, the PlayToEnd that follows
  // leaves both the state and the time as they are.
  host.PlayFor(10 * 3600 * 1000);
  host.PlayToEnd();
  EXPECT_EQ(play_state::PLAYING, Ask(host, GET_PLAY_STATE));
  EXPECT_EQ(10 * 3600 * 1000, Ask(host, GET_PLAY_TIME));
}

}  // namespace

namespace {

// The narrow start notice spells a name the ANSI code page cannot in its short
// 8.3 form; the wide one carries it whole.
TEST(Playback, NarrowNameOfAFileAnsiCannotSpell) {
  Host host;
  const std::wstring file = host.iniDirectory + L"\\\x4E66\x4E66 lecture.mp3";
  // The file has to exist on disk, since GetShortPathNameW fails for a path it cannot find.
  host.WriteFile(file, "x");
  wchar_t shortName[MAX_PATH];
  ASSERT_GT(GetShortPathNameW(file.c_str(), shortName, MAX_PATH), 0u);
  host.player.playlist = {file};
  Watch(host);
  Command(host, command::PLAY);
  char expected[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, shortName, -1, expected, MAX_PATH, nullptr, nullptr);
  ASSERT_EQ(2u, seen.size());
  // Only the start of the line is compared; the state behind the bar is left out, as this path's
  // length is not fixed and State may cut it.
  EXPECT_EQ(0u, seen[0].find("playing file (narrow): " + std::string(expected) + " |")) << seen[0];
  // WideCharToMultiByte puts '?' by default for a letter the code page lacks. The search stops at
  // the bar because the state behind it spells the name in other ways.
  EXPECT_EQ(std::string::npos, seen[0].substr(0, seen[0].find(" |")).find('?')) << "no letter lost";
  EXPECT_EQ(0u, seen[1].find("playing file: " + Narrow(file) + " |")) << seen[1];
}

}  // namespace

namespace {

std::vector<std::string> ListOf(const Host& host) {
  std::vector<std::string> list;
  for (const std::wstring& file : host.player.playlist) list.push_back(Narrow(file));
  return list;
}

// The player's own start from its command line: which list it plays, and
// whether it sends itself Play after the plug-ins' inits. The list filled
// before stands for the saved one.
TEST(PlayerStart, FromItsCommandLine) {
  const std::vector<std::string> SAVED = {"C:\\saved\\0.mp3", "C:\\saved\\1.mp3", "C:\\saved\\2.mp3"};
  struct Case {
    const wchar_t* arguments;
    std::vector<std::string> list;
    int position;
    bool plays;
  } cases[] = {
      {L"", SAVED, 2, false},
      {L"\"C:\\new\\a b.mp3\"", {"C:\\new\\a b.mp3"}, 0, true},
      {L"\"C:\\new\\a.mp3\" C:\\new\\b.mp3", {"C:\\new\\a.mp3", "C:\\new\\b.mp3"}, 0, true},
      {L"/ADD \"C:\\new\\a.mp3\"", {SAVED[0], SAVED[1], SAVED[2], "C:\\new\\a.mp3"}, 2, false},
      {L"/add C:\\new\\a.mp3", {SAVED[0], SAVED[1], SAVED[2], "C:\\new\\a.mp3"}, 2, false},
      {L"/HANDLE C:\\new\\a.mp3", {SAVED[0], SAVED[1], SAVED[2], "C:\\new\\a.mp3"}, 2, false},
      {L"/NEW /CLASS=other", SAVED, 2, false},
      {L"/PLAY", SAVED, 2, true},
      {L"/play C:\\new\\a.mp3", SAVED, 2, true},  // the switch takes the token after it along
      {L"/JUMPTO 5 C:\\new\\a.mp3", {"C:\\new\\a.mp3"}, 0, true},
      {L"C:\\skins\\blue.wsz", SAVED, 2, false},
      {L"C:\\new\\a.mp3 C:\\lang\\de.WLZ", {"C:\\new\\a.mp3"}, 0, true},
  };
  for (DWORD version : MODELS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(PlayerName(version) + ": [" + Narrow(c.arguments) + "]");
      Host host(Model(version));
      for (const std::string& file : SAVED) host.player.playlist.push_back(std::wstring(file.begin(), file.end()));
      host.player.position = 2;
      host.OpenWith(c.arguments);
      EXPECT_EQ(c.list, ListOf(host));
      EXPECT_EQ(c.position, host.player.position);
      EXPECT_EQ(play_state::STOPPED, host.player.state) << "stopped during the inits";
      EXPECT_EQ(L"\"" + ProgramPath() + L"\" " + c.arguments, host.commandLine);
      // Posted before the player's Play: it comes after it.
      PostMessageW(host.mainWindow, WM_USER, 0, GET_PLAY_STATE);
      Watch(host);
      host.InitsDone();
      EXPECT_EQ(c.plays ? play_state::PLAYING : play_state::STOPPED, host.player.state);
      if (c.plays) {
        const char* entry = c.list[size_t(c.position)].c_str();
        EXPECT_EQ((std::vector<std::string>{Start(entry), StartW(entry)}), seen);
      }
      auto posted = [&host] {
        return std::count_if(host.log.begin(), host.log.end(), [](const Request& r) { return r.via == Via::Posted; });
      };
      EXPECT_EQ(0, posted()) << "nothing posted ran before the player's Play";
      EXPECT_EQ(0, std::count_if(host.log.begin(), host.log.end(),
                                 [](const Request& r) { return r.message == WM_COMMAND; }))
          << "the player's own Play is no request";
      host.Pump();
      EXPECT_EQ(1, posted());
    }
  }
}

// A module the player loads reads the player's command line with
// GetCommandLineW, not the test program's: by default the program alone.
TEST(PlayerStart, ModulesReadThePlayersCommandLine) {
  Host host;
  EXPECT_EQ(L"\"" + ProgramPath() + L"\"", host.commandLine);
  host.OpenWith(L"/ADD \"C:\\x y.mp3\"");
  ASSERT_TRUE(host.Load(PluginPath()));
  // The plug-in's own import slot of the routine, as its code calls it.
  auto base = reinterpret_cast<BYTE*>(host.module);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  auto entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
      base + nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
  typedef LPWSTR(WINAPI * Routine)(void);
  Routine routine = nullptr;
  for (; entry->FirstThunk && !routine; ++entry) {
    auto names = reinterpret_cast<DWORD*>(base + entry->OriginalFirstThunk);
    auto slots = reinterpret_cast<Routine*>(base + entry->FirstThunk);
    for (int k = 0; names[k]; ++k) {
      if (!(names[k] & IMAGE_ORDINAL_FLAG32) && lstrcmpA(reinterpret_cast<char*>(base + names[k] + 2), "GetCommandLineW") == 0) {
        routine = slots[k];
      }
    }
  }
  ASSERT_NE(nullptr, routine) << "the plug-in imports GetCommandLineW";
  EXPECT_EQ(host.commandLine, std::wstring(routine()));
  EXPECT_NE(std::wstring(GetCommandLineW()), std::wstring(routine()));
}

// Play on an empty list while stopped brings up the open-file dialog and starts
// nothing; a position set past an empty list is none until an entry comes.
TEST(PlayerStart, AnEmptyList) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(PlayerName(version));
    Host host(Model(version));
    Watch(host);
    Command(host, command::PLAY);
    EXPECT_EQ(1, host.player.openFileDialogs);
    EXPECT_EQ(std::vector<std::string>{"open-file dialog shown"}, host.playbackEvents);
    EXPECT_TRUE(seen.empty());
    Ask(host, SET_LIST_POSITION, 0);
    EXPECT_EQ(0, Ask(host, GET_LIST_POSITION));
    Ask(host, SET_LIST_POSITION, 3);
    EXPECT_EQ(-1, Ask(host, GET_LIST_POSITION));
    EXPECT_EQ(0, Ask(host, GET_LIST_LENGTH));
    host.HandOver({FILES[0]}, true);
    EXPECT_EQ(0, Ask(host, GET_LIST_POSITION)) << "the first entry added";
    EXPECT_EQ(1, Ask(host, GET_LIST_LENGTH));
  }
}

// Files handed over by a second start of the player: the list cleared, each
// file added, position 0 started, every change told; with /ADD only appended.
TEST(PlayerStart, AListHandedToARunningPlayer) {
  const char* const X = "C:\\new\\x.mp3";
  const char* const Y = "C:\\new\\y.mp3";
  const std::string CHANGED = "list changed: ";
  for (DWORD version : MODELS) {
    for (bool add : {false, true}) {
      SCOPED_TRACE(PlayerName(version) + (add ? ": /ADD" : ": files"));
      Host host(Model(version));
      Watch(host);
      PlayingSecondAt50s(host);
      seen.clear();
      host.HandOver({L"C:\\new\\x.mp3", L"C:\\new\\y.mp3"}, add);
      std::vector<std::string> expected;
      if (add) {
        expected = {CHANGED + " | " + S(1, 50000, B, B), CHANGED + " | " + S(1, 50000, B, B)};
        EXPECT_EQ((std::vector<std::string>{A, B, C, X, Y}), ListOf(host));
      } else {
        expected = {CHANGED + " | state 1 time 50000 entry -/- playing " + B, CHANGED + " | " + S(1, 50000, X, B),
                    CHANGED + " | " + S(1, 50000, X, B), Stop(50000, 0, X), Start(X), StartW(X)};
        EXPECT_EQ((std::vector<std::string>{X, Y}), ListOf(host));
      }
      EXPECT_EQ(expected, seen);
      EXPECT_EQ(0, host.CountRequests(CLEAR_PLAYLIST_HANDED_OVER) + host.CountRequests(START_HANDED_OVER) +
                       host.CountRequests(LIST_CHANGED))
          << "the player's own messages are no requests";
    }
  }
}

// The next-entry question comes for Next and at a file's end, the previous-entry
// one for Previous, before the position moves, in any play state: the player's
// own answer (-1) moves as usual; an entry named plays, even from a stop.
TEST(PlayerStart, TheNextAndPreviousQuestions) {
  struct Case {
    const char* name;
    bool stopped;
    long move;  // a command, or 0 for the end of the file
    LRESULT answer;
    int position;
  } cases[] = {
      {"next, as usual", false, command::NEXT_ENTRY, -1, 2},
      {"next, answered 0", false, command::NEXT_ENTRY, 0, 0},
      {"previous, answered 2", false, command::PREVIOUS_ENTRY, 2, 2},
      {"previous while stopped, answered 2: it plays", true, command::PREVIOUS_ENTRY, 2, 2},
      {"previous while stopped, as usual: nothing plays", true, command::PREVIOUS_ENTRY, -1, 0},
      {"the end of a file, answered 0", false, 0, 0, 0},
  };
  for (DWORD version : MODELS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(PlayerName(version) + ": " + c.name);
      Host host(Model(version));
      Watch(host);
      PlayingSecondAt50s(host);
      if (c.stopped) Command(host, command::STOP);
      answerEntryQuestions = true;
      entryAnswer = c.answer;
      seen.clear();
      if (c.move) Command(host, c.move);
      else host.PlayToEnd();
      host.Pump();
      ASSERT_FALSE(seen.empty());
      const std::string question = c.move == command::PREVIOUS_ENTRY ? "previous entry?" : "file ended";
      const size_t at = 1;  // after the command, or the end of file itself
      ASSERT_LT(at, seen.size());
      EXPECT_EQ(question, seen[at].substr(0, question.size())) << seen[at];
      EXPECT_NE(std::string::npos, seen[at].find("entry C:\\books\\b.mp3")) << "asked before the position moves";
      EXPECT_EQ(c.position, Ask(host, GET_LIST_POSITION));
      const bool plays = !c.stopped || c.answer >= 0;
      EXPECT_EQ(plays ? play_state::PLAYING : play_state::STOPPED, Ask(host, GET_PLAY_STATE));
    }
  }
}

// The misc notices are posted, after the start's and stop's sent notices, in
// their order: the volume twice and the title twice at a start, then the status.
TEST(PlayerStart, TheMiscNoticesArePosted) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(PlayerName(version));
    Host host(Model(version));
    for (const wchar_t* file : FILES) host.player.playlist.push_back(file);
    Watch(host);
    watchMisc = true;
    Command(host, command::PLAY);
    EXPECT_EQ((std::vector<std::string>{Start(A), StartW(A)}), seen) << "nothing posted arrived yet";
    host.Pump();
    EXPECT_EQ((std::vector<std::string>{Start(A), StartW(A), "misc: 1", "misc: 1", "misc: 0", "misc: 0", "misc: 2"}),
              seen);
    seen.clear();
    Command(host, command::PAUSE);
    Command(host, command::PAUSE);
    host.Pump();
    EXPECT_EQ((std::vector<std::string>{"misc: 0", "misc: 7", "misc: 0", "misc: 8"}), seen);
    seen.clear();
    Command(host, command::STOP);
    host.Pump();
    EXPECT_EQ((std::vector<std::string>{"stop:  | " + S(1, 0, A, A), Stop(0, 0, A), "misc: 0", "misc: 2"}), seen);
    EXPECT_EQ(0, host.CountRequests(MISC_NOTICE)) << "the player's own posts are no requests";
  }
}

// A failed open of the only entry tells nothing at all; a hidden entry plays
// without a start notice and cannot seek, its sub-file named only by 3031.
TEST(PlayerStart, AFailedOnlyEntryAndAHiddenOne) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(PlayerName(version));
    {
      Host host(Model(version));
      host.player.playlist = {FILES[0]};
      host.player.unopenable.insert(FILES[0]);
      Watch(host);
      Command(host, command::PLAY);
      host.Pump();
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(play_state::STOPPED, Ask(host, GET_PLAY_STATE));
    }
    {
      Host host(Model(version));
      host.player.playlist = {FILES[0], FILES[1]};
      host.player.hiddenSubFiles[FILES[1]] = L"C:\\books\\b-part2.mp3";
      Watch(host);
      host.DoubleClick(1);
      host.Pump();
      EXPECT_EQ(std::vector<std::string>{Stop(0, 0, B)}, seen) << "no start notice for a hidden entry";
      EXPECT_EQ(play_state::PLAYING, Ask(host, GET_PLAY_STATE));
      EXPECT_EQ(-1, Ask(host, JUMP_TO_TIME, 5000));
      EXPECT_EQ("C:\\books\\b-part2.mp3", Narrow(reinterpret_cast<const wchar_t*>(Ask(host, GET_PLAYING_FILE))));
      EXPECT_EQ(B, Narrow(reinterpret_cast<const wchar_t*>(Ask(host, GET_ENTRY_FILE, 1))));
      host.DoubleClick(0);
      EXPECT_EQ(0, Ask(host, JUMP_TO_TIME, 5000)) << "a visible entry seeks again";
    }
  }
}

}  // namespace
