/*
 * Builds INI files as plain data, turns them into text and then into bytes, and reads bytes back
 * the same way in reverse, so a test can compare a file before and after the plug-in has written
 * to it. Data goes out through a renderer and Encode, and comes back through Decode and Parse;
 * both renderers must parse back to the same data. WithoutSectionBytes stays outside that round
 * trip and cuts the raw bytes, which shows changes that parsing would hide. The functions keep no
 * state between calls.
 */
#include "ini_fixture.h"

#include <windows.h>

#include <cstdio>

namespace fixture {
namespace {

// A key's position decides its value, since PlayerIni passes the index to NarrowValue and
// WideValue; reordering the list changes the fixture. The loop there counts to a literal 100,
// which the assertion below ties to this list.
const wchar_t* const PLAYER_KEYS[] = {
    L"outname", L"plugin_dir", L"skin_dir", L"skin", L"volume", L"pan", L"repeat", L"shuffle", L"eq_enabled",
    L"eq_auto", L"eq_preamp", L"eq_band0", L"eq_band1", L"eq_band2", L"eq_band3", L"eq_band4", L"eq_band5",
    L"eq_band6", L"eq_band7", L"eq_band8", L"eq_band9", L"main_x", L"main_y", L"list_x", L"list_y", L"list_w",
    L"list_h", L"eq_x", L"eq_y", L"video_x", L"video_y", L"video_w", L"video_h", L"always_on_top", L"snap",
    L"snap_distance", L"double_size", L"window_shade", L"list_shade", L"eq_shade", L"time_mode", L"scroll_title",
    L"title_format", L"proxy", L"proxy_bypass", L"minimize_to_tray", L"tray_icon", L"task_bar", L"priority",
    L"disk_writer", L"read_tags_on_load", L"read_tags_on_play", L"sort_on_add", L"add_dirs_recursively",
    L"resume_playback", L"confirm_clear", L"show_hidden_files", L"language_pack", L"last_dir", L"last_list",
    L"last_skin_dir", L"recent_files", L"recent_url", L"url_history_size", L"buffer_ms", L"prebuffer_pct",
    L"stream_buffer_kb", L"crossfade", L"crossfade_ms", L"fade_on_stop", L"fade_ms", L"replaygain",
    L"replaygain_mode", L"replaygain_preamp", L"clip_protect", L"dither", L"output_bits", L"output_rate",
    L"visualizer", L"vis_fps", L"vis_peaks", L"vis_falloff", L"vis_style", L"clock_style", L"font",
    L"font_size", L"font_charset", L"use_skin_font", L"alpha_main", L"alpha_list", L"alpha_fade",
    L"minibrowser", L"browser_x", L"hotkeys", L"media_keys", L"autoscroll", L"list_numbers",
    L"list_tooltips", L"check_updates", L"install_version",
};
static_assert(sizeof(PLAYER_KEYS) / sizeof(PLAYER_KEYS[0]) == 100, "a hundred player keys");

// Values that every encoding carries: ASCII and characters of the ANSI code page.
std::wstring NarrowValue(size_t i) {
  // The last digit of the index picks the kind, so a hundred keys give ten of each. Numbers vary
  // with the index: 3 gives 111, and 93 gives 3441 % 1000 = 441.
  switch (i % 10) {
    case 0: return L"C:\\Program Files\\Player\\Plugins";
    case 1: return L"Zo\u00EB \u2013 Caf\u00E9 Ol\u00E9";            // e diaeresis, en dash, e acute
    case 2: return L"";                                               // present, empty
    case 3: return std::to_wstring(i * 37 % 1000);
    case 4: return L"\u00A9 M\u00FCller & S\u00F6hne \u20AC5";       // copyright, umlauts, euro
    case 5: return L"[%artist%] - %title% (%album%)";
    case 6: return L"-1";
    case 7: return L"D:\\M\u00FAsica\\\u00C5ngstr\u00F6m\\mix.m3u8";
    case 8: return L"a = b; c";                                       // "=" and ";" inside a value
    default: return L"0x" + std::to_wstring(i);
  }
}

// Characters beyond the ANSI code page, for the Unicode encodings only.
std::wstring WideValue(size_t i) {
  switch (i % 3) {
    case 0: return L"\u65E5\u672C\u8A9E\u306E\u66F2";                // Japanese
    case 1: return L"\u041C\u0443\u0437\u044B\u043A\u0430 \u03A9";   // Cyrillic, Greek
    default: return L"\U0001F3B5 emoji";                              // outside the BMP: a surrogate pair
  }
}

Section Plugin(const wchar_t* name, std::vector<Entry> entries) { return Section{name, std::move(entries)}; }

// Text of blanks alone comes back empty, because the first loop runs up to the end. CR counts as a
// blank, which lets Parse split at LF only and still accept CR LF lines.
std::wstring Trim(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Ansi: return "ANSI";
    case Encoding::Utf8: return "UTF-8 without BOM";
    case Encoding::Utf8Bom: return "UTF-8 with BOM";
    case Encoding::Utf16Le: return "UTF-16LE with BOM";
  }
  return "?";
}

Ini PlayerIni(bool wide) {
  Ini ini;
  Section player{L"Winamp", {}};
  player.entries.push_back({L"; written by the player, edited by hand", L"", false});
  for (size_t i = 0; i < 100; ++i) {
    std::wstring value = NarrowValue(i);
    // Replaces the values at 3, 10, 17 and so on up to 94, fourteen keys in all. Taken modulo 3
    // those indexes run 0, 1, 2, so each kind of wide value occurs.
    if (wide && i % 7 == 3) value = WideValue(i);
    player.entries.push_back({PLAYER_KEYS[i], value, true});
  }
  ini.push_back(player);
  ini.push_back(Plugin(L"in_audio", {{L"config", L"23", true}, {L"tag_charset", L"Windows-1252", true},
                                     {L"last_file", L"C:\\M\u00FCsik\\01 Ouverture.flac", true}}));
  ini.push_back(Plugin(L"gen_library", {{L"; library options", L"", false},
                                        {L"query0", L"artist HAS \"Bj\u00F6rk\"", true},
                                        {L"view", L"", true},
                                        {L"columns", L"0,1,2,5,7", true}}));
  ini.push_back(Plugin(L"out_sound", {{L"device", L"Lautsprecher (Realtek\u00AE Audio)", true}, {L"buffer", L"2000", true}}));
  ini.push_back(Plugin(L"gen_hotkeys", {{L"enabled", L"1", true}, {L"hk0", L"Ctrl+Alt+\u00BD \u2022", true}}));
  ini.push_back(Plugin(L"vis_scope", {{L"mode", L"3", true}}));
  // back() is the section pushed just before, so this line has to follow that push directly.
  if (wide) ini.back().entries.push_back({L"preset", WideValue(0), true});
  return ini;
}

// The shared INI test expects wma_hack to be 250 still after its saves, so that value must change
// in both places together.
Section EarlierRun() {
  return Section{L"Corvane",
                 {{L"options", L"2603", true}, {L"length", L"12", true}, {L"time_pos", L"61000", true},
                  {L"track", L"4", true}, {L"interval", L"1", true}, {L"reg_class", L"", true},
                  {L"file_load", L"", true}, {L"save_sel", L"1", true}, {L"wma_hack", L"250", true},
                  {L"wa_cur_page", L"1", true}}};
}

Ini WithSectionAt(Ini ini, const Section& section, size_t index) {
  // An index past the end appends. Otherwise the section ends up at exactly this index and later
  // ones move down by one.
  if (index > ini.size()) index = ini.size();
  ini.insert(ini.begin() + long(index), section);
  return ini;
}

Ini WithoutSection(Ini ini, const wchar_t* name) {
  Ini kept;
  for (Section& s : ini) {
    // Names compare without regard to case, and each section of that name is dropped, not just the
    // first. Moving is fine because ini is this function's own copy.
    if (lstrcmpiW(s.name.c_str(), name) != 0) kept.push_back(std::move(s));
  }
  return kept;
}

std::wstring RenderNormal(const Ini& ini) {
  std::wstring text;
  for (const Section& s : ini) {
    text += L"[" + s.name + L"]\r\n";
    for (const Entry& e : s.entries) text += e.hasValue ? e.key + L"=" + e.value + L"\r\n" : e.key + L"\r\n";
  }
  return text;
}

std::wstring RenderLoose(const Ini& ini) {
  std::wstring text = L"\r\n";
  // Counts entries across all sections, those without a value included, to rotate the line styles.
  // In the player's INI the opening comment is 1, so outname (2) ends in a bare LF, plugin_dir (3)
  // gets blanks around "=", and skin_dir (4) gets a tab and trailing blanks.
  size_t n = 0;
  for (const Section& s : ini) {
    text += L"[" + s.name + L"]\r\n";
    for (const Entry& e : s.entries) {
      ++n;
      if (!e.hasValue) text += L"  " + e.key + L"\r\n";
      else if (n % 3 == 0) text += e.key + L" = " + e.value + L"\r\n";
      else if (n % 3 == 1) text += L"\t" + e.key + L"=" + e.value + L"   \r\n";
      else text += e.key + L"=" + e.value + L"\n";  // a bare line feed
      // Values that end in a blank lose it in any reader, so none of ours does.
    }
    text += L"\r\n\r\n";
  }
  return text;
}

std::string Encode(const std::wstring& text, Encoding encoding) {
  std::string bytes;
  // Relies on wchar_t being a 16-bit little-endian unit, as on Windows, so the text's memory
  // already is the file's content.
  if (encoding == Encoding::Utf16Le) {
    bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
  }
  // The page is fixed at 1252 instead of the system's own, so the fixture's bytes are the same on
  // every machine.
  UINT page = encoding == Encoding::Ansi ? 1252 : CP_UTF8;
  int n = WideCharToMultiByte(page, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string body(size_t(n), '\0');
  // Empty text gives a length of 0 and skips this call, leaving an empty body.
  if (n) WideCharToMultiByte(page, 0, text.data(), int(text.size()), &body[0], n, nullptr, nullptr);
  if (encoding == Encoding::Utf8Bom) bytes = "\xEF\xBB\xBF";
  return bytes + body;
}

std::wstring Decode(const std::string& bytes, Encoding encoding) {
  if (encoding == Encoding::Utf16Le) {
    // A lost mark yields a readable text instead of an error. Parse turns it into one entry in an
    // unnamed section, so the comparison fails and Describe shows why.
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return L"<no UTF-16 mark>";
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  }
  size_t skip = 0;
  if (encoding == Encoding::Utf8Bom) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return L"<no UTF-8 mark>";
    skip = 3;
  }
  UINT page = encoding == Encoding::Ansi ? 1252 : CP_UTF8;
  // With no flags set, bytes that are not valid UTF-8 become U+FFFD and the call still succeeds.
  // That matters for UTF-8 files without a mark, where the plug-in's own values are stored as
  // ANSI.
  int n = MultiByteToWideChar(page, 0, bytes.data() + skip, int(bytes.size() - skip), nullptr, 0);
  std::wstring text(size_t(n), L'\0');
  if (n) MultiByteToWideChar(page, 0, bytes.data() + skip, int(bytes.size() - skip), &text[0], n);
  return text;
}

std::string WithoutSectionBytes(const std::string& bytes, Encoding encoding, const wchar_t* name) {
  // Search patterns must carry no mark, or they would match nowhere inside the file. Encode can
  // leave it out for UTF-8, but for UTF-16 it has to be cut off afterwards.
  const Encoding body = encoding == Encoding::Utf8Bom ? Encoding::Utf8 : encoding;
  auto encode = [&](const std::wstring& text) {
    std::string b = Encode(text, body);
    return body == Encoding::Utf16Le ? b.substr(2) : b;
  };
  const size_t unit = body == Encoding::Utf16Le ? 2 : 1;
  // Past the byte-order mark.
  const size_t origin = encoding == Encoding::Utf16Le ? 2 : encoding == Encoding::Utf8Bom ? 3 : 0;
  auto find = [&](const std::string& pattern, size_t from) {
    for (size_t at = bytes.find(pattern, from); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
      // In UTF-16 a byte match can start in the middle of a character; only offsets that are a
      // whole number of units past the mark count.
      if ((at - origin) % unit == 0) return at;
    }
    return std::string::npos;
  };
  const std::string header = encode(L"[" + std::wstring(name) + L"]\r\n");
  const std::string lineBreak = encode(L"\r\n");
  size_t start = find(header, origin);
  if (start == std::string::npos) return bytes;
  // The header must open the file or follow a line break; a match inside a line returns the bytes
  // unchanged.
  if (start != origin && bytes.compare(start - lineBreak.size(), lineBreak.size(), lineBreak) != 0) return bytes;
  // Starts at the header's own line break, so a section without entries ends correctly too. For
  // "[A]", "k=1", "[Corvane]", "x=2", "[B]" in ANSI, start is 10, the break before "[B]" is at 24
  // and end becomes 26, so bytes 10 to 25 go. The last section runs to the end of the file.
  size_t end = find(lineBreak + encode(L"["), start + header.size() - lineBreak.size());
  end = end == std::string::npos ? bytes.size() : end + lineBreak.size();
  return bytes.substr(0, start) + bytes.substr(end);
}

Ini Parse(const std::wstring& text) {
  Ini ini;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = Trim(text.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == L'[' && line.find(L']') != std::wstring::npos) {
      // Cuts at the last "]" and ignores what follows it. A repeated header makes a second section
      // instead of merging, so a duplicate written by a save shows up as a difference.
      ini.push_back(Section{line.substr(1, line.rfind(L']') - 1), {}});
      continue;
    }
    // Lines ahead of the first header are kept under an empty name, so stray text there is not
    // lost from the comparison.
    if (ini.empty()) ini.push_back(Section{L"", {}});
    size_t eq = line.find(L'=');
    // A line starting with ";" stays whole even if it contains "=". Others split at the first "=",
    // so "k=a = b; c" gives the value "a = b; c".
    if (line[0] == L';' || eq == std::wstring::npos) {
      ini.back().entries.push_back({line, L"", false});
    } else {
      ini.back().entries.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), true});
    }
  }
  return ini;
}

std::string Describe(const Ini& ini) {
  std::string out;
  auto utf8 = [](const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    if (n) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
  };
  for (const Section& s : ini) {
    out += "[" + utf8(s.name) + "]\n";
    // An empty value prints as "key=" and an entry without one as "key", which keeps the two apart
    // in a failure message.
    for (const Entry& e : s.entries) out += "  " + utf8(e.key) + (e.hasValue ? "=" + utf8(e.value) : "") + "\n";
  }
  return out;
}

}  // namespace fixture
