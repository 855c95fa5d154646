// The built gen_corvane.dll read back from its file: the image kind, the two
// exports the player looks up, and the DLLs it imports. Every offset comes from
// the file itself, so each step checks its bounds before it reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/version.h"
#include "simhost.h"

namespace {

// Every failure gives an empty vector: a file that won't open, an empty one, one of 64 MiB or
// more, a short read. SetUp therefore needs only a size check to report an unreadable DLL.
std::vector<unsigned char> ReadWholeFile(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
    bytes.resize(size_t(size.QuadPart));
    DWORD got = 0;
    // A short read clears the buffer, so its zero-filled tail can't be parsed as file contents.
    if (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) || got != bytes.size()) bytes.clear();
  }
  CloseHandle(file);
  return bytes;
}

// Owns the file's bytes and copies out what is asked for. Parse has to succeed first: until then
// the headers are zero and the section list is empty, so Offset, Directory and InCode find
// nothing.
class PeFile {
 public:
  explicit PeFile(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  // Reads a T at a file offset; false when it does not lie wholly in the file.
  template <typename T>
  bool At(size_t offset, T* out) const {
    // The first test keeps the unsigned subtraction from wrapping. In a 100-byte file a DWORD at
    // offset 98 fails, since 2 bytes are left and 4 are needed.
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
    // Copied rather than cast, since a file offset need not be aligned for T.
    std::memcpy(out, bytes_.data() + offset, sizeof(T));
    return true;
  }

  // Call it once per object: sections are appended to sections_, so a second call would list them
  // twice.
  bool Parse(std::string* error) {
    IMAGE_DOS_HEADER dos;
    if (!At(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return Fail(error, "no MZ header");
    // e_lfanew is signed; a negative value would become a huge offset in the cast below.
    if (dos.e_lfanew < 0) return Fail(error, "negative PE header offset");
    ntOffset_ = size_t(dos.e_lfanew);
    if (!At(ntOffset_, &nt_) || nt_.Signature != IMAGE_NT_SIGNATURE) return Fail(error, "no PE signature");
    if (nt_.FileHeader.SizeOfOptionalHeader < sizeof(IMAGE_OPTIONAL_HEADER32)) {
      return Fail(error, "optional header too small for PE32");
    }
    // The section table follows the optional header at the size the file declares, not the
    // struct's size. With the PE header at 128 and a 224-byte optional header it starts at 128 +
    // 24 + 224 = 376.
    size_t sections = ntOffset_ + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt_.FileHeader.SizeOfOptionalHeader;
    for (unsigned i = 0; i < nt_.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section;
      if (!At(sections + i * sizeof section, &section)) return Fail(error, "section table outside the file");
      sections_.push_back(section);
    }
    return true;
  }

  const IMAGE_NT_HEADERS32& Headers() const { return nt_; }

  // The file offset of `length` bytes at a relative virtual address, when they lie
  // in one section's raw data.
  bool Offset(DWORD rva, DWORD length, size_t* out) const {
    // Turns a memory address into a file position through the section that holds it. For a section
    // at address 0x2000 with raw data at 0x600, 0x2010 becomes 0x610.
    for (const IMAGE_SECTION_HEADER& s : sections_) {
      DWORD start = s.VirtualAddress;
      DWORD size = s.SizeOfRawData;
      // The order matters: each comparison makes the next unsigned subtraction valid. With 0x400
      // raw bytes, 4 bytes at 0x3FE into the section don't fit, as only 2 remain.
      if (rva < start || rva - start >= size || size - (rva - start) < length) continue;
      size_t offset = size_t(s.PointerToRawData) + (rva - start);
      // A section header may claim raw data past the end of the file, so the range is checked
      // against the real size too.
      if (offset > bytes_.size() || bytes_.size() - offset < length) return false;
      *out = offset;
      return true;
    }
    return false;
  }

  template <typename T>
  bool AtRva(DWORD rva, T* out) const {
    size_t offset;
    return Offset(rva, sizeof(T), &offset) && At(offset, out);
  }

  // A terminated text at an address, at most `limit` characters before the terminator.
  bool Text(DWORD rva, std::string* out, size_t limit = 260) const {
    out->clear();
    // One more read than `limit`, because the last may only find the terminator. Each character is
    // looked up on its own, so a text that runs out of mapped raw data fails. On failure `out`
    // keeps what was read so far.
    for (size_t i = 0; i <= limit; ++i) {
      char c;
      if (!AtRva(DWORD(rva + i), &c)) return false;
      if (!c) return true;
      out->push_back(c);
    }
    return false;
  }

  bool Directory(int index, IMAGE_DATA_DIRECTORY* out) const {
    if (DWORD(index) >= nt_.OptionalHeader.NumberOfRvaAndSizes) return false;
    *out = nt_.OptionalHeader.DataDirectory[index];
    // False means absent, which the callers take differently: ReadExports fails on it,
    // ReadImportNames counts it as no imports.
    return out->VirtualAddress != 0 && out->Size != 0;
  }

  bool InCode(DWORD rva) const {
    for (const IMAGE_SECTION_HEADER& s : sections_) {
      // Measured against the size in memory, not the raw size that Offset uses, because the
      // question is where the address lies once loaded.
      if ((s.Characteristics & IMAGE_SCN_CNT_CODE) && rva >= s.VirtualAddress &&
          rva - s.VirtualAddress < s.Misc.VirtualSize) {
        return true;
      }
    }
    return false;
  }

  size_t Size() const { return bytes_.size(); }

 private:
  static bool Fail(std::string* error, const char* what) {
    *error = what;
    return false;
  }

  std::vector<unsigned char> bytes_;
  size_t ntOffset_ = 0;
  IMAGE_NT_HEADERS32 nt_ = {};
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

struct Export {
  std::string name;
  DWORD rva;
};

// Follows each name through the ordinal table to its function address. functionCount is returned
// apart from the list because functions exported by ordinal alone have no name and don't appear in
// `exports`.
bool ReadExports(const PeFile& pe, std::string* moduleName, std::vector<Export>* exports, DWORD* functionCount,
                 std::string* error) {
  IMAGE_DATA_DIRECTORY dir;
  if (!pe.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT, &dir)) return *error = "no export directory", false;
  IMAGE_EXPORT_DIRECTORY ex;
  if (!pe.AtRva(dir.VirtualAddress, &ex)) return *error = "export directory outside the file", false;
  if (!pe.Text(ex.Name, moduleName)) return *error = "export module name unreadable", false;
  *functionCount = ex.NumberOfFunctions;
  // Bounds the loop below, and through the ordinal check the index into the function table.
  if (ex.NumberOfNames > 64 || ex.NumberOfFunctions > 64) return *error = "implausible export counts", false;
  for (DWORD i = 0; i < ex.NumberOfNames; ++i) {
    DWORD nameRva;
    WORD ordinal;
    DWORD functionRva;
    Export entry;
    // Names and functions take 4 bytes an entry, ordinals 2. The ordinal read here is a zero-based
    // index into the function table, without the directory's base added, and is checked before it
    // is used. For i = 1 the name is at +4 and the ordinal at +2; an ordinal of 0 then picks the
    // function at +0.
    if (!pe.AtRva(ex.AddressOfNames + i * 4, &nameRva) || !pe.Text(nameRva, &entry.name) ||
        !pe.AtRva(ex.AddressOfNameOrdinals + i * 2, &ordinal) || ordinal >= ex.NumberOfFunctions ||
        !pe.AtRva(ex.AddressOfFunctions + ordinal * 4, &functionRva)) {
      return *error = "export table entry unreadable", false;
    }
    entry.rva = functionRva;
    exports->push_back(entry);
  }
  return true;
}

// The DLL names of one import directory (normal or delay-load), lower case.
bool ReadImportNames(const PeFile& pe, int directory, std::vector<std::string>* names, std::string* error) {
  IMAGE_DATA_DIRECTORY dir;
  if (!pe.Directory(directory, &dir)) return true;  // none
  const bool delayed = directory == IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT;
  // The two descriptors differ in size, 32 bytes for delay-load and 20 for normal, so entry 2 lies
  // at +64 or +40.
  const DWORD entrySize = delayed ? sizeof(IMAGE_DELAYLOAD_DESCRIPTOR) : sizeof(IMAGE_IMPORT_DESCRIPTOR);
  for (DWORD i = 0;; ++i) {
    // The table carries no count and ends at an empty entry; the cap stops the walk when none
    // turns up.
    if (i >= 256) return *error = "import directory without its terminating entry", false;
    DWORD nameRva;
    if (delayed) {
      IMAGE_DELAYLOAD_DESCRIPTOR d;
      if (!pe.AtRva(dir.VirtualAddress + i * entrySize, &d)) return *error = "delay-import entry outside", false;
      if (!d.DllNameRVA) break;
      nameRva = d.DllNameRVA;
    } else {
      IMAGE_IMPORT_DESCRIPTOR d;
      if (!pe.AtRva(dir.VirtualAddress + i * entrySize, &d)) return *error = "import entry outside the file", false;
      // Both fields must be zero to end the list; an entry with just one of them set is still read
      // as an import.
      if (!d.Name && !d.FirstThunk) break;
      nameRva = d.Name;
    }
    std::string name;
    if (!pe.Text(nameRva, &name)) return *error = "import DLL name unreadable", false;
    // IsSystemDll compares exactly, so "KERNEL32.dll" has to become "kernel32.dll" first.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(tolower(c)); });
    names->push_back(name);
  }
  return true;
}

// Entries must be lower case and carry their extension, or IsSystemDll won't match them.
const char* const SYSTEM_DLLS[] = {
    "kernel32.dll", "user32.dll", "advapi32.dll", "comctl32.dll", "comdlg32.dll", "shlwapi.dll", "msvcrt.dll",
    "gdi32.dll",    "shell32.dll", "ole32.dll",   "oleaut32.dll", "uxtheme.dll",  "version.dll",
};

bool IsSystemDll(const std::string& name) {
  for (const char* known : SYSTEM_DLLS) {
    if (name == known) return true;
  }
  return false;
}

// Reads and parses the DLL afresh for each test. A failed assertion in SetUp keeps the test body
// from running, so the bodies can rely on parsed headers.
class BuiltDll : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_GT(pe.Size(), 0u) << "cannot read " << sim::Narrow(sim::PluginPath());
    ASSERT_TRUE(pe.Parse(&error)) << error;
  }
  PeFile pe{ReadWholeFile(sim::PluginPath())};
};

}  // namespace

