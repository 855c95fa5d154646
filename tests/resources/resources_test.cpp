// The resources of the built gen_corvane.dll, loaded as a data file: the string
// table in language 2057, the three dialog templates and the "HASH" resource.
// The dialog templates are parsed here byte by byte, each read bounds-checked.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "simhost.h"

namespace {

// Checks a built DLL's resources against tables of literals. FindBytes returns a pointer and size
// inside the mapped module; ParseDialog and ParseStringBlock run a Reader over those bytes and
// turn them into structs or texts, which the tests compare field by field. The fixture loads the
// module before each test and frees it afterwards, so no Bytes may outlive its test. The string
// table is shared by three tests, one of which also depends on its order.
const WORD LANG_EN_GB = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK);  // 2057
const WORD LANG_NONE = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

struct StringCase {
  int id;
  const wchar_t* text;
};
// Rows stay in the order of the HASH resource's string entries, because the last test walks both
// in step. Each id may appear once only: the test for extra strings compares the number of
// distinct ids with the number of texts found.
const StringCase strings[] = {
    {24, L"Load file / playlist when Winamp starts"},
    {30, L"...and do nothing else"},
    {31, L"...and save current playlist"},
    {32, L"...and save current playlist & Winamp settings"},
    {33, L"Do you also want to remove the saved settings for this plug-in?"},
    {34, L"Corvane v%s"},
    {37, L"Autoplay Options"},
    {38, L"Extra Options"},
    {39, L"With this option you can control what is loaded into Winamp's playlist on startup."},
    {40, L"You can specify a particular file / playlist or using the following syntax be able"},
    {41, L"to query the media library (if it is installed) to create a dynamic playlist on load."},
    {42, L"?filename HAS \"money\" would add any files with 'money' in their filename"},
    {43, L"If no '?' is found at the start then the entry will be assumed to be a file/playlist."},
    {44, L"If left empty then you can force Winamp to have a empty playlist on startup."},
    {45, L"Autoplay Options"},
    {46, L"A small configurable plug-in to allow Winamp\nto automatically start playing when it starts.\n\n"
         L"by %s (%s)\nBuild date: %s"},
    {65535, L"{75854C46-1F1A-4fae-B3FA-EEA6B253490E}"},
};

// One resource's bytes, or empty when the resource is missing in that language.
struct Bytes {
  // Borrowed from the loaded module, not owned: the pointer is dead once the module is freed.
  const unsigned char* data = nullptr;
  size_t size = 0;
};

Bytes FindBytes(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  Bytes bytes;
  HRSRC found = FindResourceExW(module, type, name, language);
  if (!found) return bytes;
  HGLOBAL loaded = LoadResource(module, found);
  bytes.data = static_cast<const unsigned char*>(LockResource(loaded));
  // The size stays 0 when there is no data, so a Reader over the result fails at its first read
  // instead of reading through a null pointer.
  bytes.size = bytes.data ? SizeofResource(module, found) : 0;
  return bytes;
}

// Sequential reads over a resource, each checked against its end; the first
// failed read sets `failed` and every later one fails too.
class Reader {
 public:
  // Keeps only the pointer and size, so the module must stay loaded for as long as the Reader is
  // used.
  explicit Reader(Bytes bytes) : bytes_(bytes) {}

  // Because failure sticks, a caller can do a whole run of reads and test this once at the end;
  // until then the values it got may be zeros.
  bool failed = false;

