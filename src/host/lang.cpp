#include "lang.h"

#include "base/host_codes.h"
#include "base/module.h"
#include "base/text.h"
#include "base/version.h"
#include "identity.h"
#include "resources/resource.h"
#include "test_seams.h"

using namespace corvane;

namespace {
ServiceObject* langService;
HINSTANCE langInstance;
wchar_t boxTitle[BOX_TITLE_CAPACITY];

INT_PTR AskString(int code, int id, void* buffer, int capacity) {
  HINSTANCE plugin = PluginInstance();
  void* params[] = {&langInstance, &plugin, &id, &buffer, &capacity};
  return CallService(langService, code, params, 5);
}
}  // namespace

void StartLanguageSupport(void) {
  langService = QueryService(LangServiceGuid, nullptr);
  HINSTANCE plugin = PluginInstance();
  void* params[] = {&plugin, const_cast<GUID*>(&PluginLangGuid)};
  langInstance = reinterpret_cast<HINSTANCE>(CallService(langService, LANG_START, params, 2));
}

ServiceObject* LangService(void) { return langService; }
HINSTANCE LangInstance(void) { return langInstance; }

const wchar_t* LangStringW(int id) { return LangStringW(id, nullptr, 0); }

const wchar_t* LangStringW(int id, wchar_t* buffer, int capacity) {
  auto text = reinterpret_cast<const wchar_t*>(AskString(LANG_STRING_W, id, buffer, capacity));
  if (!buffer || capacity <= 0) return text;
  // A service may answer from its own storage although given a buffer; the
  // caller holds the text in its buffer, past the service's next answer.
  if (text && text != buffer) TextCopy(buffer, size_t(capacity), text);
  // A service that fills the whole buffer leaves no terminator; the text is then cut.
  buffer[capacity - 1] = 0;
  return text ? buffer : nullptr;
}

const char* LangStringA(int id) { return reinterpret_cast<const char*>(AskString(LANG_STRING_A, id, nullptr, 0)); }

HWND WINAPI CreateLocalisedDialog(HINSTANCE, LPCWSTR dialogTemplate, HWND parent, DLGPROC proc, LPARAM initParam) {
  HINSTANCE plugin = PluginInstance();
  void* params[] = {&langInstance, &plugin, &dialogTemplate, &parent, &proc, &initParam};
  return reinterpret_cast<HWND>(CallService(langService, LANG_CREATE_DIALOG_W, params, 6));
}

const wchar_t* BoxTitle(void) {
  if (!boxTitle[0]) {
    // A language pack without string 34 still gets a recognisable caption.
    const wchar_t* tmpl = LangStringW(IDS_DESCRIPTION);
    if (!tmpl) tmpl = L"Corvane v%s";
    const wchar_t* args[] = {PLUGIN_VERSION_W};
    FormatTemplate(boxTitle, BOX_TITLE_CAPACITY, tmpl, args, 1);
  }
  return boxTitle;
}
