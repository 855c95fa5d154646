// INI files for the settings tests: a realistic player INI as data, rendered in
// the platform profile writer's normal form or loosely, in the encodings a
// player's INI comes in, and a reader of our own to compare files entry by entry.
#pragma once
#include <string>
#include <vector>

namespace fixture {

enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16Le };
const char* EncodingName(Encoding encoding);

struct Entry {
  std::wstring key;
  std::wstring value;
  bool hasValue = true;  // a comment or a line without "="
};
inline bool operator==(const Entry& a, const Entry& b) {
  return a.key == b.key && a.value == b.value && a.hasValue == b.hasValue;
}
struct Section {
  std::wstring name;
  std::vector<Entry> entries;
};
inline bool operator==(const Section& a, const Section& b) { return a.name == b.name && a.entries == b.entries; }
using Ini = std::vector<Section>;

// The player's INI: a [Winamp] section of a hundred keys, several other
// plug-ins' sections, comments, empty values and non-ASCII values. `wide` adds
// values outside the ANSI code page (for the Unicode encodings).
Ini PlayerIni(bool wide);
// A [Corvane] section as an earlier run of the plug-in left it.
Section EarlierRun();
Ini WithSectionAt(Ini ini, const Section& section, size_t index);
Ini WithoutSection(Ini ini, const wchar_t* name);

// The profile writer's normal form: "[name]" and "key=value" lines, CR LF, no
// blank lines, no spaces around "=".
std::wstring RenderNormal(const Ini& ini);
// What people and other programs write: blank lines, spaces around "=",
// indented keys, trailing blanks.
std::wstring RenderLoose(const Ini& ini);

std::string Encode(const std::wstring& text, Encoding encoding);
std::wstring Decode(const std::string& bytes, Encoding encoding);

// The file's bytes with one section's block taken out, for files in the normal
// form; the bytes of every other line are left as they are.
std::string WithoutSectionBytes(const std::string& bytes, Encoding encoding, const wchar_t* name);

// Our own reading of a file, the way the profile services read it: blank lines
// dropped, names and values trimmed. Independent of the platform's reader.
Ini Parse(const std::wstring& text);

std::string Describe(const Ini& ini);

}  // namespace fixture