  template <typename T>
  T Read() {
    // A failed read returns this zero, which ends a text and makes a count or length 0, so
    // callers' loops stop.
    T value{};
    // The position never passes the size, so the subtraction cannot wrap, as an added position
    // could. With 10 bytes and the position at 8, a DWORD finds 2 left, fails, and the position
    // stays at 8.
    if (failed || bytes_.size - at_ < sizeof(T)) {
      failed = true;
      return value;
    }
    // Copying works at any alignment; the position need not be a multiple of the size of T.
    std::memcpy(&value, bytes_.data + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }

  // Consumes the terminator without storing it. A text that runs into the end of the resource
  // returns what was gathered so far, with `failed` set, so the result counts only if that flag is
  // clear.
  std::wstring Text() {
    std::wstring text;
    for (;;) {
      wchar_t c = Read<wchar_t>();
      if (failed || !c) return text;
      text.push_back(c);
    }
  }

  // A name or ordinal field: 0xFFFF then a number, or a terminated text.
  std::wstring NameOrOrdinal(WORD* ordinal) {
    *ordinal = 0;
    // Remembered because the first word can only be classified by reading it.
    size_t start = at_;
    if (Read<WORD>() == 0xFFFF) {
      *ordinal = Read<WORD>();
      return std::wstring();
    }
    // The word was no ordinal mark, so it is the text's first character or its terminator and must
    // be read again. An empty field, a single 0 word, thus comes back as an empty text with
    // ordinal 0.
    at_ = failed ? at_ : start;
    return Text();
  }

  void Skip(size_t count) {
    // A skip past the end fails without moving, which keeps the position within the size.
    if (failed || bytes_.size - at_ < count) failed = true;
    else at_ += count;
  }

  void AlignTo4() {
    // The padding is 0 to 3 bytes, counted from the start of the resource: position 30 gives 2,
    // position 32 gives 0 thanks to the outer remainder.
    size_t pad = (4 - at_ % 4) % 4;
    // Padding cut short by the end of the data is no failure in itself; if another item should
    // follow, its first read fails.
    Skip(pad < bytes_.size - at_ ? pad : bytes_.size - at_);
  }

  bool AtEnd() const { return at_ == bytes_.size; }

 private:
  Bytes bytes_;
  size_t at_ = 0;
};

struct DialogItem {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  int id;
  std::wstring cls;
  // Tells how the class was stored. `cls` holds a name in both cases, so it can be compared
  // without looking here.
  bool byOrdinal;
  std::wstring text;
};

struct DialogTemplateEx {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  WORD pointSize;
  std::wstring face;
  std::vector<DialogItem> items;
};

std::wstring ClassOfOrdinal(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return L"Button";
    case 0x81: return L"Edit";
    case 0x82: return L"Static";
    case 0x83: return L"ListBox";
    case 0x84: return L"ScrollBar";
    case 0x85: return L"ComboBox";
  }
  // An ordinal outside the six becomes its decimal number, 0x86 giving "#134", so that a mismatch
  // shows in the test's message.
  return L"#" + std::to_wstring(ordinal);
}

// Goes through ClassOfOrdinal rather than a second list, so the two cannot disagree. The
// comparison is case-sensitive, so the expected tables must spell these names exactly as they are
// there.
bool IsPredefinedClass(const wchar_t* cls) {
  for (WORD ordinal = 0x80; ordinal <= 0x85; ++ordinal) {
    if (ClassOfOrdinal(ordinal) == cls) return true;
  }
  return false;
}

// Fills `dialog` as it goes and appends to its items, so it needs a fresh one for each call. On
// false, `error` says why and the contents are only partly set.
bool ParseDialog(Bytes bytes, DialogTemplateEx* dialog, std::string* error) {
  Reader r(bytes);
  WORD version = r.Read<WORD>();
  WORD signature = r.Read<WORD>();
  // The comma operator sets the error text first and then makes false the returned value.
  if (r.failed || version != 1 || signature != 0xFFFF) return *error = "not a DIALOGEX template", false;
  r.Read<DWORD>();  // help id
  // In the extended template the extended style comes before the style, for the dialog and for
  // each item alike.
  dialog->exStyle = r.Read<DWORD>();
  dialog->style = r.Read<DWORD>();
  WORD count = r.Read<WORD>();
  dialog->x = r.Read<short>();
  dialog->y = r.Read<short>();
  dialog->cx = r.Read<short>();
  dialog->cy = r.Read<short>();
  WORD ordinal;
  r.NameOrOrdinal(&ordinal);  // menu
  r.NameOrOrdinal(&ordinal);  // class
  r.Text();                   // title
  // The font fields exist only when this bit is set, and DS_SHELLFONT includes it. Without the
  // check, the first item's bytes would be taken for a point size and face.
  if (!(dialog->style & DS_SETFONT)) return *error = "no font in the template", false;
  dialog->pointSize = r.Read<WORD>();
  r.Read<WORD>();  // weight
  r.Read<BYTE>();  // italic
  r.Read<BYTE>();  // character set
  dialog->face = r.Text();
  // The count comes from the resource, so a failed read also ends the loop. An item cut off midway
  // is still appended, but the check after the loop then rejects the template.
  for (WORD i = 0; i < count && !r.failed; ++i) {
    // Items start on 4-byte boundaries, while the texts and creation data before them can end
    // anywhere.
    r.AlignTo4();
    DialogItem item;
    r.Read<DWORD>();  // help id
    item.exStyle = r.Read<DWORD>();
    item.style = r.Read<DWORD>();
    item.x = r.Read<short>();
    item.y = r.Read<short>();
    item.cx = r.Read<short>();
    item.cy = r.Read<short>();
    // The id is 32 bits wide here, so the -1 of group boxes reads back as -1 and not as 65535.
    item.id = r.Read<int>();
    item.cls = r.NameOrOrdinal(&ordinal);
    // Class and flag have to be settled before the item's text is read, because that read
    // overwrites `ordinal`.
    item.byOrdinal = ordinal != 0;
    if (ordinal) item.cls = ClassOfOrdinal(ordinal);
    item.text = r.NameOrOrdinal(&ordinal);
    // The length is read before Skip runs, so the skip starts just after the length word.
    r.Skip(r.Read<WORD>());  // creation data
    dialog->items.push_back(item);
  }
  if (r.failed) return *error = "template ends inside its data", false;
  return true;
}

