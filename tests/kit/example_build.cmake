cmake_minimum_required(VERSION 3.25)
# The example plug-in built the way its README line says, with its own presets,
# in a copy of its folder (so that the source tree gets no build folder), and the
# DLL it gives exports the player's entry.
# Run with -DEXAMPLE=<examples/hello_prefs> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
get_filename_component(kit_top ${EXAMPLE}/../.. ABSOLUTE)
file(COPY ${EXAMPLE}/ DESTINATION ${WORK} PATTERN build EXCLUDE)
# The copy names the framework's sources where the example's own folder would.
file(READ ${WORK}/CMakePresets.json presets)
string(REPLACE "\${sourceDir}/../../cmake" "${kit_top}/cmake" presets "${presets}")
string(REPLACE "\"CMAKE_BUILD_TYPE\": \"Release\"" "\"CMAKE_BUILD_TYPE\": \"Release\", \"CORVANE_SOURCE_DIR\": \"${kit_top}\""
       presets "${presets}")
file(WRITE ${WORK}/CMakePresets.json "${presets}")
execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset default WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example did not build on its own:\n${output}")
endif()
set(dll ${WORK}/build/gen_hello_prefs.dll)
if(NOT EXISTS ${dll})
  message(FATAL_ERROR "no ${dll}")
endif()
file(STRINGS ${dll} entry REGEX "winampGetGeneralPurposePlugin")
if(NOT entry)
  message(FATAL_ERROR "${dll} does not name the player's entry")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the example built on its own")
