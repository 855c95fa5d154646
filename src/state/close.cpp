#include "close.h"

#include <windows.h>

#include "long_files.h"
#include "resume.h"
#include "run.h"
#include "save.h"
#include "settings.h"

namespace {
// Before the delayed start has run, a capture would take the player's own
// start-up state (stopped, time 0) over the saved one.
void SaveAsTheCloseWould(bool startPending, bool restart, bool final) {
  if (startPending) SaveLoadedState(final);
  else SaveState(!HasOption(OPT_ONLY_ON_RESTART) || restart, final);
}
}  // namespace

void ClosePath(bool restart) {
  const bool startPending = StartPending();
  // Ended first: a delayed start or the options page arriving later must not
  // start ticks whose markers would overwrite the final save, or whose routine
  // outlives the module.
  StopSaveTimer();
  ReportRunEvent(RUN_TIMER_ENDED);
  // The page takes its controls into the settings while it is destroyed, so they
  // are part of the save below.
  HWND page = OpenOptionsPage();
  if (page && IsWindow(page)) {
    DestroyWindow(page);
    SetOpenOptionsPage(nullptr);
  }
  SaveAsTheCloseWould(startPending, restart, true);
  LeaveAtClose();
  ClearLiveRecord();
}

void CloseRefused(void) {
  ReportRunEvent(RUN_CLOSE_REFUSED);
  // The live record comes back with the next tick.
  StartSaveTimer();
  FollowPlayingFileAgain();
}

void SessionNotEnding(void) {
  if (!FinalSaveMade()) SaveAsTheCloseWould(StartPending(), false, false);
}

void QuitRun(void) {
  StopSaveTimer();
  QuitLongFiles();
  ReportRunEvent(RUN_TIMER_ENDED);
}
