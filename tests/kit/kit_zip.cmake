cmake_minimum_required(VERSION 3.25)
# The kit's zip as an author gets it: made again it has the same bytes; it holds
# nothing of the plug-in it comes from; unpacked into an empty folder, away from
# this tree, its one command (run.sh) builds the example and the second plug-in
# from the kit alone and runs both in the kit's own simhost.exe, on the display
# and in the Wine prefix it is given (no Xvfb of its own, no prefix in the kit)
# and again with neither given, leaving no FIFO behind; moved elsewhere with its
# build folder, the example's own command still builds it and the C starting
# point's `run` preset runs it; a plug-in of the author's own, written here into
# the kit, builds in C without any of the framework's definitions and runs
# beside the example in the kit's simhost.exe; and the kit's guide, README and
# sources name no file the kit lacks.
# Run with -DZIP=<kit zip> -DTOP=<its folder> -DSRC=<source tree> -DEPOCH=<seconds>
# -DZIP_PROGRAM=<zip> -DSIMHOST=<simhost.exe the zip was made with> -DEMULATOR=wine
# -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DSTAGE=${WORK}/stage -DZIP=${WORK}/again.zip -DTOP=${TOP}
                        -DEPOCH=${EPOCH} -DZIP_PROGRAM=${ZIP_PROGRAM} -DSIMHOST=${SIMHOST} -P ${SRC}/cmake/zip_kit.cmake
                RESULT_VARIABLE result)
file(SHA256 ${ZIP} first)
file(SHA256 ${WORK}/again.zip second)
if(NOT result EQUAL 0 OR NOT first STREQUAL second)
  message(FATAL_ERROR "the kit made again differs from ${ZIP}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${ZIP} does not unpack")
