/*
 * Looks up page records and reports the layout version.
 */
#include "framework.h"

// Null without a current table or for an out-of-range index.
PageRecord* __cdecl PrefsPageRecord(int page) { return PageAt(CurrentPrefsTable(), page); }

int __cdecl PrefsLayoutVersion(void) { return PREFS_LAYOUT_VERSION; }
