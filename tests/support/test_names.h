// Names of parameterised table cases, made from the words each case carries, so
// that a failing case reads as what it is: "stopped player, position restored"
// runs as .../stopped_player_position_restored.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace test_names {

// GoogleTest takes letters, digits and underscores: every other run of
// characters becomes one underscore.
inline std::string Identifier(const char* words) {
  std::string name;
  bool gap = false;
  for (const char* at = words; *at; ++at) {
    unsigned char c = static_cast<unsigned char>(*at);
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!kept) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += char(c);
  }
  return name.empty() ? "unnamed" : name;
}

// For a table whose cases have a `name` in words.
template <class Case>
std::string ByName(const ::testing::TestParamInfo<Case>& info) {
  return Identifier(info.param.name);
}

}  // namespace test_names