endif()
file(GLOB top RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
if(NOT top STREQUAL TOP)
  message(FATAL_ERROR "the kit unpacks into ${top}, not into the one folder ${TOP}")
endif()
set(kit ${WORK}/unpacked/${TOP})
foreach(file src/prefs/prefs.h cmake/prefs_library.cmake docs/framework.md LICENCE examples/hello_prefs/hello.cpp
             examples/second_page/second_page.c examples/second_page/CMakePresets.json bin/simhost.exe README.md run.sh)
  if(NOT EXISTS ${kit}/${file})
    message(FATAL_ERROR "the kit has no ${file}")
  endif()
endforeach()
file(SHA256 ${kit}/bin/simhost.exe shipped)
file(SHA256 ${SIMHOST} built)
if(NOT shipped STREQUAL built)
  message(FATAL_ERROR "the kit's bin/simhost.exe is not the one built")
endif()

# The README names what the kit needs: the packages, the versions, the -posix compilers.
file(READ ${kit}/README.md readme)
foreach(need "g\\+\\+-mingw-w64-i686-posix" "binutils-mingw-w64-i686" "ninja-build" "wine32:i386" "xvfb"
             "CMake 3\\.25 or later" "Ninja \\(1\\.10 or" "i686-w64-mingw32-gcc-posix" "i686-w64-mingw32-g\\+\\+-posix"
             "\nbash run.sh\n")
  if(NOT readme MATCHES "${need}")
    message(FATAL_ERROR "the kit's README does not name ${need}")
  endif()
endforeach()

# The guide's CMake snippet is the example's own, line for line.
file(READ ${kit}/docs/framework.md guide)
string(REGEX MATCH "```cmake\n([^`]*)```" found "${guide}")
set(snippet "${CMAKE_MATCH_1}")
file(READ ${kit}/examples/hello_prefs/CMakeLists.txt example_lists)
string(FIND "${example_lists}" "${snippet}" at)
if(NOT snippet OR at LESS 0)
  message(FATAL_ERROR "the guide's CMake snippet is not the example's:\n${snippet}")
endif()

# No file of the kit climbs out of its folder.
file(GLOB_RECURSE kit_texts RELATIVE ${kit} ${kit}/*.txt ${kit}/*.json ${kit}/*.cmake ${kit}/*.sh)
foreach(file ${kit_texts})
  file(READ ${kit}/${file} content)
  get_filename_component(folder ${file} DIRECTORY)
  string(REGEX MATCHALL "(/\\.\\.)+" climbs "${content}")
  foreach(climb ${climbs})
    string(REGEX MATCHALL "/\\.\\." steps "${climb}")
    list(LENGTH steps up)
    set(depth 0)
    if(folder)
      string(REGEX MATCHALL "/" slashes "${folder}/")
      list(LENGTH slashes depth)
    endif()
    if(up GREATER depth)
      message(FATAL_ERROR "${file} names a path out of the kit (${climb})")
    endif()
  endforeach()
endforeach()

# The kit is the framework's alone: none of its files carries the plug-in's own
# identity, its registered name or its language GUID (as a number or as text),
# both read from where the plug-in keeps them.
file(READ ${SRC}/src/host/identity.h identity)
string(REGEX MATCH "#define STARTUP_MESSAGE_NAME (\"[^\"]+\")" found "${identity}")
set(own_name "${CMAKE_MATCH_1}")
string(REGEX MATCH "PluginLangGuid = {0x([0-9A-Fa-f]+)," found "${identity}")
set(own_guid "${CMAKE_MATCH_1}")
if(NOT own_name OR NOT own_guid)
  message(FATAL_ERROR "src/host/identity.h names no STARTUP_MESSAGE_NAME or PluginLangGuid")
endif()
# Its file name and its version header's words are the plug-in's too.
string(TOLOWER "${own_name};${own_guid};gen_corvane;PLUGIN_VERSION" own_marks)
file(GLOB_RECURSE kit_files RELATIVE ${kit} ${kit}/*)
set(carriers "")
foreach(file ${kit_files})
  # The program's texts, read as lines of text, narrow and UTF-16; the sources whole.
  if(file MATCHES "\\.exe$")
    file(STRINGS ${kit}/${file} narrow)
    file(STRINGS ${kit}/${file} wide ENCODING UTF-16LE)
    set(content "${narrow};${wide}")
  else()
    file(READ ${kit}/${file} content)
  endif()
  string(TOLOWER "${content}" content)
  foreach(mark ${own_marks})
    string(FIND "${content}" "${mark}" at)
    if(at GREATER_EQUAL 0)
      list(APPEND carriers "${file} (${mark})")
    endif()
  endforeach()
endforeach()
# The project's name only where the kit says where it comes from.
foreach(file ${kit_files})
  if(NOT file MATCHES "\\.exe$")
    file(STRINGS ${kit}/${file} lines REGEX "Corvane")
    foreach(line ${lines})
      if(NOT line MATCHES "the Corvane (project|tree)")
        list(APPEND carriers "${file} (${line})")
      endif()
    endforeach()
  endif()
endforeach()
if(carriers)
  list(JOIN carriers "\n  " shown)
  message(FATAL_ERROR "the kit carries the plug-in's own identity:\n  ${shown}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/expect_in_order.cmake)

# The README's one command on the display and in the Wine prefix of this test:
# no Xvfb of its own (a stand-in on the PATH tells if one is started), no prefix
# inside the kit, no FIFO left behind. Then with neither given: its own display
# and Wine server, its prefix in build/.
if(NOT DEFINED ENV{DISPLAY} OR NOT DEFINED ENV{WINEPREFIX})
  message(FATAL_ERROR "run this test in a Wine session (DISPLAY and WINEPREFIX set)")
endif()
file(MAKE_DIRECTORY ${WORK}/stand-ins)
file(WRITE ${WORK}/stand-ins/Xvfb "#!/bin/sh\necho started >'${WORK}/xvfb-started'\nexit 1\n")
file(CHMOD ${WORK}/stand-ins/Xvfb PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(hello "\"Hello Example\" \\(gen_hello_prefs.dll\\)")
set(second "\"Second Page\" \\(gen_second_page.dll\\)")
set(run_sh_output
    "the simulated player 5.9 \\(0x5092\\) with gen_hello_prefs.dll gen_second_page.dll"
    "registered page 0 ${hello}"
    "page 1 ${second}: notify callback, asked for the tab to start with while registering; the framework keeps its answer as tab 1"
    "registered page 1 ${second}"
    "the framework's table: published by gen_hello_prefs.dll, 2 pages"
    "\n +Hello Example\n +Second Page\n"
    "== the user selects page 0 ${hello} in the tree"
    "the page shows 2 tabs: \"Greeting\" \\(selected\\) \"About\""
    "== the user selects page 1 ${second} in the tree"
    "the page shows 2 tabs: \"First\" \"Second\" \\(selected\\)"
    # The C plug-in's own page record by call and the layouts' version at run time.
    "under the tabs: a dialog with these controls: \"Tab 2: layouts 1, tree item 61\""
    "it starts on tab 1 selected \\(the framework kept tab 1 of its answer to the saved-tab question\\)"
    "quit gen_second_page.dll, main window gone\n +quit gen_hello_prefs.dll, main window gone\n"
    "page 1 ${second}: notify callback, told its current tab, 1")
function(expect_no_fifo what)
  execute_process(COMMAND find ${kit} -type p OUTPUT_VARIABLE fifos)
  if(fifos)
    message(FATAL_ERROR "${what} left a FIFO in the kit:\n${fifos}")
  endif()
endfunction()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/stand-ins:$ENV{PATH}" bash run.sh
                WORKING_DIRECTORY ${kit} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "\r" "" output "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the kit's run.sh on a given display and prefix ended with ${result}:\n${output}")
endif()
expect_in_order("the kit's run.sh on a given display and prefix" "${output}" ${run_sh_output})
if(EXISTS ${WORK}/xvfb-started)
  message(FATAL_ERROR "the kit's run.sh started an Xvfb of its own on the display $ENV{DISPLAY} it was given")
endif()
if(EXISTS ${kit}/build/wineprefix)
  message(FATAL_ERROR "the kit's run.sh made a Wine prefix in the kit, given $ENV{WINEPREFIX}")
endif()
expect_no_fifo("the kit's run.sh on a given display and prefix")

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WINEPREFIX --unset=DISPLAY bash run.sh
                WORKING_DIRECTORY ${kit} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "\r" "" output "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the kit's run.sh ended with ${result}:\n${output}")
endif()
expect_in_order("the kit's run.sh" "${output}" ${run_sh_output})
expect_no_fifo("the kit's run.sh")

# Moved elsewhere, build folders and all, the example's own command builds it again.
file(MAKE_DIRECTORY ${WORK}/moved)
file(RENAME ${kit} ${WORK}/moved/my-kit)
set(kit ${WORK}/moved/my-kit)
execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset default --fresh WORKING_DIRECTORY ${kit}/examples/hello_prefs
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${kit}/examples/hello_prefs/build/gen_hello_prefs.dll)
  message(FATAL_ERROR "the example did not build in the moved kit:\n${output}")
endif()
# The C starting point's own presets: `run` builds it and runs it alone in the kit's simhost.exe.
execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset run --fresh WORKING_DIRECTORY ${kit}/examples/second_page
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "\r" "" output "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the C starting point's run preset failed in the moved kit:\n${output}")
endif()
expect_in_order("the C starting point's run preset" "${output}"
    "the simulated player 5.9 \\(0x5092\\) with gen_second_page.dll\n" "registered page 0 \"Second Page\"")

# The header alone, from C and from C++, with none of the framework's definitions.
file(WRITE ${WORK}/header_alone.c "#include \"prefs/prefs.h\"\nint main(void) { return PrefsLayoutVersion() == PREFS_LAYOUT_VERSION ? 0 : 1; }\n")
foreach(compiler "i686-w64-mingw32-gcc-posix;-std=c11;-xc" "i686-w64-mingw32-g++-posix;-std=c++17;-xc++")
  execute_process(COMMAND ${compiler} -Wall -Wextra -Werror -fsyntax-only -I${kit}/src ${WORK}/header_alone.c
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the header alone does not compile with ${compiler}:\n${output}")
  endif()
endforeach()

# An author's plug-in of its own beside the example's, in C, linking the
# framework's library: its code sees none of the library's definitions, and its
# callback answers a saved tab the page does not have. The kit's simhost.exe
# tells that answer and the tab the page shows instead.
file(MAKE_DIRECTORY ${kit}/examples/odd_tab)
file(READ ${kit}/examples/second_page/second_page.c source)
string(REPLACE "static int savedTab = 1;" "static int savedTab = -1;" source "${source}")
string(REPLACE "L\"Second Page\"" "L\"Odd Tab\"" source "${source}")
file(WRITE ${kit}/examples/odd_tab/odd_tab.c
     "#if defined(UNICODE) || defined(_UNICODE) || defined(NOMINMAX) || defined(WIN32_LEAN_AND_MEAN) || defined(_WIN32_WINNT) || defined(_WIN32_IE)\n#error a definition of the framework library reached this plug-in\n#endif\n${source}")
file(COPY_FILE ${kit}/examples/second_page/second_page.rc ${kit}/examples/odd_tab/odd_tab.rc)
file(COPY_FILE ${kit}/examples/second_page/second_page.h ${kit}/examples/odd_tab/second_page.h)
file(WRITE ${kit}/examples/odd_tab/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(odd_tab C CXX RC)
set(CORVANE_SOURCE_DIR \${CMAKE_CURRENT_SOURCE_DIR}/../..)
include(\${CORVANE_SOURCE_DIR}/cmake/prefs_library.cmake)
add_library(gen_odd_tab SHARED odd_tab.c odd_tab.rc)
target_link_libraries(gen_odd_tab PRIVATE corvane_prefs)
target_compile_options(gen_odd_tab PRIVATE -Wall -Wextra -Werror)
target_link_options(gen_odd_tab PRIVATE -static -s)
set_target_properties(gen_odd_tab PROPERTIES PREFIX \"\" SUFFIX \".dll\")
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${kit}/examples/odd_tab -B ${kit}/examples/odd_tab/build -G Ninja
                        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${kit}/cmake/mingw-i686.cmake
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${kit}/examples/odd_tab/build RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "an author's C plug-in did not build from the kit:\n${output}")
endif()
execute_process(COMMAND ${EMULATOR} ${kit}/bin/simhost.exe --expect-page ${kit}/examples/hello_prefs/build/gen_hello_prefs.dll
                        ${kit}/examples/odd_tab/build/gen_odd_tab.dll
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r" "" output "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the kit's simhost.exe ended with ${result}:\n${output}${errors}")
endif()
expect_in_order("an answer of no tab" "${output}"
    "page 1 \"Odd Tab\" \\(gen_odd_tab.dll\\): notify callback, asked for the tab to start with while registering; the framework keeps its answer as tab -1"
    "== the user selects page 1 \"Odd Tab\""
    "it starts on (tab 0 selected|no tab selected) \\(the framework kept tab -1 of its answer to the saved-tab question\\)")
# The kit's guide, README and sources name no file the kit lacks (a path is
# taken from the kit's top, from src/ for an include, or from the file's own
# folder; what the runs above built is there now).
file(GLOB_RECURSE texts RELATIVE ${kit} ${kit}/*.md ${kit}/*.h ${kit}/*.c ${kit}/*.cpp ${kit}/*.sh)
list(FILTER texts EXCLUDE REGEX "(^|/)build/")
set(lacking "")
foreach(file ${texts})
  file(READ ${kit}/${file} content)
  get_filename_component(folder ${kit}/${file} DIRECTORY)
  string(REGEX MATCHALL "(^|[ \t\n`\"'(])[A-Za-z][A-Za-z0-9_.-]*(/[A-Za-z0-9_.-]+)+" paths "${content}")
  foreach(path ${paths})
    string(REGEX REPLACE "^[ \t\n`\"'(]" "" path "${path}")
    string(REGEX REPLACE "\\.$" "" path "${path}")
    # Words, not paths.
    if(path MATCHES "^(and/or|DSP/Effect)$")
      continue()
    endif()
    if(NOT EXISTS ${kit}/${path} AND NOT EXISTS ${kit}/src/${path} AND NOT EXISTS ${folder}/${path})
      list(APPEND lacking "${file}: ${path}")
    endif()
  endforeach()
endforeach()
if(lacking)
  list(JOIN lacking "\n  " shown)
  message(FATAL_ERROR "the kit names files it lacks:\n  ${shown}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the kit made again is the same and holds nothing of the plug-in; unpacked alone its run.sh builds both plug-ins and runs them in its simhost.exe, on a given display and prefix and on its own; moved, it builds and the C starting point runs; an author's C plug-in builds from it and runs beside the example; it names no file it lacks")
