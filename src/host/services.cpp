/*
 * Looks up player services in two steps, manager to factory to interface, each through the same
 * dispatch call.
 */
#include "services.h"

#include "base/host_codes.h"

namespace {
ServiceObject* serviceManager;
}

INT_PTR CallService(ServiceObject* object, int code, void** params, int paramCount) {
  if (!object || !object->methods || !object->methods[0]) return 0;
  INT_PTR result = 0;
  // An unhandled code and a handled answer of 0 look alike to the caller.
  if (!object->methods[0](object, code, &result, params, paramCount)) return 0;
  return result;
}

void SetServiceManager(ServiceObject* manager) { serviceManager = manager; }

ServiceObject* QueryService(const GUID& guid, ServiceObject* fallback) {
  // The fallback serves only a missing manager; a failed lookup gives null.
  if (!serviceManager) return fallback;
  void* managerParams[] = {const_cast<GUID*>(&guid)};
  auto factory = reinterpret_cast<ServiceObject*>(CallService(serviceManager, SVC_GET_FACTORY, managerParams, 1));
  if (!factory) return nullptr;
  int one = 1;
  void* factoryParams[] = {&one};
  return reinterpret_cast<ServiceObject*>(CallService(factory, SVC_GET_INTERFACE, factoryParams, 1));
}
