// The one rule for the state bits: a capture sets OPT_WAS_PAUSED for a paused
// player under OPT_RESTORE_PAUSED and OPT_WAS_STOPPED for a stopped one under
// OPT_PLAY_IF_NOT_STOPPED, and never clears either (the startup sequence does).
#pragma once
#include "base/host_codes.h"
#include "settings.h"

struct StateBitRule {
  DWORD option;       // the bit is kept only under this option
  LRESULT playState;  // the play state it stands for
  DWORD bit;
};
const StateBitRule STATE_BIT_RULES[] = {
    {OPT_RESTORE_PAUSED, PLAY_STATE_PAUSED, OPT_WAS_PAUSED},
    {OPT_PLAY_IF_NOT_STOPPED, PLAY_STATE_STOPPED, OPT_WAS_STOPPED},
};

// `playState()` gives the play state; it is asked once for each option that is
// on, and not at all when neither is, so a capture from the player asks nothing
// it does not use.
template <typename PlayState>
void CaptureStateBits(PlayState playState) {
  DWORD& flags = Settings().OptionFlags;
  for (const StateBitRule& rule : STATE_BIT_RULES) {
    if ((flags & rule.option) && playState() == rule.playState) flags |= rule.bit;
  }
}
