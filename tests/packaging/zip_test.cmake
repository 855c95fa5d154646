cmake_minimum_required(VERSION 3.25)
# The zip: exactly the DLL and three texts at its top level, in byte order of
# their names; the texts with CRLF line ends, the README's user part only and
# nothing pointing at files the zip lacks; and the same bytes when made again
# later, with another umask, from fresh copies.
# The change log opens with the dated entry of the version the zip is named for,
# and the guide names no other version.
# Run with -DZIP=<zip> -DWORK=<scratch folder> -DDLL=<built DLL> -DSRC=<source>
#          -DSCRIPT=<zip_release.cmake> -DEPOCH=<seconds> -DZIP_PROGRAM=<zip> -DVERSION=<version>.
set(names CHANGELOG.txt LICENCE.txt README.txt gen_corvane.dll)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
if(NOT listing STREQUAL names)
  message(FATAL_ERROR "the zip holds [${listing}], not [${names}] in this order")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/contents)
execute_process(COMMAND ${CMAKE_COMMAND} -E chdir ${WORK}/contents ${CMAKE_COMMAND} -E tar xf ${ZIP}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
file(SHA256 ${WORK}/contents/gen_corvane.dll got)
file(SHA256 ${DLL} want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "gen_corvane.dll in the zip is not ${DLL}")
endif()

# file(READ) drops carriage returns: line ends are compared as bytes.
function(expect_crlf_copy name source)
  file(READ ${source} want)
  string(REPLACE "\n" "\r\n" want "${want}")
  file(WRITE ${WORK}/want-${name} "${want}")
  file(SHA256 ${WORK}/want-${name} want)
  file(SHA256 ${WORK}/contents/${name} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${name} is not ${source} with CRLF line ends")
  endif()
endfunction()
expect_crlf_copy(CHANGELOG.txt ${SRC}/CHANGELOG.md)
expect_crlf_copy(LICENCE.txt ${SRC}/LICENCE)

file(READ ${WORK}/contents/README.txt bytes HEX)
string(REGEX REPLACE "(..)" " \\1" bytes "${bytes}")
string(REPLACE " 0d 0a" "" bytes "${bytes}")
string(FIND "${bytes}" " 0a" lone)
if(NOT lone EQUAL -1)
  message(FATAL_ERROR "README.txt has a line end without CR")
endif()
file(READ ${WORK}/contents/README.txt guide)
foreach(wanted "# Corvane\n" "\n## Installing it\n" "\n## Uninstalling\n" "\n## When something seems wrong\n"
               "\n    corvane-")
  string(FIND "${guide}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.txt lacks \"${wanted}\"")
  endif()
endforeach()
foreach(unwanted "## Building" "## Reliability" "scripts/" "docs/" "](" "```" "<!--")
  string(FIND "${guide}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "README.txt holds \"${unwanted}\"")
  endif()
endforeach()

file(READ ${WORK}/contents/CHANGELOG.txt changes)
string(REGEX MATCH "\n## [^\r\n]*" first_entry "${changes}")
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT first_entry MATCHES "^\n## ${version_pattern} \\(20[0-9][0-9]-[01][0-9]-[0-3][0-9]\\)$")
  message(FATAL_ERROR "CHANGELOG.txt opens with \"${first_entry}\", not the dated entry of ${VERSION}")
endif()
string(REGEX MATCHALL "corvane-[a-z-]*[0-9]+\\.[0-9]+\\.[0-9]+|Corvane v[0-9]+\\.[0-9]+\\.[0-9]+" named "${guide}")
foreach(name ${named})
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+$" number "${name}")
  if(NOT number STREQUAL VERSION)
    message(FATAL_ERROR "README.txt names ${name}, not version ${VERSION}")
  endif()
endforeach()
if(named STREQUAL "")
  message(FATAL_ERROR "README.txt names no release file")
endif()

# Later, so that the staged copies' access and change times differ by a second,
# and with a umask that would change their permissions.
foreach(round 1 2)
  execute_process(COMMAND sleep 1.1)
  execute_process(COMMAND sh -c "umask 07${round} && \"$0\" \"$@\"" ${CMAKE_COMMAND} -DDLL=${DLL} -DSRC=${SRC}
                          -DSTAGE=${WORK}/stage${round} -DZIP=${WORK}/again${round}.zip -DEPOCH=${EPOCH}
                          -DZIP_PROGRAM=${ZIP_PROGRAM} -P ${SCRIPT}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the zip could not be made again")
  endif()
  file(SHA256 ${WORK}/again${round}.zip again)
  file(SHA256 ${ZIP} first)
  if(NOT again STREQUAL first)
    message(FATAL_ERROR "the zip made again (${WORK}/again${round}.zip) differs from ${ZIP}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the zip holds ${names} and is made again byte for byte")
