# The preferences-page framework as libraries another plug-in links: corvane_prefs
# (public header src/prefs/prefs.h) over corvane_base, the floor of shared helpers.
# Included by this project's build and by a plug-in's own, which sets
# CORVANE_SOURCE_DIR to the top of this source tree first. Each library is
# defined once, whoever includes this file again (a plug-in whose build already
# has one of them, say).
if(NOT CORVANE_SOURCE_DIR)
  set(CORVANE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
endif()

# The libraries are C++ (built without exceptions or RTTI; a plug-in linking
# them needs neither, nor any C++ of its own): a plug-in's project of C alone,
# project(x C RC), gets the C++ compiler of the same toolchain enabled here, and
# its DLL is linked by the C++ driver, which brings the little the libraries
# use of the C++ runtime.
get_property(corvane_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
if(NOT CXX IN_LIST corvane_languages)
  enable_language(CXX)
endif()

# A section per function lets the linker drop what nothing calls. No section per
# variable: MinGW's compiler then puts zero-filled variables into initialised data,
# on disk, instead of .bss (10 KiB of the plug-in's buffers).
set(CORVANE_CODE_OPTIONS
  -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
  -ffunction-sections -Wall -Wextra -Werror=return-type)

# How the libraries' own files read the Windows headers: private to them, so that
# linking a library forces none of these on a plug-in's own code (the public
# header needs none).
set(CORVANE_COMPILE_DEFINITIONS
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 _WIN32_IE=0x0600)

# The floor: text, conversions, the player's version and INI paths, the module's
# window, instance and lifetime. It knows no subsystem.
if(NOT TARGET corvane_base)
  file(GLOB CORVANE_BASE_SOURCES CONFIGURE_DEPENDS ${CORVANE_SOURCE_DIR}/src/base/*.cpp)
  add_library(corvane_base STATIC ${CORVANE_BASE_SOURCES})
  target_include_directories(corvane_base PUBLIC ${CORVANE_SOURCE_DIR}/src)
  target_compile_definitions(corvane_base PRIVATE ${CORVANE_COMPILE_DEFINITIONS})
  # Private: a plug-in's own sources keep the standard its project chose.
  target_compile_features(corvane_base PRIVATE cxx_std_17)
  target_compile_options(corvane_base PRIVATE ${CORVANE_CODE_OPTIONS})
endif()

# The shared preferences-page framework: its own library with one public header
# (src/prefs/prefs.h), over the floor and Windows alone.
if(NOT TARGET corvane_prefs)
  file(GLOB CORVANE_PREFS_SOURCES CONFIGURE_DEPENDS ${CORVANE_SOURCE_DIR}/src/prefs/*.cpp)
  add_library(corvane_prefs STATIC ${CORVANE_PREFS_SOURCES})
  target_link_libraries(corvane_prefs PUBLIC corvane_base user32 kernel32)
  target_compile_definitions(corvane_prefs PRIVATE ${CORVANE_COMPILE_DEFINITIONS})
  target_compile_features(corvane_prefs PRIVATE cxx_std_17)
  target_compile_options(corvane_prefs PRIVATE ${CORVANE_CODE_OPTIONS})
endif()
