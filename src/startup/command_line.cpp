#include "command_line.h"

#include <windows.h>

#include "base/text.h"

using namespace corvane;

namespace {
// A token is compared whole with the switches below, all shorter than this;
// a longer one is none of them. Of the rest only its last letters matter.
const int HEAD_CAPACITY = 16;
const int TAIL_LENGTH = 4;

struct Token {
  wchar_t head[HEAD_CAPACITY];
  wchar_t tail[TAIL_LENGTH + 1];
  int length;
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

void Append(Token& token, wchar_t c) {
  if (token.length + 1 < HEAD_CAPACITY) {
    token.head[token.length] = c;
    token.head[token.length + 1] = 0;
  }
  for (int i = 0; i + 1 < TAIL_LENGTH; ++i) token.tail[i] = token.tail[i + 1];
  token.tail[TAIL_LENGTH - 1] = c;
  ++token.length;
}

// The program's name: up to its closing quote when it opens with one, else up
// to a blank; a backslash is a letter there.
const wchar_t* SkipProgram(const wchar_t* at) {
  if (*at == L'"') {
    ++at;
    while (*at && *at != L'"') ++at;
    return *at ? at + 1 : at;
  }
  while (*at && !IsBlank(*at)) ++at;
  return at;
}

// One argument as the system splits a command line: blanks apart outside
// quotes; 2n backslashes before a quote are n and the quote opens or closes,
// 2n+1 are n and a quote letter; "" inside quotes is a quote letter. Null at the end.
const wchar_t* NextToken(const wchar_t* at, Token& token) {
  while (IsBlank(*at)) ++at;
  if (!*at) return nullptr;
  token = Token{};
  bool quoted = false;
  while (*at && (quoted || !IsBlank(*at))) {
    if (*at == L'\\') {
      int n = 0;
      while (at[n] == L'\\') ++n;
      const bool beforeQuote = at[n] == L'"';
      for (int k = 0; k < (beforeQuote ? n / 2 : n); ++k) Append(token, L'\\');
      at += n;
      if (beforeQuote && n % 2) {
        Append(token, L'"');
        ++at;
      }
      continue;
    }
    if (*at == L'"') {
      if (quoted && at[1] == L'"') {
        Append(token, L'"');
        at += 2;
        continue;
      }
      quoted = !quoted;
      ++at;
      continue;
    }
    Append(token, *at++);
  }
  return at;
}

bool Is(const Token& token, const wchar_t* name) {
  return token.length < HEAD_CAPACITY && TextEqualsNoCase(token.head, name);
}

// The transport switches take the token after them along.
const wchar_t* const TAKE_NEXT[] = {L"/PLAY",     L"/PREV",      L"/PAUSE",    L"/STOP",
                                    L"/NEXT",     L"/STOPFADE",  L"/STOPAFTER", L"/STARTMIN",
                                    L"/STARTMAX", L"/JUMPTO",    L"/CLEAR",    L"/SHUFFLE"};

bool TakesNext(const Token& token) {
  for (const wchar_t* name : TAKE_NEXT) {
    if (Is(token, name)) return true;
  }
  return false;
}

// A skin or a language pack: the player installs it and plays nothing of it.
bool IsSkinOrLanguage(const Token& token) {
  return token.length >= TAIL_LENGTH && (TextEqualsNoCase(token.tail, L".wsz") ||
                                         TextEqualsNoCase(token.tail, L".wal") ||
                                         TextEqualsNoCase(token.tail, L".wlz"));
}
}  // namespace

CommandLineStart ReadCommandLine(const wchar_t* text) {
  CommandLineStart start = {false, false};
  if (!text) return start;
  const wchar_t* at = SkipProgram(text);
  Token token;
  bool switches = true;
  while ((at = NextToken(at, token)) != nullptr) {
    if (switches && token.length > 0 && token.head[0] == L'/') {
      if (Is(token, L"/ADD") || Is(token, L"/HANDLE")) start.adds = true;
      if (TakesNext(token) && !(at = NextToken(at, token))) break;
      continue;
    }
    switches = false;
    if (token.length > 0 && !IsSkinOrLanguage(token)) start.namesFiles = true;
  }
  return start;
}