TEST_F(BuiltDll, IsA32BitDll) {
  const IMAGE_NT_HEADERS32& nt = pe.Headers();
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt.FileHeader.Machine);
  // Parse reads the headers in the 32-bit layout without looking at this field, so the layout is
  // confirmed here.
  EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, nt.OptionalHeader.Magic);
  EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_DLL);
  std::printf("gen_corvane.dll: %u bytes (%.1f KiB)\n", unsigned(pe.Size()), pe.Size() / 1024.0);
}

TEST_F(BuiltDll, StaysWithinItsSize) {
  // 56.5 KiB with every part in, the kept positions of long files with their
  // dates, lengths and merge, the follow's timer and the
  // reading of the player's command line included. Zero-filled buffers kept on disk (a
  // section per variable puts them in initialised data), the C runtime's
  // start-up code or its 64-bit division would take it towards the bound.
  EXPECT_LE(pe.Size(), 60u * 1024) << "gen_corvane.dll grew past 60 KiB";
}

TEST_F(BuiltDll, ExportsExactlyThePlayersTwoEntriesUndecorated) {
  std::string moduleName, error;
  std::vector<Export> exports;
  DWORD functionCount = 0;
  ASSERT_TRUE(ReadExports(pe, &moduleName, &exports, &functionCount, &error)) << error;
  EXPECT_EQ("gen_corvane.dll", moduleName);
  // Counts function table slots, so an export without a name would show here though the name list
  // below still matched.
  EXPECT_EQ(2u, functionCount);
  std::vector<std::string> names;
  for (const Export& e : exports) {
    names.push_back(e.name);
    // "@" comes from stdcall decoration, as in _Name@4, and "?" from C++ mangling. A lone leading
    // underscore is caught by the exact comparison at the end.
    EXPECT_EQ(std::string::npos, e.name.find_first_of("@?")) << "decorated export " << e.name;
    // A forwarded export's address points at a text naming another DLL's function, not at an
    // instruction.
    EXPECT_TRUE(pe.InCode(e.rva)) << e.name << " is not code (forwarded?)";
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"winampGetGeneralPurposePlugin", "winampUninstallPlugin"}), names);
}

