// The player's service manager, the language service's factory and the language
// service. Their dispatch method is a C++ virtual method of the player: thiscall,
// the object in ECX and the arguments popped by the callee, so a plug-in that
// calls with another convention breaks its own stack.
#include <cstdio>
#include <cstring>

#include "services.h"

#include "host.h"
#include "internal.h"

namespace sim {
namespace {

enum ObjectKind { SERVICE_MANAGER, LANG_FACTORY, LANG_SERVICE };

struct SimObject;
typedef int(__attribute__((thiscall)) * Dispatch)(SimObject*, int, void*, void**, int);

struct SimObject {
  Dispatch* methods;
  ObjectKind kind;
};

int __attribute__((thiscall)) DispatchCall(SimObject* self, int code, void* result, void** params, int count);
Dispatch dispatchTable[] = {DispatchCall};
SimObject serviceManager = {dispatchTable, SERVICE_MANAGER};
SimObject langFactory = {dispatchTable, LANG_FACTORY};
SimObject langService = {dispatchTable, LANG_SERVICE};

const GUID LanguageServiceId = {0x30AED4E5, 0xEF10, 0x4277, {0x8D, 0x49, 0x27, 0xAB, 0x55, 0x70, 0xE8, 0x91}};

// Texts handed out without a caller's buffer stay valid until a few calls later.
std::wstring wideTexts[8];
std::string narrowTexts[8];
int textTurn;

template <typename T>
T Param(void** params, int index) {
  return *static_cast<T*>(params[index]);
}

bool StringOf(Host* host, HINSTANCE langInstance, HINSTANCE pluginInstance, int id, std::wstring* out) {
  auto pack = host->options.languagePack.find(id);
  if (pack != host->options.languagePack.end()) {
    *out = pack->second;
    return true;
  }
  if (host->options.languagePackOnly) return false;
  const wchar_t* resource = nullptr;
  int length = LoadStringW(langInstance ? langInstance : pluginInstance, UINT(id), reinterpret_cast<LPWSTR>(&resource), 0);
  if (length <= 0 || !resource) return false;
  out->assign(resource, size_t(length));
  return true;
}

// The parameters that are GUIDs: element i points at the 16 bytes themselves.
bool IsGuidParam(ObjectKind kind, int code, int index) {
  return (kind == SERVICE_MANAGER && code == service::FIND_SERVICE && index == 0) ||
         (kind == LANG_SERVICE && code == service::START_LANGUAGE_SUPPORT && index == 1);
}

ServiceCall Record(SimObject* self, int code, void** params, int count) {
  const ServiceKind kinds[] = {ServiceKind::Manager, ServiceKind::Factory, ServiceKind::Language};
  ServiceCall call{kinds[self->kind], code, {}, GUID(), false};
  // A plug-in that miscounts its parameters must not make the recorder read wild memory.
  const int MAX_RECORDED = 8;
  for (int i = 0; params && i < count && i < MAX_RECORDED; ++i) {
    if (IsGuidParam(self->kind, code, i)) {
      std::memcpy(&call.guid, params[i], sizeof(GUID));
      call.args.push_back(0);
    } else {
      call.args.push_back(*static_cast<UINT_PTR*>(params[i]));
    }
  }
  return call;
}

int Answer(Host* host, SimObject* self, int code, void* result, void** params, int count);

int __attribute__((thiscall)) DispatchCall(SimObject* self, int code, void* result, void** params, int count) {
  Host* host = Current();
  if (!host) return 0;
  // By index: a dialog made for code 53 asks for strings before the call returns.
  size_t index = host->serviceCalls.size();
  host->serviceCalls.push_back(Record(self, code, params, count));
  int handled = host->options.misbehave.unhandledServiceCodes.count(code) ? 0 : Answer(host, self, code, result, params, count);
  host->serviceCalls[index].handled = handled != 0;
  return handled;
}

int Answer(Host* host, SimObject* self, int code, void* result, void** params, int count) {
  INT_PTR* slot = static_cast<INT_PTR*>(result);
  switch (self->kind) {
    case SERVICE_MANAGER:
      if (code != service::FIND_SERVICE || count != 1) return 0;
      if (std::memcmp(params[0], &LanguageServiceId, sizeof(GUID)) != 0) return 0;
      *slot = reinterpret_cast<INT_PTR>(&langFactory);
      return 1;
    case LANG_FACTORY:
      if (code != service::GET_INTERFACE || count != 1 || Param<int>(params, 0) != 1) return 0;
      *slot = reinterpret_cast<INT_PTR>(&langService);
      return 1;
    case LANG_SERVICE:
      break;
  }
  switch (code) {
    case service::NARROW_STRING:
    case service::STRING: {
      if (count != 5) return 0;
      std::wstring text;
      if (!StringOf(host, Param<HINSTANCE>(params, 0), Param<HINSTANCE>(params, 1), Param<int>(params, 2), &text)) {
        *slot = 0;
        return 1;
      }
      const bool ownStorage = host->options.misbehave.languageOwnStorage;
      int turn = ownStorage ? 0 : textTurn++ % 8;
      if (code == service::NARROW_STRING) {
        int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        narrowTexts[turn].assign(size_t(n > 0 ? n : 1), '\0');
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrowTexts[turn][0], n, nullptr, nullptr);
        *slot = reinterpret_cast<INT_PTR>(narrowTexts[turn].c_str());
        return 1;
      }
      wchar_t* buffer = Param<wchar_t*>(params, 3);
      int capacity = Param<int>(params, 4);
      if (buffer && capacity > 0 && !ownStorage) {
        size_t room = host->options.misbehave.languageUnterminated ? size_t(capacity) : size_t(capacity - 1);
        size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer, text.data(), n * sizeof(wchar_t));
        if (n < size_t(capacity)) buffer[n] = 0;
        *slot = reinterpret_cast<INT_PTR>(buffer);
      } else {
        wideTexts[turn] = text;
        *slot = reinterpret_cast<INT_PTR>(wideTexts[turn].c_str());
      }
      return 1;
    }
    case service::START_LANGUAGE_SUPPORT:
      if (count != 2) return 0;
      // No language pack installed: the plug-in's own module holds the resources.
      *slot = reinterpret_cast<INT_PTR>(Param<HINSTANCE>(params, 0));
      return 1;
    case service::CREATE_LOCALISED_DIALOG: {
      if (count != 6) return 0;
      HINSTANCE instance = Param<HINSTANCE>(params, 0);
      if (!instance) instance = Param<HINSTANCE>(params, 1);
      *slot = reinterpret_cast<INT_PTR>(CreateDialogParamW(instance, Param<LPCWSTR>(params, 2),
                                                           Param<HWND>(params, 3), Param<DLGPROC>(params, 4),
                                                           Param<LPARAM>(params, 5)));
      return 1;
    }
  }
  return 0;
}

}  // namespace

