# The plug-in's version from src/base/version.h, the one place it is written:
# CORVANE_VERSION ("2.5.3") names the release's files.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/base/version.h version_lines REGEX "^#define PLUGIN_VERSION_")
foreach(line ${version_lines})
  if(line MATCHES "^#define PLUGIN_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$")
    set(version_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  elseif(line MATCHES "^#define PLUGIN_VERSION_(A|W) L?\"([^\"]*)\"$")
    set(version_text_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
set(CORVANE_VERSION "${version_MAJOR}.${version_MINOR}.${version_PATCH}")
if(NOT CORVANE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$"
   OR NOT version_text_A STREQUAL CORVANE_VERSION OR NOT version_text_W STREQUAL CORVANE_VERSION)
  message(FATAL_ERROR "src/base/version.h: the version texts (${version_text_A}, ${version_text_W}) "
                      "and numbers (${CORVANE_VERSION}) disagree")
endif()