class BuiltResources : public testing::Test {
 protected:
  void SetUp() override {
    // As a data file the DLL is mapped without running its entry point or loading its imports.
    module = LoadLibraryExW(sim::PluginPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module) << "cannot load " << sim::Narrow(sim::PluginPath()) << " as data";
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there is no module to free.
    if (module) FreeLibrary(module);
  }

  // The parsed template of dialog `id` in language 2057.
  void Dialog(int id, DialogTemplateEx* dialog) {
    Bytes bytes = FindBytes(module, RT_DIALOG, MAKEINTRESOURCEW(id), LANG_EN_GB);
    // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_NE(nullptr, bytes.data) << "dialog " << id << " missing in language 2057";
    std::string error;
    ASSERT_TRUE(ParseDialog(bytes, dialog, &error)) << "dialog " << id << ": " << error;
  }

  HMODULE module = nullptr;
};

// The 16 texts of one string-table block, or false when the block is malformed.
bool ParseStringBlock(Bytes bytes, std::wstring texts[16]) {
  Reader r(bytes);
  for (int i = 0; i < 16; ++i) {
    // Each text is a length and that many characters, with no terminator. An unused slot is a
    // length of 0, so a block has 16 entries whatever it defines.
    WORD length = r.Read<WORD>();
    texts[i].clear();
    for (WORD n = 0; n < length && !r.failed; ++n) texts[i].push_back(r.Read<wchar_t>());
  }
  return !r.failed;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
  // Integer names arrive as the number itself in place of a pointer; real text names are passed
  // over. Returning TRUE keeps the enumeration going.
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<WORD>*>(list)->push_back(WORD(ULONG_PTR(name)));
  return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

}  // namespace

TEST_F(BuiltResources, EveryStringHasItsTextInLanguage2057) {
  for (const StringCase& s : strings) {
    SCOPED_TRACE(testing::Message() << "string " << s.id);
    // Strings are stored in blocks of 16, numbered from 1. Id 24 is slot 8 of block 2, and 65535
    // is slot 15 of block 4096.
    Bytes block = FindBytes(module, RT_STRING, MAKEINTRESOURCEW(s.id / 16 + 1), LANG_EN_GB);
    ASSERT_NE(nullptr, block.data);
    std::wstring texts[16];
    ASSERT_TRUE(ParseStringBlock(block, texts));
    EXPECT_EQ(s.text, texts[s.id % 16]);
    // The loader's own reading agrees.
    const wchar_t* loaded = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the text inside the resource
    // instead of copying it. That text has no terminator, so the returned length must bound it.
    int length = LoadStringW(module, UINT(s.id), reinterpret_cast<LPWSTR>(&loaded), 0);
    EXPECT_EQ(s.text, std::wstring(loaded ? loaded : L"", size_t(length > 0 ? length : 0)));
  }
}

