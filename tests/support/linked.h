// The plug-in's own code linked into the test program, driven with a simulated
// player attached. Module state outlives a test: each test sets what it relies on.
#pragma once
#include <string>

#include "ini_fixture.h"
#include "plugin/descriptor.h"
#include "simhost.h"
#include "state/settings.h"

namespace fixture {

// The in-memory settings of a freshly loaded module.
inline void ResetSettings() {
  SettingsRecord& s = Settings();
  s = SETTINGS_DEFAULT;
}

struct LinkedPlugin {
  sim::Host host;
  explicit LinkedPlugin(sim::HostOptions options = sim::HostOptions()) : host(std::move(options)) {
    host.Attach(reinterpret_cast<sim::GeneralPurposeRecord*>(Descriptor()), GetModuleHandleW(nullptr));
    ResetSettings();
  }
  std::wstring PrivateFile() const { return host.iniDirectory + L"\\corvane.ini"; }
  // Files the tests prepare are UTF-16LE with a mark, so that any text survives.
  void WriteIni(const std::wstring& file, const std::wstring& text) {
    host.WriteFile(file, Encode(text, Encoding::Utf16Le));
  }
  void WriteSettings(const std::wstring& file, const std::wstring& keys) { WriteIni(file, L"[Corvane]\r\n" + keys); }
};

}  // namespace fixture
