#include "lifecycle.h"

#include "base/host_codes.h"
#include "base/host_info.h"
#include "base/module.h"
#include "base/text.h"
#include "host/lang.h"
#include "host/requests.h"
#include "host/services.h"
#include "one_copy.h"
#include "options_page.h"
#include "resources/resource.h"
#include "startup/command_line.h"
#include "startup/hook.h"
#include "startup/message.h"
#include "startup/sequence.h"
#include "state/close.h"
#include "state/long_files.h"
#include "state/resume.h"
#include "state/save.h"
#include "state/settings.h"

using namespace corvane;

namespace {
const size_t DESCRIPTION_CAPACITY = 260;
char description[DESCRIPTION_CAPACITY];

bool HostTooOld(const char* caption) {
  if (GetHostVersion(HostWindow()) >= HOST_VERSION_OLDEST) return false;
  MessageBoxA(HostWindow(),
              "This plug-in requires Winamp v5.5 and up for it to work.\t\n"
              "Please upgrade your Winamp client to be able to use this.",
              caption, MB_OK | MB_ICONINFORMATION);
  return true;
}

void LocaliseDescription(PluginDescriptor& descriptor) {
  // Without a localised template the built-in description stays.
  const char* tmpl = LangStringA(IDS_DESCRIPTION);
  if (!tmpl) return;
  const char* args[] = {PLUGIN_VERSION_A};
  FormatTemplate(description, DESCRIPTION_CAPACITY, tmpl, args, 1);
  descriptor.description = description;
}

// True when the start was posted: the hook then starts the timer after it.
// Files the user named are the player's to play: nothing is put back or posted.
bool StartAutoplay(bool playerPlaysNamedFiles) {
  if (playerPlaysNamedFiles) {
    StandAsideFromStart();
    return false;
  }
  if (HasOption(OPT_DELAY_AUTOPLAY) && QueueDelayedStart()) return true;
  RunStartupSequence();
  // Without a message of its own the plug-in cannot post the repeated seek.
  if (HasStartupMessage() && IsCurrentEntryWma()) PostHost(StartupMessage(), STARTUP_REPEAT_SEEK);
  return false;
}
}  // namespace

int PluginInit(PluginDescriptor& descriptor) {
  // Two copies would both hold the volume at 0 and post it back, the later
  // one the 0 it found, and both would register a page and save the same keys.
  if (AnotherCopyRuns()) return 1;
  if (HostTooOld(descriptor.description)) return 1;

  auto manager = reinterpret_cast<ServiceObject*>(AskHost(HC_GET_SERVICE_MANAGER, 0));
  if (reinterpret_cast<INT_PTR>(manager) == 1) manager = nullptr;
  if (!manager) return 1;
  SetServiceManager(manager);

  SetPluginInstance(descriptor.instance);
  // Nothing below stops early: from here on this copy runs the player.
  ClaimPlayer();
  // A player without a language service still runs the plug-in; every localised
  // text is then null.
  StartLanguageSupport();
  LocaliseDescription(descriptor);

  RegisterStartupMessage();

  // The player's own start: opened with files, it has not loaded its saved
  // list, and plays them itself after every plug-in's init.
  const bool playerPlaysNamedFiles = PlayerPlaysNamedFiles(ReadCommandLine(GetCommandLineW()));
  ChooseSettingsFile();
  LoadSettings();
  ResumeAfterCrash();
  LoadLongFiles();
  RegisterOptionsPage();

  // The posted messages of the trigger reach the hook: the message loop only
  // delivers them after this routine has returned.
  bool posted = StartAutoplay(playerPlaysNamedFiles);
  InstallMainWindowHook();
  if (!posted) AdoptPlayingFile();
  if (!posted) StartSaveTimer();
  return 0;
}

void PluginConfig(void) { OpenOptionsPrefs(); }

void PluginQuit(void) {
  QuitRun();
  ReleasePlayer();
  RemoveMainWindowHook();
  RemoveOptionsPage();
}
