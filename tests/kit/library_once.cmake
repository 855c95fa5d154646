cmake_minimum_required(VERSION 3.25)
# cmake/prefs_library.cmake included by a build that has one of its libraries
# already, and included twice: it defines each library once and the build
# configures.
# Run with -DSRC=<source tree> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/project/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(library_once CXX)
set(CORVANE_SOURCE_DIR ${SRC})
add_library(corvane_base STATIC ${SRC}/src/base/text.cpp)
target_include_directories(corvane_base PUBLIC ${SRC}/src)
include(${SRC}/cmake/prefs_library.cmake)
include(${SRC}/cmake/prefs_library.cmake)
if(NOT TARGET corvane_prefs)
  message(FATAL_ERROR \"no corvane_prefs\")
endif()
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/build -G Ninja
                        -DCMAKE_TOOLCHAIN_FILE=${SRC}/cmake/mingw-i686.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a build with corvane_base already, including the file twice, does not configure:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "each library defined once")
