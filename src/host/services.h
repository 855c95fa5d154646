// The player's service objects. Each begins with a pointer to its table of
// methods; the plug-in calls only the first, a C++ virtual method of the player
// (thiscall: the object in ECX, the callee pops its arguments).
#pragma once
#include <windows.h>

struct ServiceObject;
typedef int(__attribute__((thiscall)) * DispatchMethod)(ServiceObject* self, int code, void* result,
                                                         void** params, int paramCount);
struct ServiceObject {
  DispatchMethod* methods;  // methods[0] is the dispatch method
};
static_assert(sizeof(void*) == 4, "the player's objects are 32-bit");

// Calls the dispatch method; the result slot when handled, else 0. A null object gives 0.
INT_PTR CallService(ServiceObject* object, int code, void** params, int paramCount);

// The player's service manager (code 3025); null when the player has none.
void SetServiceManager(ServiceObject* manager);

// The interface of the service `guid`, or `fallback` when there is no service manager.
ServiceObject* QueryService(const GUID& guid, ServiceObject* fallback);
