// The player's service objects as a plug-in reaches them (the service manager,
// the language service's factory and the language service), and the record of
// every call made of them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace sim {

// One call of a service object's dispatch method, as the player saw it.
enum class ServiceKind { Manager, Factory, Language };
struct ServiceCall {
  ServiceKind object;
  int code;
  std::vector<UINT_PTR> args;  // each parameter's 32-bit value (a GUID parameter: 0)
  GUID guid;                   // the GUID parameter of codes 50 and 30, else zero
  bool handled;
};

// The service manager the player hands out for code GET_SERVICE_MANAGER.
void* ServiceManagerObject();

std::string DescribeServiceCall(const ServiceCall& call);

}  // namespace sim