void* ServiceManagerObject() { return &serviceManager; }

// Called through the program's imports, as the player's own code calls them: a
// plug-in that replaced an import stands in front of the dialog.
HWND internal::CreatePlayerDialog(HINSTANCE languagePack, int templateId, HWND parent, DLGPROC procedure,
                                  LPARAM parameter, bool narrow) {
  HINSTANCE own = GetModuleHandleW(nullptr);
  HINSTANCE from = languagePack && FindResourceW(languagePack, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5))
                       ? languagePack
                       : own;
  if (narrow) return CreateDialogParamA(from, MAKEINTRESOURCEA(templateId), parent, procedure, parameter);
  return CreateDialogParamW(from, MAKEINTRESOURCEW(templateId), parent, procedure, parameter);
}

int Host::CountLanguageCalls(int code, int id) const {
  int n = 0;
  for (const ServiceCall& call : serviceCalls) {
    if (call.object != ServiceKind::Language || call.code != code) continue;
    bool byId = (code == service::NARROW_STRING || code == service::STRING) && id != -1;
    if (byId && (call.args.size() < 3 || int(call.args[2]) != id)) continue;
    ++n;
  }
  return n;
}

std::string DescribeServiceCall(const ServiceCall& call) {
  const char* names[] = {"service manager", "factory", "language service"};
  char line[256];
  const char* what = nullptr;
  switch (call.code) {
    case service::FIND_SERVICE: what = "find service"; break;
    case service::GET_INTERFACE: what = "get interface"; break;
    case service::NARROW_STRING: what = "narrow string"; break;
    case service::STRING: what = "string"; break;
    case service::START_LANGUAGE_SUPPORT: what = "start language support"; break;
    case service::CREATE_LOCALISED_DIALOG: what = "create localised dialog"; break;
  }
  int at = snprintf(line, sizeof line, "%-16s code %d%s%s", names[int(call.object)], call.code, what ? ": " : "",
                    what ? what : "");
  if (call.object == ServiceKind::Language && (call.code == service::NARROW_STRING || call.code == service::STRING) &&
      call.args.size() >= 3) {
    at += snprintf(line + at, sizeof line - at, " (string %d%s)", int(call.args[2]),
                   call.args.size() >= 4 && call.args[3] ? ", into a buffer" : "");
  } else if (call.guid.Data1) {
    at += snprintf(line + at, sizeof line - at, " (GUID {%08lX-...})", static_cast<unsigned long>(call.guid.Data1));
  }
  if (!call.handled) snprintf(line + at, sizeof line - at, ": not handled");
  return line;
}

}  // namespace sim