TEST_F(BuiltDll, ImportsOnlyWindowsSystemDlls) {
  std::string error;
  std::vector<std::string> names;
  ASSERT_TRUE(ReadImportNames(pe, IMAGE_DIRECTORY_ENTRY_IMPORT, &names, &error)) << error;
  ASSERT_TRUE(ReadImportNames(pe, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, &names, &error)) << error;
  // A missing directory counts as success above, so without this check an empty list would pass
  // the loop untested.
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    std::printf("imports %s\n", name.c_str());
    EXPECT_TRUE(IsSystemDll(name)) << name << " is not a Windows system DLL";
  }
}

TEST_F(BuiltDll, CarriesNoLinkTime) {
  // A time in the headers would make two builds of one commit differ.
  EXPECT_EQ(0u, pe.Headers().FileHeader.TimeDateStamp);
}

// What Windows shows in the file's properties, read through the version API.
TEST(BuiltDllVersion, NamesThePlugInItsVersionAndWhatItIs) {
  std::wstring path = sim::PluginPath();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  // VerQueryValueW hands back pointers into this block, so it must outlive `fixed`, `translation`
  // and each `value`.
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(VS_FFI_SIGNATURE, fixed->dwSignature);
  // MAKELONG takes the low word first. Version 1.2.3 gives 0x00010002 here and 0x00030000 in the
  // next check, that is 1.2.3.0.
  EXPECT_EQ(DWORD(MAKELONG(PLUGIN_VERSION_MINOR, PLUGIN_VERSION_MAJOR)), fixed->dwFileVersionMS);
  EXPECT_EQ(DWORD(MAKELONG(0, PLUGIN_VERSION_PATCH)), fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
  EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
  EXPECT_EQ(DWORD(VFT_DLL), fixed->dwFileType);

  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t prefix[64];
  // The strings are filed under language and code page in hex: 0x0409 with 0x04b0 gives
  // \StringFileInfo\040904b0\. Just the first translation is looked at.
  swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } texts[] = {
      {L"ProductName", L"Corvane"},
      {L"FileVersion", PLUGIN_VERSION_W},
      {L"ProductVersion", PLUGIN_VERSION_W},
      {L"OriginalFilename", L"gen_corvane.dll"},
      {L"FileDescription", nullptr},  // any text, but one
  };
  for (const auto& t : texts) {
    wchar_t* value = nullptr;
    // Asserted, not expected, because the checks below read through `value`, which stays null when
    // the string is missing.
    ASSERT_TRUE(VerQueryValueW(block.data(), (std::wstring(prefix) + t.name).c_str(), reinterpret_cast<void**>(&value),
                               &length))
        << sim::Narrow(t.name) << " missing";
    // A null expected value asks only for a text of more than 10 characters.
    if (t.value) EXPECT_STREQ(t.value, value) << sim::Narrow(t.name);
    else EXPECT_GT(wcslen(value), 10u) << sim::Narrow(t.name);
  }
}
