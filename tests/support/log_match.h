// Expected request sequences as data: one row per request the plug-in makes of
// the simulated player, compared with the player's log as a whole. Rows name
// the player's codes and commands as the player does (S(GET_LIST_LENGTH),
// SC(PLAY)), and a mismatch prints them by name.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "simhost.h"

namespace expect {

using namespace sim::code;
using namespace sim::command;
using namespace sim::library;

enum Kind { REQUEST, COMMAND, LIST_COMMAND, LIBRARY, OTHER };

struct Row {
  sim::Via via;
  Kind kind;
  long id;   // host code, command id or library request code
  long arg;  // wParam of a request; ANY matches every value
};

const long ANY = LONG_MIN;
// Codes the player hands out at run time, resolved against its name registry.
const long STARTUP_CODE = -100001;  // "corvane"
const long LOOKUP_CODE = -100002;   // "LibraryGetWnd"

inline Row S(long code, long arg = 0) { return {sim::Via::Sent, REQUEST, code, arg}; }
inline Row P(long code, long arg) { return {sim::Via::Posted, REQUEST, code, arg}; }
inline Row SC(long command) { return {sim::Via::Sent, COMMAND, command, 0}; }
inline Row PC(long command) { return {sim::Via::Posted, COMMAND, command, 0}; }
inline Row SL(long command) { return {sim::Via::Sent, LIST_COMMAND, command, 0}; }
inline Row SLib(long code) { return {sim::Via::Sent, LIBRARY, code, ANY}; }

inline long Resolve(const sim::Host& host, long id) {
  const char* name = id == STARTUP_CODE ? "corvane" : id == LOOKUP_CODE ? "LibraryGetWnd" : nullptr;
  if (!name) return id;
  auto found = host.registeredNames.find(name);
  return found == host.registeredNames.end() ? id : found->second;
}

inline Row RowOf(const sim::Host& host, const sim::Request& r) {
  Kind kind = OTHER;
  long id = long(r.message);
  long arg = long(r.wParam);
  if (r.message == WM_USER && r.target == host.mainWindow) {
    kind = REQUEST;
    id = long(r.lParam);
  } else if (r.message == WM_COMMAND && r.target == host.mainWindow) {
    kind = COMMAND;
    id = long(LOWORD(r.wParam));
    arg = long(r.lParam);
  } else if (r.message == WM_COMMAND && r.target == host.playlistWindow) {
    kind = LIST_COMMAND;
    id = long(LOWORD(r.wParam));
    arg = long(r.lParam);
  } else if (r.message == REQUEST_MESSAGE) {
    kind = LIBRARY;
    id = long(r.lParam);
  }
  return {r.via, kind, id, arg};
}

// What a row's id stands for: the player's name of its code, command or library
// request, or the name registered for it; the number when the player knows none.
inline std::string NameOf(const sim::Host& host, const Row& row) {
  const char* name = nullptr;
  if (row.kind == REQUEST) name = sim::RequestName(row.id);
  else if (row.kind == COMMAND || row.kind == LIST_COMMAND) name = sim::CommandName(row.id);
  else if (row.kind == LIBRARY) name = sim::LibraryRequestName(row.id);
  if (name) return name;
  if (row.kind == REQUEST) {
    for (const auto& entry : host.registeredNames) {
      if (entry.second == row.id) return "code of \"" + entry.first + "\"";
    }
  }
  return std::to_string(row.id);
}

inline std::string Describe(const sim::Host& host, const Row& row) {
  static const char* kinds[] = {"", "command ", "list command ", "library ", "message "};
  const char* via = row.via == sim::Via::Sent ? "sent" : "posted";
  char text[128];
  if (row.arg == ANY || row.kind == COMMAND || row.kind == LIST_COMMAND || row.kind == LIBRARY) {
    snprintf(text, sizeof text, "%s %s%s", via, kinds[row.kind], NameOf(host, row).c_str());
  } else {
    snprintf(text, sizeof text, "%s %s%s arg %ld", via, kinds[row.kind], NameOf(host, row).c_str(), row.arg);
  }
  return text;
}

inline bool Same(const Row& want, const Row& got) {
  return want.via == got.via && want.kind == got.kind && want.id == got.id &&
         (want.arg == ANY || want.arg == got.arg);
}

// The whole log against the expected rows, in order; on a mismatch both are
// printed side by side. Posted requests must also have reached the player.
inline ::testing::AssertionResult LogMatches(const sim::Host& host, std::vector<Row> want) {
  for (Row& row : want) row.id = Resolve(host, row.id);
  std::vector<Row> got;
  bool undelivered = false;
  for (const sim::Request& r : host.log) {
    got.push_back(RowOf(host, r));
    if (r.via == sim::Via::Posted && !r.delivered) undelivered = true;
  }
  bool same = want.size() == got.size() && !undelivered;
  for (size_t i = 0; same && i < want.size(); ++i) same = Same(want[i], got[i]);
  if (same) return ::testing::AssertionSuccess();
  std::string table = undelivered ? "a posted request was not delivered\n" : "";
  char line[256];
  snprintf(line, sizeof line, "   %-44s %s\n", "expected", "logged");
  table += line;
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    std::string w = i < want.size() ? Describe(host, want[i]) : "";
    std::string g = i < got.size() ? Describe(host, got[i]) : "";
    bool ok = i < want.size() && i < got.size() && Same(want[i], got[i]);
    snprintf(line, sizeof line, "%s %-44s %s\n", ok ? "  " : "!!", w.c_str(), g.c_str());
    table += line;
  }
  return ::testing::AssertionFailure() << "\n" << table;
}

}  // namespace expect
