cmake_minimum_required(VERSION 3.25)
# simhost.exe with a plug-in other than gen_corvane.dll: one session of the
# example plug-in, whose lines must appear in this order, requests named in words.
# Run with -DEMULATOR=wine -DSIMHOST=<simhost.exe> -DPLUGIN=<plug-in DLL>.
execute_process(COMMAND ${EMULATOR} ${SIMHOST} ${PLUGIN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "simhost.exe ended with ${result}:\n${output}${errors}")
endif()
set(expected
    "in the simulated player 5.9 \\(0x5092\\)"
    "the player lists the plug-in as \"Hello, preferences \\(framework example\\)\""
    "== initialisation"
    "sent +main +WM_USER code 0 arg 0 \\(get version\\)"
    "sent +main +WM_USER code 1332 arg [0-9]+ \\(add Preferences page\\)"
    "registered the Preferences page \"Hello Example\""
    "== configuration"
    "sent +main +WM_USER code 380 arg [0-9]+ \\(open Preferences at page\\)"
    "the Preferences tree:"
    "\n +General Preferences\n"
    "\n +Localization"
    "\n +Hello Example   <- selected"
    "\n +Media Library\n"
    "the page shows 2 tabs: \"Greeting\" \\(selected\\) \"About\""
    "under the tabs: a dialog with these controls: \"Whom to greet:\", \"world\", \"Greet loudly\""
    "== the user exits the player"
    "quit gen_hello_prefs.dll, main window gone")
set(rest "${output}")
foreach(line ${expected})
  string(REGEX MATCH "${line}" found "${rest}")
  if(NOT found)
    message(FATAL_ERROR "missing, or out of order: ${line}\n--- the output:\n${output}")
  endif()
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
message(STATUS "simhost.exe ran ${PLUGIN} and named what it asked")
