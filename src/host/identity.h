// The plug-in's own identity towards the player: the name it registers and the
// GUID of its language resources. Kept apart from the player's protocol
// (base/host_codes.h), which other plug-ins built on the framework share.
#pragma once
#include <windows.h>

// Registered through HC_REGISTER_NAME for the plug-in's own message. The player
// reads the name as narrow text and compares it without case.
#define STARTUP_MESSAGE_NAME "corvane"

// The plug-in's language identity, given to the language service's LANG_START;
// the string table's entry IDS_LANG_GUID holds the same GUID as text.
// {75854C46-1F1A-4FAE-B3FA-EEA6B253490E}
const GUID PluginLangGuid = {0x75854C46, 0x1F1A, 0x4FAE, {0xB3, 0xFA, 0xEE, 0xA6, 0xB2, 0x53, 0x49, 0x0E}};
