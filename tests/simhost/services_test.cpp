// The player's service objects are called the way the player's compiler calls
// C++ methods: the object in ECX, the arguments pushed right to left and popped
// by the method. The call is made by hand here, so that the check does not rest
// on the compiler's own reading of the thiscall attribute.
#include <gtest/gtest.h>

#include "simhost.h"

using namespace sim;

namespace {

struct Frame {
  void* method;  // offset 0
  int code;      // 4
  void* result;  // 8
  void** params; // 12
  int count;     // 16
};

// Returns the method's answer and, in *leftOnStack, the bytes of arguments that
// the method did not pop (0 for a thiscall method).
int CallByHand(void* self, const Frame& frame, int* leftOnStack) {
  int answer;
  int left;
  void* object = self;
  asm volatile(
      "movl %%esp, %%edi\n\t"
      "pushl 16(%%esi)\n\t"
      "pushl 12(%%esi)\n\t"
      "pushl 8(%%esi)\n\t"
      "pushl 4(%%esi)\n\t"
      "call *(%%esi)\n\t"
      "movl %%edi, %%edx\n\t"
      "subl %%esp, %%edx\n\t"
      "movl %%edi, %%esp\n\t"
      : "=a"(answer), "=d"(left), "+c"(object)
      : "S"(&frame)
      : "edi", "memory", "cc");
  *leftOnStack = left;
  return answer;
}

void* FirstMethod(void* object) { return (*static_cast<void***>(object))[0]; }

const GUID LANG_SERVICE_ID = {0x30AED4E5, 0xEF10, 0x4277, {0x8D, 0x49, 0x27, 0xAB, 0x55, 0x70, 0xE8, 0x91}};

}  // namespace

TEST(ServiceObjects, DispatchIsThiscall) {
  HostOptions options;
  options.languagePack = {{34, L"pack %s"}};
  Host host(options);
  void* manager = sim::ServiceManagerObject();
  int left = -1;

  GUID guid = LANG_SERVICE_ID;
  void* managerParams[] = {&guid};
  void* factory = nullptr;
  EXPECT_EQ(1, CallByHand(manager, {FirstMethod(manager), service::FIND_SERVICE, &factory, managerParams, 1}, &left));
  EXPECT_EQ(0, left);
  ASSERT_NE(nullptr, factory);

  int one = 1;
  void* factoryParams[] = {&one};
  void* language = nullptr;
  EXPECT_EQ(1, CallByHand(factory, {FirstMethod(factory), service::GET_INTERFACE, &language, factoryParams, 1}, &left));
  EXPECT_EQ(0, left);
  ASSERT_NE(nullptr, language);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  int id = 34;
  void* buffer = nullptr;
  int size = 0;
  void* stringParams[] = {&instance, &instance, &id, &buffer, &size};
  const wchar_t* text = nullptr;
  EXPECT_EQ(1, CallByHand(language, {FirstMethod(language), service::STRING, &text, stringParams, 5}, &left));
  EXPECT_EQ(0, left);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ(L"pack %s", text);

  // The object comes from ECX: the same method on the factory does not know "find service".
  void* none = nullptr;
  EXPECT_EQ(0, CallByHand(factory, {FirstMethod(factory), service::FIND_SERVICE, &none, managerParams, 1}, &left));
  EXPECT_EQ(0, left);
  EXPECT_EQ(nullptr, none);

  ASSERT_EQ(4u, host.serviceCalls.size());
  EXPECT_EQ(ServiceKind::Manager, host.serviceCalls[0].object);
  EXPECT_EQ(ServiceKind::Factory, host.serviceCalls[1].object);
  EXPECT_EQ(ServiceKind::Language, host.serviceCalls[2].object);
  EXPECT_EQ(ServiceKind::Factory, host.serviceCalls[3].object);
  EXPECT_FALSE(host.serviceCalls[3].handled);
}

TEST(ServiceObjects, SwitchedOffCodesAreNotHandled) {
  for (int code : {int(service::FIND_SERVICE), int(service::GET_INTERFACE)}) {
    HostOptions options;
    options.misbehave.unhandledServiceCodes = {code};
    Host host(options);
    void* manager = sim::ServiceManagerObject();
    GUID guid = LANG_SERVICE_ID;
    void* params[] = {&guid};
    void* factory = nullptr;
    int left = -1;
    int answer = CallByHand(manager, {FirstMethod(manager), service::FIND_SERVICE, &factory, params, 1}, &left);
    EXPECT_EQ(code == service::FIND_SERVICE ? 0 : 1, answer) << "code " << code;
    EXPECT_EQ(0, left);
  }
}
