// Localised texts and dialogs through the player's language service.
#pragma once
#include <windows.h>

#include "services.h"

// Finds the language service and asks it for the localised resource module.
void StartLanguageSupport(void);

HINSTANCE LangInstance(void);

// Texts of the string table by id, or null. Use the result at once; never keep it.
const wchar_t* LangStringW(int id);
// The text in `buffer` (cut to its capacity), or null; the caller may hold it.
const wchar_t* LangStringW(int id, wchar_t* buffer, int capacity);
const char* LangStringA(int id);

// CreateDialogParamW's form; the instance argument is ignored: the dialog comes
// from the localised module through the language service, or null.
HWND WINAPI CreateLocalisedDialog(HINSTANCE ignored, LPCWSTR dialogTemplate, HWND parent, DLGPROC proc,
                                  LPARAM initParam);

const size_t BOX_TITLE_CAPACITY = 256;
// The caption of the plug-in's message boxes, built on first use.
const wchar_t* BoxTitle(void);
