cmake_minimum_required(VERSION 3.25)
# Projects of an author's own, from the kit's zip alone: the public header read
# as C99 with every pedantic error (its layout checks still catching a wrong
# layout there) and as C++11; a plug-in project of C alone, and one of C++14,
# each with names of its own that the framework's libraries also use
# (HostWindow, TextCopy, PrefsAlloc, GetHostVersion), build and run side by
# side in the kit's simhost.exe, in both orders. The C++ one's sources keep the
# standard its project chose.
# Run with -DZIP=<kit zip> -DTOP=<its folder> -DEMULATOR=wine -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK}/unpacked COMMAND_ERROR_IS_FATAL ANY)
set(kit ${WORK}/unpacked/${TOP})
include(${CMAKE_CURRENT_LIST_DIR}/expect_in_order.cmake)

# The header alone, and a layout check that does not hold.
file(WRITE ${WORK}/header_alone.c "#include \"prefs/prefs.h\"\nint main(void) { return PrefsLayoutVersion() == PREFS_LAYOUT_VERSION ? 0 : 1; }\n")
file(WRITE ${WORK}/wrong_layout.c "#include \"prefs/prefs.h\"\nPREFS_LAYOUT_ASSERT(sizeof(TabEntry) == 13, \"not so\");\n")
foreach(compiler "i686-w64-mingw32-gcc-posix;-std=c99;-xc" "i686-w64-mingw32-g++-posix;-std=c++11;-xc++")
  execute_process(COMMAND ${compiler} -pedantic-errors -Wall -Wextra -Werror -fsyntax-only -I${kit}/src ${WORK}/header_alone.c
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the header does not compile with ${compiler} -pedantic-errors:\n${output}")
  endif()
  execute_process(COMMAND ${compiler} -pedantic-errors -fsyntax-only -I${kit}/src ${WORK}/wrong_layout.c
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "with ${compiler}, a layout check that does not hold compiles")
  endif()
endforeach()

# The names an author may well have, in each language.
set(own_names_c "
HWND HostWindow(void) { return record.hostWindow; }
DWORD GetHostVersion(HWND window) { return (DWORD)SendMessageW(window, WM_USER, 0, 0); }
size_t TextCopy(wchar_t* dst, size_t capacity, const wchar_t* src) {
  lstrcpynW(dst, src, (int)capacity);
  return (size_t)lstrlenW(dst);
}
void* PrefsAlloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }
")
foreach(language c cxx)
  set(dir ${WORK}/own_${language})
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${kit}/examples/second_page/second_page.rc ${dir}/page.rc)
  file(COPY_FILE ${kit}/examples/second_page/second_page.h ${dir}/second_page.h)
  if(language STREQUAL "c")
    set(source own.c)
    set(name "Own Names C")
    set(project_languages "C RC")
    set(standard "set_target_properties(gen_own_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)")
    set(check "")
  else()
    set(source own.cpp)
    set(name "Own Names C++")
    set(project_languages "CXX RC")
    set(standard "")
    set(check "static_assert(__cplusplus == 201402L, \"the project's own standard\");\n")
  endif()
  file(WRITE ${dir}/${source} "#include <windows.h>
#include \"prefs/prefs.h\"
#include \"second_page.h\"
${check}
typedef struct PluginRecord {
  int version;
  const char* description;
  int (*init)(void);
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;
  HINSTANCE instance;
} PluginRecord;
static PluginRecord record;
${own_names_c}
static INT_PTR CALLBACK TabProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)tab;
  (void)message;
  (void)wParam;
  (void)lParam;
  return FALSE;
}
static TabEntry tabs[2] = {{TabProc, 0, 0}, {TabProc, 0, 0}};
static int pageIndex = -1;
static int Init(void) {
  wchar_t name[32];
  TextCopy(name, 32, L\"${name}\");
  pageIndex = AddPrefsPage(HostWindow(), record.instance, IDD_SECOND_PAGE, name, tabs, 2, -1, 0, 0, 0);
  return pageIndex < 0;
}
static void Config(void) { OpenPrefsPage(pageIndex, HostWindow(), -1); }
static void Quit(void) { RemovePrefsPages(HostWindow()); }
#ifdef __cplusplus
extern \"C\"
#endif
__declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) {
  record.version = 0x10;
  record.description = \"${name}\";
  record.init = Init;
  record.config = Config;
  record.quit = Quit;
  return &record;
}
")
  file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(own_${language} ${project_languages})
set(CMAKE_CXX_STANDARD 14)
set(CORVANE_SOURCE_DIR ${kit})
include(\${CORVANE_SOURCE_DIR}/cmake/prefs_library.cmake)
add_library(gen_own_${language} SHARED ${source} page.rc)
${standard}
target_link_libraries(gen_own_${language} PRIVATE corvane_prefs)
target_compile_options(gen_own_${language} PRIVATE $<$<NOT:$<COMPILE_LANGUAGE:RC>>:-pedantic-errors -Wall -Wextra -Werror>)
target_link_options(gen_own_${language} PRIVATE -static -s)
set_target_properties(gen_own_${language} PROPERTIES PREFIX \"\" SUFFIX \".dll\")
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G Ninja -DCMAKE_BUILD_TYPE=Release
                          -DCMAKE_TOOLCHAIN_FILE=${kit}/cmake/mingw-i686.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the author's ${language} project does not configure from the kit:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the author's ${language} plug-in does not build from the kit:\n${output}")
  endif()
endforeach()

foreach(order "c;cxx" "cxx;c")
  list(GET order 0 first)
  list(GET order 1 second)
  execute_process(COMMAND ${EMULATOR} ${kit}/bin/simhost.exe --expect-page ${WORK}/own_${first}/build/gen_own_${first}.dll
                          ${WORK}/own_${second}/build/gen_own_${second}.dll
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r" "" output "${output}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the kit's simhost.exe ended with ${result} (${order}):\n${output}${errors}")
  endif()
  expect_in_order("the author's plug-ins, ${first} first" "${output}"
      "registered page 0 \"[^\"]+\" \\(gen_own_${first}.dll\\)"
      "registered page 1 \"[^\"]+\" \\(gen_own_${second}.dll\\)"
      "the framework's table: published by gen_own_${first}.dll, 2 pages"
      "== the user selects page 0"
      "== the user selects page 1")
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the header reads as C99 and C++11; an author's C and C++14 plug-ins with names of their own build from the kit and run side by side")
