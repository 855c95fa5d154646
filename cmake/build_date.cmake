# The build date the plug-in shows is the date of the commit it is built from, so
# that two builds of one commit give the same bytes. SOURCE_DATE_EPOCH, when set,
# wins; without git (a source archive), the newest of the top-level build files
# stands in. Written to generated/build_date.h at configure time.
set(CORVANE_BUILD_DATE_HEADER ${CORVANE_GENERATED_DIR}/build_date.h)

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
set(epoch_from "SOURCE_DATE_EPOCH")
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      set(epoch "")
    endif()
    set(epoch_from "the commit")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE CORVANE_SOURCE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A new commit or checkout changes the date: configure again after one.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_dir AND EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(epoch STREQUAL "")
  file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
  set(epoch_from "CMakeLists.txt")
endif()

# string(TIMESTAMP) reads SOURCE_DATE_EPOCH; the compiler's __DATE__ form, "Mmm dd yyyy".
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP CORVANE_BUILD_DATE "%b %d %Y" UTC)
# The same moment for the files of the zip.
string(TIMESTAMP CORVANE_SOURCE_DATE_TIME "%Y-%m-%d %H:%M:%S UTC" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
set(CORVANE_SOURCE_DATE_EPOCH ${epoch})
set(CORVANE_SOURCE_DATE_FROM "${epoch_from}")
message(STATUS "Build date ${CORVANE_BUILD_DATE}, from ${epoch_from}")

file(WRITE ${CORVANE_BUILD_DATE_HEADER}.tmp
     "// Generated at configure time from ${epoch_from}; do not edit.\n"
     "#pragma once\n"
     "#define CORVANE_BUILD_DATE_W L\"${CORVANE_BUILD_DATE}\"\n")
file(COPY_FILE ${CORVANE_BUILD_DATE_HEADER}.tmp ${CORVANE_BUILD_DATE_HEADER} ONLY_IF_DIFFERENT)
