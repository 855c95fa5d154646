cmake_minimum_required(VERSION 3.25)
# Two builds of one commit give the same DLL: configures a second build folder of
# the plug-in alone, builds it there at another moment and under another path,
# and compares its gen_corvane.dll with the main build's byte for byte. Also
# checks that the build date inside is the one the main build was configured with.
# Run with -DSRC=<source> -DDLL=<main build's DLL> -DWORK=<scratch folder>
# -DTOOLCHAIN=<toolchain file> -DEPOCH=<the main build's date, seconds> -DEPOCH_FROM=<where it came from>
# -DCOMMIT=<the commit configured from, when from git> -DDATE=<its text>.
# A build date taken from git must be the date of the commit configured from.
if(EPOCH_FROM STREQUAL "the commit")
  execute_process(COMMAND git log -1 --format=%ct ${COMMIT} WORKING_DIRECTORY ${SRC}
                  OUTPUT_VARIABLE commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT commit_epoch STREQUAL EPOCH)
    message(FATAL_ERROR "the build date ${EPOCH} is not the date of commit ${COMMIT}, ${commit_epoch}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SRC} -B ${WORK} -G Ninja -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DCMAKE_BUILD_TYPE=Release -DCORVANE_PLUGIN_ONLY=ON
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "second configure failed:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target gen_corvane
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "second build failed:\n${output}")
endif()

set(second ${WORK}/bin/gen_corvane.dll)
file(SIZE ${DLL} first_size)
file(SIZE ${second} second_size)
file(SHA256 ${DLL} first_hash)
file(SHA256 ${second} second_hash)
if(NOT first_hash STREQUAL second_hash)
  # Name the first differing offsets, which tell a time stamp from a path.
  file(READ ${DLL} a HEX)
  file(READ ${second} b HEX)
  string(LENGTH "${a}" length)
  set(shown "")
  set(count 0)
  math(EXPR last "${length} - 2")
  foreach(at RANGE 0 ${last} 2)
    string(SUBSTRING "${a}" ${at} 2 x)
    string(SUBSTRING "${b}" ${at} 2 y)
    if(NOT x STREQUAL y)
      math(EXPR offset "${at} / 2")
      math(EXPR offset_hex "${offset}" OUTPUT_FORMAT HEXADECIMAL)
      string(APPEND shown " ${offset_hex}:${x}/${y}")
      math(EXPR count "${count} + 1")
      if(count EQUAL 8)
        break()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "the two builds differ (${first_size} and ${second_size} bytes); first differences:${shown}")
endif()

# The date as the about text holds it: UTF-16, little-endian.
file(READ ${DLL} bytes HEX)
string(HEX "${DATE}" date_hex)
string(REGEX REPLACE "(..)" "\\100" date_hex "${date_hex}")
string(FIND "${bytes}" "${date_hex}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the build date \"${DATE}\" is not in the DLL")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "two builds, ${first_size} bytes each, identical (${first_hash}); build date ${DATE}")