TEST_F(BuiltResources, StringTableHoldsNothingElse) {
  std::map<int, std::wstring> expected;
  for (const StringCase& s : strings) expected[s.id] = s.text;
  std::vector<WORD> blocks;
  EnumResourceNamesW(module, RT_STRING, CollectName, reinterpret_cast<LONG_PTR>(&blocks));
  // An enumeration that failed would leave the list empty too, and the loop below would then check
  // nothing.
  ASSERT_FALSE(blocks.empty());
  size_t seen = 0;
  for (WORD block : blocks) {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(module, RT_STRING, MAKEINTRESOURCEW(block), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    // Exactly one language is accepted, so a translated or neutral copy of a block fails here.
    EXPECT_EQ(std::vector<WORD>{LANG_EN_GB}, languages) << "block " << block;
    std::wstring texts[16];
    ASSERT_TRUE(ParseStringBlock(FindBytes(module, RT_STRING, MAKEINTRESOURCEW(block), LANG_EN_GB), texts));
    for (int i = 0; i < 16; ++i) {
      // An empty slot cannot be told from an undefined string; no expected text is empty, so
      // skipping these keeps the count right.
      if (texts[i].empty()) continue;
      // The reverse of the block arithmetic: block 2, slot 8 gives (2 - 1) * 16 + 8 = 24.
      int id = (block - 1) * 16 + i;
      EXPECT_EQ(1u, expected.count(id)) << "unexpected string " << id;
      ++seen;
    }
  }
  // Every id seen was checked to be expected, so equal counts mean that none is absent either.
  EXPECT_EQ(expected.size(), seen);
}

TEST_F(BuiltResources, DialogHeaders) {
  struct { int id; DWORD style; DWORD exStyle; short cx, cy; size_t controls; } cases[] = {
      {100, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SHELLFONT, WS_EX_CONTROLPARENT, 276, 249, 1},
      {101, WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | DS_SHELLFONT, 0, 265, 230, 17},
      {102, WS_CHILD | DS_CONTROL | DS_SHELLFONT, 0, 265, 230, 19},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dialog " << c.id);
    DialogTemplateEx dialog;
    // Stops before the comparisons below, since a failed parse can leave the header fields unset.
    ASSERT_NO_FATAL_FAILURE(Dialog(c.id, &dialog));
    EXPECT_EQ(c.style, dialog.style) << std::hex << dialog.style;
    EXPECT_EQ(c.exStyle, dialog.exStyle) << std::hex << dialog.exStyle;
    EXPECT_EQ(0, dialog.x);
    EXPECT_EQ(0, dialog.y);
    EXPECT_EQ(c.cx, dialog.cx);
    EXPECT_EQ(c.cy, dialog.cy);
    EXPECT_EQ(8, dialog.pointSize);
    EXPECT_EQ(L"MS Shell Dlg", dialog.face);
    EXPECT_EQ(c.controls, dialog.items.size());
  }
}

namespace {

// Rows are matched to a template's items by position, not by id, because -1 occurs several times
// in a dialog.
struct ControlCase {
  int id;
  const wchar_t* cls;
  const wchar_t* text;
  short x, y, cx, cy;
  DWORD style;  // besides WS_CHILD | WS_VISIBLE
  DWORD exStyle;
};

// Kinds of control, with the tab stop every control but group boxes, static
// texts and the up-down control has.
const DWORD GROUP = BS_GROUPBOX;
const DWORD CHECK = BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD PUSH = BS_PUSHBUTTON | WS_TABSTOP;
// ES_LEFT is 0, so masking it out for the right-aligned edit control changes no bit; ES_RIGHT
// alone sets the alignment.
const DWORD EDIT = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const ControlCase pageControls[] = {
    {1100, L"SysTabControl32", L"Tab1", 0, 0, 271, 246, WS_TABSTOP, 0},
};

const ControlCase autoplayControls[] = {
    {-1, L"Button", L"", 4, 3, 256, 79, GROUP, 0},
    {1001, L"Button", L"Automatically start Winamp playing on startup", 10, 3, 163, 10, CHECK, 0},
    {1006, L"Button", L"Show the 'Open File(s)' dialog if the playlist is empty", 17, 16, 178, 10, CHECK, 0},
    {1007, L"Button", L"Start Winamp paused every time it is loaded", 17, 29, 155, 10, CHECK | BS_VCENTER, 0},
    {1009, L"Button", L"Start playing if Winamp was not stopped on close", 17, 42, 173, 10, CHECK | BS_VCENTER, 0},
    {1015, L"Button", L"Delay autoplay until all plug-ins are loaded", 17, 55, 155, 10, CHECK | BS_VCENTER, 0},
    {1028, L"Button", L"Only restore state on internal restart (IPC_RESTARTWINAMP)", 17, 67, 215, 10,
     CHECK | BS_MULTILINE, 0},
    {-1, L"Button", L"", 4, 84, 256, 61, GROUP, 0},
    {1013, L"Button", L"Select a random file to play on startup", 10, 93, 135, 10, CHECK, 0},
    {1014, L"Button", L"Play from the start of the playlist", 10, 106, 120, 10, CHECK, 0},
    {1012, L"Static", L"(These disable the position restore options)", 22, 118, 140, 10, SS_LEFT | SS_CENTERIMAGE, 0},
    {1018, L"Button", L"Randomise Winamp's playlist on load", 10, 130, 130, 10, CHECK | BS_MULTILINE, 0},
    {-1, L"Button", L"", 4, 149, 256, 54, GROUP, 0},
    {1002, L"Button", L"Restore playing position        (This turns auto start on)", 10, 149, 190, 10,
     CHECK | BS_MULTILINE, WS_EX_TRANSPARENT},
    {1003, L"Button", L"Restore paused state if Winamp was paused on exit", 17, 162, 180, 10, CHECK | BS_MULTILINE, 0},
    {1004, L"Button", L"Check if playlist is same as on exit (tests playlist length)", 17, 175, 193, 10,
     CHECK | BS_MULTILINE, 0},
    {1005, L"Button", L"Re-init the shuffle mode if enabled on startup", 17, 188, 160, 10, CHECK | BS_MULTILINE, 0},
};

// The order matters beyond the tab key: UDS_AUTOBUDDY makes the up-down control take the window
// just before it as its buddy, so 1026 has to follow the edit control 1025 directly.
const ControlCase extraControls[] = {
    {-1, L"Button", L"", 4, 3, 256, 34, GROUP, 0},
    {1008, L"Button", L"Load Winamp when Windows startup", 10, 3, 135, 10, CHECK | BS_MULTILINE, 0},
    {1017, L"Static", L"Set Winamp's classname on load (empty for default)", 17, 16, 166, 16, SS_LEFT, 0},
    {1016, L"Edit", L"", 187, 18, 66, 12, EDIT, 0},
    {-1, L"Button", L"", 4, 42, 256, 32, GROUP, 0},
    {1019, L"Button", L"Load file / playlist / ML query when Winamp starts", 10, 42, 175, 10, CHECK | BS_MULTILINE, 0},
    {1020, L"Edit", L"", 17, 56, 151, 12, EDIT, 0},
    {1021, L"Button", L"...", 172, 56, 14, 12, PUSH, 0},
    {1022, L"Button", L"Clear", 190, 56, 45, 12, PUSH, 0},
    {1027, L"Button", L"?", 239, 56, 14, 12, PUSH, 0},
    {1023, L"Button",
     L"Force 'Start of list' to play the first track in the playlist even if shuffle is enabled  (overrides "
     L"Winamp's behaviour)",
     4, 79, 256, 17, CHECK | BS_MULTILINE, 0},
    {-1, L"Button", L"", 4, 99, 256, 62, GROUP, 0},
    {1024, L"Static", L"Save playback state every (seconds)\n[ Disabled when set to zero ]", 10, 107, 195, 18, SS_LEFT,
     0},
    {1025, L"Edit", L"", 209, 110, 44, 12, (EDIT & ~ES_LEFT) | ES_RIGHT | ES_NUMBER, 0},
    {1026, L"msctls_updown32", L"Spin1", 247, 110, 12, 12,
     UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0},
    {1029, L"ComboBox", L"", 10, 128, 244, 44, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
    {1031, L"Button", L"Resume after a crash (needs the periodic save)", 10, 145, 244, 10, CHECK, 0},
    {1032, L"Button", L"Remember the position in long files", 4, 167, 256, 10, CHECK, 0},
    {1030, L"Static", L"", 4, 186, 256, 40, SS_CENTER | WS_DISABLED, 0},
};

}  // namespace

TEST_F(BuiltResources, DialogControlsInTabOrder) {
  struct { int id; const ControlCase* controls; size_t count; } dialogs[] = {
      {100, pageControls, sizeof pageControls / sizeof pageControls[0]},
      {101, autoplayControls, sizeof autoplayControls / sizeof autoplayControls[0]},
      {102, extraControls, sizeof extraControls / sizeof extraControls[0]},
  };
  for (auto& d : dialogs) {
    DialogTemplateEx dialog;
    ASSERT_NO_FATAL_FAILURE(Dialog(d.id, &dialog));
    // Fatal, because the loop indexes the parsed items by the expected count.
    ASSERT_EQ(d.count, dialog.items.size()) << "dialog " << d.id;
    for (size_t i = 0; i < d.count; ++i) {
      const ControlCase& want = d.controls[i];
      const DialogItem& got = dialog.items[i];
      SCOPED_TRACE(testing::Message() << "dialog " << d.id << ", control " << i << " (id " << want.id << ")");
      EXPECT_EQ(want.id, got.id);
      // The predefined classes come as ordinals; a class stored by name may differ
      // in letter case (windres upper-cases it), which the window manager ignores.
      EXPECT_EQ(0, lstrcmpiW(want.cls, got.cls.c_str())) << sim::Narrow(got.cls);
      // A predefined class stored by name, or another class stored by number, fails here even when
      // the names agree.
      EXPECT_EQ(IsPredefinedClass(want.cls), got.byOrdinal);
      EXPECT_EQ(std::wstring(want.text), got.text);
      EXPECT_EQ(want.x, got.x);
      EXPECT_EQ(want.y, got.y);
      EXPECT_EQ(want.cx, got.cx);
      EXPECT_EQ(want.cy, got.cy);
      EXPECT_EQ(want.style | WS_CHILD | WS_VISIBLE, got.style) << std::hex << got.style;
      EXPECT_EQ(want.exStyle, got.exStyle) << std::hex << got.exStyle;
    }
  }
}

TEST_F(BuiltResources, HashResourceListsDialogsAndStrings) {
  Bytes bytes = FindBytes(module, L"HASH", L"HASH", LANG_NONE);
  ASSERT_NE(nullptr, bytes.data) << "no language-neutral HASH resource";
  // Built with an explicit size because resource data carries no terminator.
  std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
  size_t at = 0;
  auto expectLiteral = [&](const std::string& literal) {
    // `at` moves on only past bytes known to exist, so substr never starts beyond the end; near
    // the end it returns a shorter text, which fails to match.
    ASSERT_EQ(literal, text.substr(at, literal.size())) << "at byte " << at;
    at += literal.size();
  };
  // An entry: 16 hex digits, ':', byte 0x01, the id, then the line break.
  auto expectEntry = [&](int id, const std::string& lineBreak) {
    // Covers the 16 digits, the colon and the 0x01 byte; the id and line break are left to
    // expectLiteral. The entry for 100 takes 16 + 2 + 3 + 2 = 23 bytes.
    ASSERT_LE(at + 18, text.size());
    for (int i = 0; i < 16; ++i) {
      // The cast is needed because isxdigit is undefined for negative values, which a plain char
      // can hold.
      EXPECT_TRUE(isxdigit(static_cast<unsigned char>(text[at + i]))) << "digit " << i << " of entry " << id;
    }
    at += 16;
    // The id is appended at run time; digits written straight after \x01 in the literal would be
    // read as part of the escape.
    expectLiteral(std::string(":\x01") + std::to_string(id) + lineBreak);
  };
  // 5 and 6 are the numbers of RT_DIALOG and RT_STRING. The dialog section ends its lines with CR
  // LF, the string section with LF alone.
  expectLiteral("#5\r\n");
  for (int id : {100, 101, 102}) ASSERT_NO_FATAL_FAILURE(expectEntry(id, "\r\n"));
  expectLiteral("#6\n");
  for (const StringCase& s : strings) ASSERT_NO_FATAL_FAILURE(expectEntry(s.id, "\n"));
  EXPECT_EQ(text.size(), at) << "bytes after the last entry";
}
