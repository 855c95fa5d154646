cmake_minimum_required(VERSION 3.25)
# The kit's zip as an author gets it: made again it has the same bytes; unpacked
# into a folder of its own, away from this tree, its example builds with the
# MinGW toolchain from the kit alone, and the DLL it gives registers its page in
# the simulated player.
# Run with -DZIP=<kit zip> -DTOP=<its folder> -DSRC=<source tree> -DEPOCH=<seconds>
# -DZIP_PROGRAM=<zip> -DEMULATOR=wine -DSIMHOST=<simhost.exe> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DSTAGE=${WORK}/stage -DZIP=${WORK}/again.zip -DTOP=${TOP}
                        -DEPOCH=${EPOCH} -DZIP_PROGRAM=${ZIP_PROGRAM} -P ${SRC}/cmake/zip_kit.cmake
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
foreach(file src/prefs/prefs.h cmake/prefs_library.cmake docs/framework.md LICENCE examples/hello_prefs/hello.cpp)
  if(NOT EXISTS ${kit}/${file})
    message(FATAL_ERROR "the kit has no ${file}")
  endif()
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
string(TOLOWER "${own_name};${own_guid}" own_marks)
file(GLOB_RECURSE kit_files RELATIVE ${kit} ${kit}/*)
set(carriers "")
foreach(file ${kit_files})
  file(READ ${kit}/${file} content)
  string(TOLOWER "${content}" content)
  foreach(mark ${own_marks})
    string(FIND "${content}" "${mark}" at)
    if(at GREATER_EQUAL 0)
      list(APPEND carriers "${file} (${mark})")
    endif()
  endforeach()
endforeach()
if(carriers)
  list(JOIN carriers "\n  " shown)
  message(FATAL_ERROR "the kit carries the plug-in's own identity:\n  ${shown}")
endif()

# The example's own command, as its guide gives it.
execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset default WORKING_DIRECTORY ${kit}/examples/hello_prefs
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example did not build from the kit:\n${output}")
endif()
set(dll ${kit}/examples/hello_prefs/build/gen_hello_prefs.dll)
execute_process(COMMAND ${EMULATOR} ${SIMHOST} --expect-page ${dll} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
string(FIND "${output}" "the page shows 2 tabs: \"Greeting\" (selected) \"About\"" shown)
if(NOT result EQUAL 0 OR shown LESS 0)
  message(FATAL_ERROR "the example built from the kit does not show its page (${result}):\n${output}${errors}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the kit made again is the same, carries none of the plug-in's identity; its example builds from it alone and shows its page")
