// Resource ids: dialogs in the 100s, controls in the 1000s, strings by use.
// Shared by the .rc file, the code and the tests; every value stands here once.
#pragma once

// Dialog templates. Tab n of the options page uses IDD_PREFS_PAGE + 1 + n.
#define IDD_PREFS_PAGE 100
#define IDD_TAB_AUTOPLAY 101
#define IDD_TAB_EXTRA 102

// Dialog 100: the framework's tab container.
#define IDC_PAGE_TABS 1100

// Dialog 101, "Autoplay Options".
#define IDC_AUTOPLAY 1001
#define IDC_RESTORE_POSITION 1002
#define IDC_RESTORE_PAUSED 1003
#define IDC_CHECK_LENGTH 1004
#define IDC_RESHUFFLE 1005
#define IDC_OPEN_IF_EMPTY 1006
#define IDC_START_PAUSED 1007
#define IDC_PLAY_IF_NOT_STOPPED 1009
#define IDC_POSITION_NOTE 1012
#define IDC_RANDOM_FILE 1013
#define IDC_START_OF_LIST 1014
#define IDC_DELAY_AUTOPLAY 1015
#define IDC_RANDOMISE_LIST 1018
#define IDC_ONLY_ON_RESTART 1028

// Dialog 102, "Extra Options".
#define IDC_RUN_AT_LOGON 1008
#define IDC_CLASS_NAME 1016
#define IDC_CLASS_NAME_LABEL 1017
#define IDC_LOAD_ON_START 1019
#define IDC_LOAD_TEXT 1020
#define IDC_LOAD_BROWSE 1021
#define IDC_LOAD_CLEAR 1022
#define IDC_FORCE_FIRST_TRACK 1023
#define IDC_INTERVAL_LABEL 1024
#define IDC_INTERVAL 1025
#define IDC_INTERVAL_SPIN 1026
#define IDC_LOAD_HELP 1027
#define IDC_SAVE_SELECTION 1029
#define IDC_ABOUT 1030
#define IDC_RESUME_AFTER_CRASH 1031
#define IDC_REMEMBER_LONG_FILES 1032

// String table (language 2057).
#define IDS_BROWSE_TITLE 24
#define IDS_SAVE_NOTHING_ELSE 30
#define IDS_SAVE_PLAYLIST 31
#define IDS_SAVE_PLAYLIST_AND_SETTINGS 32
#define IDS_UNINSTALL_QUESTION 33
#define IDS_DESCRIPTION 34
#define IDS_TAB_AUTOPLAY 37
#define IDS_TAB_EXTRA 38
#define IDS_HELP_1 39
#define IDS_HELP_2 40
#define IDS_HELP_3 41
#define IDS_HELP_4 42
#define IDS_HELP_5 43
#define IDS_HELP_6 44
#define IDS_PAGE_NAME 45
#define IDS_ABOUT 46
#define IDS_LANG_GUID 65535
