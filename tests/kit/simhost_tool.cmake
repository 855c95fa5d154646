cmake_minimum_required(VERSION 3.25)
# simhost.exe as an author uses it: Corvane and the example in one player in both
# load orders (the first to register owns the framework and tears every page
# down in its quit, the last), the player's three endings, a single-tab page,
# --help, and each way it fails with its exit code and its one-line reason.
# Run with -DEMULATOR=wine -DSIMHOST=<simhost.exe> -DCORVANE=<gen_corvane.dll>
# -DEXAMPLE=<gen_hello_prefs.dll> -DUSER=<prefs_user_plugin.dll>
# -DQUIET=<kit_quiet_plugin.dll> -DCRASH=<kit_crash_plugin.dll> -DASKING=<kit_asking_plugin.dll>
# -DWORK=<scratch folder>.

# Runs simhost.exe with the arguments after `code`, which must be its exit code;
# the output goes to `out`, standard error included.
function(run out code)
  execute_process(COMMAND ${EMULATOR} ${SIMHOST} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result STREQUAL code)
    message(FATAL_ERROR "simhost.exe ${ARGN} ended with ${result}, not ${code}:\n${output}${errors}")
  endif()
  string(REPLACE "\r" "" output "${output}${errors}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/expect_in_order.cmake)

function(expect_absent what output pattern)
  string(REGEX MATCH "${pattern}" found "${output}")
  if(found)
    message(FATAL_ERROR "${what}: unexpected ${found}\n--- the output:\n${output}")
  endif()
endfunction()

set(corvane_page "\"Autoplay Options\" \\(gen_corvane.dll\\)")
set(example_page "\"Hello Example\" \\(gen_hello_prefs.dll\\)")

# Corvane first: it owns the framework; the example's quit comes first and
# removes nothing, Corvane's, the last, tells both pages their tab.
run(output 0 --player 5.9 ${CORVANE} ${EXAMPLE})
expect_in_order("Corvane, then the example" "${output}"
    "the simulated player 5.9 \\(0x5092\\) with gen_corvane.dll gen_hello_prefs.dll"
    "== initialisation of gen_corvane.dll"
    "sent +main +WM_USER code 1332 arg [0-9]+ \\(add Preferences page\\)"
    "registered page 0 ${corvane_page}"
    "== initialisation of gen_hello_prefs.dll"
    "page 1 ${example_page}: notify callback, asked for the tab to start with while registering; the framework keeps its answer as tab 0"
    "registered page 1 ${example_page}"
    "notify callbacks of pages 0, 1: WM_INITDIALOG of the Preferences dialog"
    "the framework's table: published by gen_corvane.dll, 2 pages"
    "\n +General Preferences(   <- selected)?\n"
    "\n +Localization\n +Autoplay Options\n +Hello Example\n +Media Library\n"
    "\n +General Purpose\n"
    "== the user selects page 0 ${corvane_page} in the tree"
    "page 0 ${corvane_page}: dialog creator for template 101, entry 0, made it"
    "the page shows 2 tabs: \"Autoplay Options\" \\(selected\\) \"Extra Options\""
    "== the user selects page 1 ${example_page} in the tree"
    "the page shows 2 tabs: \"Greeting\" \\(selected\\) \"About\""
    "under the tabs: a dialog with these controls: \"Whom to greet:\", \"world\", \"Greet loudly\""
    "\n  it starts on tab 0 selected \\(the framework kept tab 0 of its answer to the saved-tab question\\)\n"
    "notify callbacks of pages 0, 1: WM_DESTROY of the Preferences dialog"
    "== configuration of gen_corvane.dll"
    "sent +main +WM_USER code 380 arg [0-9]+ \\(open Preferences at page\\)"
    "Autoplay Options   <- selected"
    "== configuration of gen_hello_prefs.dll"
    "Hello Example   <- selected"
    "== the user exits the player"
    "close asked\n +asked ok to quit: yes"
    "main window destroyed"
    "quit gen_hello_prefs.dll, main window gone\n +quit gen_corvane.dll, main window gone\n"
    "the framework calls page 0 ${corvane_page}: notify callback, told its current tab, 0"
    "the framework calls page 1 ${example_page}: notify callback, told its current tab, 0")

# The example first: it owns the framework and runs Corvane's page too; Corvane
# quits first, and the example's quit tells both pages.
run(output 0 ${EXAMPLE} ${CORVANE})
expect_in_order("the example, then Corvane" "${output}"
    "the simulated player 5.9 \\(0x5092\\) with gen_hello_prefs.dll gen_corvane.dll"
    "registered page 0 ${example_page}"
    "registered page 1 ${corvane_page}"
    "the framework's table: published by gen_hello_prefs.dll, 2 pages"
    "\n +Localization\n +Hello Example\n +Autoplay Options\n"
    "== the user selects page 1 ${corvane_page} in the tree"
    "page 1 ${corvane_page}: dialog creator for template 101, entry 0, made it"
    "the page shows 2 tabs: \"Autoplay Options\" \\(selected\\) \"Extra Options\""
    "quit gen_corvane.dll, main window gone\n +quit gen_hello_prefs.dll, main window gone\n"
    "the framework calls page 0 ${example_page}: notify callback, told its current tab, 0"
    "the framework calls page 1 ${corvane_page}: notify callback, told its current tab, 0")

# The other two endings: Windows ending the session quits with the main window
# alive; the player's restart closes without WM_CLOSE.
run(output 0 --end end-session ${EXAMPLE} ${CORVANE})
expect_in_order("the end of a session" "${output}"
    "== Windows ends the session"
    "session ending\n +playback stopped\n +configuration and playlist written\n +quit gen_corvane.dll, main window alive\n +quit gen_hello_prefs.dll, main window alive\n"
    "the framework calls page 1 ${corvane_page}: notify callback, told its current tab, 0")
expect_absent("the end of a session" "${output}" "close asked|main window destroyed")
run(output 0 --end restart ${CORVANE} ${EXAMPLE})
expect_in_order("a restart" "${output}"
    "== the player restarts itself"
    "restart asked\n +asked ok to quit: yes"
    "quit gen_hello_prefs.dll, main window gone\n +quit gen_corvane.dll, main window gone\n")
expect_absent("a restart" "${output}" "close asked")

# A page of one entry is one dialog, not a page of no tabs; the older model.
run(output 0 --player 5.666 ${USER})
expect_in_order("one-tab page" "${output}"
    "the simulated player 5.666 \\(0x5066\\) with prefs_user_plugin.dll"
    "== the user selects page 0 \"User: one tab\""
    "the page is one dialog, without tabs, with these controls: \"The one-tab page \\(template 200\\)\"")
expect_absent("one-tab page" "${output}" "shows 0 tabs")

run(output 0 --help)
expect_in_order("--help" "${output}" "^usage: simhost.exe \\[--player 5.9\\|5.666\\] \\[--end exit\\|restart\\|end-session\\]"
                "--command-line TEXT" "Exit codes:")

# The player's own arguments, as the plug-ins read them.
run(output 0 --command-line "/ADD C:\\x.mp3" ${EXAMPLE})
expect_in_order("--command-line" "${output}" "the player's command line: \"[^\n]*simhost.exe\" /ADD C:.x.mp3\n")

# Each failure: its exit code and its reason, on one line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${QUIET} ${WORK}/refusing_plugin.dll)
file(COPY_FILE ${QUIET} ${WORK}/quiet_plugin.dll)
file(WRITE ${WORK}/text.dll "not a module\n")
run(output 1 ${EXAMPLE} ${WORK}/missing.dll)
expect_in_order("no such file" "${output}" "simhost.exe: [^\n]*missing.dll: no such file\n")
expect_absent("no such file" "${output}" "initialisation of")
# No plug-in named: the usage line alone, as the guide gives it.
run(output 2)
if(NOT output MATCHES "^usage: simhost.exe \\[--player 5.9\\|5.666\\] \\[--end exit\\|restart\\|end-session\\] \\[--expect-page\\] a.dll \\[b.dll ...\\]\n$")
  message(FATAL_ERROR "without arguments simhost.exe printed more or other than its usage line:\n${output}")
endif()
file(READ ${CMAKE_CURRENT_LIST_DIR}/../../docs/framework.md guide)
string(FIND "${guide}" "${output}" in_guide)
if(in_guide LESS 0)
  message(FATAL_ERROR "the guide does not give the usage line simhost.exe prints:\n${output}")
endif()

# One file named twice, however spelled, is refused before anything runs; a
# copy of it under another name is another plug-in.
get_filename_component(example_dir ${EXAMPLE} DIRECTORY)
get_filename_component(example_name ${EXAMPLE} NAME)
string(TOUPPER "${example_name}" example_upper)
run(output 2 ${EXAMPLE} ${example_dir}/../bin/${example_upper})
expect_in_order("one file twice" "${output}" "simhost.exe: [^\n]*gen_hello_prefs.dll and [^\n]*GEN_HELLO_PREFS.DLL are the same file; the player loads a file once\n")
expect_absent("one file twice" "${output}" "initialisation of")
file(COPY_FILE ${EXAMPLE} ${WORK}/gen_hello_copy.dll)
run(output 0 ${EXAMPLE} ${WORK}/gen_hello_copy.dll)
expect_in_order("a copy" "${output}" "registered page 0" "registered page 1")

# The player's folder a crash plug-in printed, as a path here; it must be gone
# once the crash ended the run.
set(prefix "$ENV{WINEPREFIX}")
if(NOT prefix)
  set(prefix "$ENV{HOME}/.wine")
endif()
function(expect_folder_gone what output)
  string(REGEX MATCH "the player's folder: C:\\\\([^\n]+)\n" found "${output}")
  if(NOT found)
    message(FATAL_ERROR "${what}: the plug-in printed no folder\n${output}")
  endif()
  string(REPLACE "\\" "/" folder "${prefix}/drive_c/${CMAKE_MATCH_1}")
  if(EXISTS "${folder}")
    message(FATAL_ERROR "${what}: the crash left the player's folder ${folder}")
  endif()
endfunction()

# A plug-in that crashes: exit code 7 and one line naming it, the step and the fault,
# after what ran before it; the others were running beside it. The player's
# folder in Temp goes with the run.
set(quit_step "the session's end \\(the user exits the player[^\n]*\\)")
foreach(crash "null_in_init|its initialisation|an access violation writing 0x00000000"
              "null_in_config|its configuration|an access violation writing 0x00000000"
              "overflow_in_config|its configuration|a stack overflow"
              "null_in_window|its initialisation|an access violation writing 0x00000000"
              "null_in_quit|${quit_step}|an access violation writing 0x00000000")
  string(REPLACE "|" ";" parts "${crash}")
  list(GET parts 0 name)
  list(GET parts 1 step)
  list(GET parts 2 fault)
  file(COPY_FILE ${CRASH} ${WORK}/${name}.dll)
  run(output 7 ${EXAMPLE} ${WORK}/${name}.dll)
  expect_in_order("${name}" "${output}" "registered page 0 ${example_page}"
      "\nsimhost.exe: ${name}.dll crashed during ${step}: ${fault} at ${name}.dll\\+0x[0-9a-f]+\n$")
  expect_folder_gone("${name}" "${output}")
endforeach()

# A fault in Windows' code during a step that calls every plug-in: the one
# loaded is named, several are the suspects; a stack overflow too leaves no folder.
file(COPY_FILE ${CRASH} ${WORK}/overflow_in_quit.dll)
run(output 7 ${WORK}/overflow_in_quit.dll)
expect_in_order("an overflow in Windows' code, one plug-in" "${output}"
    "\nsimhost.exe: overflow_in_quit.dll crashed during ${quit_step}: a stack overflow at 0x[0-9a-f]+, in a module of Windows\n$")
expect_folder_gone("an overflow in Windows' code" "${output}")
run(output 7 ${EXAMPLE} ${WORK}/overflow_in_quit.dll)
expect_in_order("an overflow in Windows' code, two plug-ins" "${output}"
    "\nsimhost.exe: a plug-in \\(gen_hello_prefs.dll or overflow_in_quit.dll\\) crashed during ${quit_step}: a stack overflow")
# A descriptor without an initialisation: the player calls through the null.
file(COPY_FILE ${CRASH} ${WORK}/no_init.dll)
run(output 7 ${WORK}/no_init.dll)
expect_in_order("a null init" "${output}"
    "\nsimhost.exe: no_init.dll crashed during its initialisation: an access violation executing 0x00000000 at 0x00000000, a call through a null pointer\n$")

# The first failure decides the exit code, a crash after it included; both are told, in order.
run(output 4 ${WORK}/refusing_plugin.dll ${WORK}/null_in_config.dll)
expect_in_order("a crash after a refused initialisation" "${output}"
    "\nsimhost.exe: refusing_plugin.dll refused its initialisation \\(it answered 1\\)[^\n]*\n"
    "simhost.exe: null_in_config.dll crashed during its configuration: an access violation writing 0x00000000 at null_in_config.dll\\+0x[0-9a-f]+\n$")

# The saved-tab question is asked once, by the framework, as the player leaves
# it: the plug-in's side effect (its play-state request) runs once, and the page
# it registers from the question is refused, so no "Inner" in the tree. As the
# owner and as a user of the example's table.
file(COPY_FILE ${ASKING} ${WORK}/asking_plugin.dll)
set(outer "page ([01]) \"Outer\" \\(asking_plugin.dll\\)")
foreach(order "${WORK}/asking_plugin.dll;${EXAMPLE}" "${EXAMPLE};${WORK}/asking_plugin.dll")
  run(output 0 ${order})
  expect_in_order("asked once (${order})" "${output}"
      "== initialisation of asking_plugin.dll\n  requests to the player:\n[^=]*code 104 arg 0 \\(get play state\\)"
      "${outer}: notify callback, asked for the tab to start with while registering; the framework keeps its answer as tab 1"
      "the Preferences tree:"
      "\n +Hello Example\n|\n +Outer\n"
      "== the user selects ${outer} in the tree"
      "it starts on tab 1 selected \\(the framework kept tab 1 of its answer to the saved-tab question\\)")
  string(REGEX MATCHALL "code 104 arg" asks "${output}")
  list(LENGTH asks count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the saved-tab question ran ${count} times, not once (${order}):\n${output}")
  endif()
  expect_absent("asked once (${order})" "${output}" "Inner")
endforeach()

# A page whose dialog template its module lacks: the player's failure page, told
# as a failure of its own (8), which also comes first before a crash.
file(COPY_FILE ${ASKING} ${WORK}/no_template.dll)
run(output 8 ${WORK}/no_template.dll)
expect_in_order("no template" "${output}" "the page is one dialog, without tabs, with these controls: \"The page could not be loaded.\""
    "\nsimhost.exe: page 0 \"Outer\" \\(no_template.dll\\) has no dialog template 900 in no_template.dll: the player shows \"The page could not be loaded.\" in its place\n$")
run(output 8 ${WORK}/no_template.dll ${WORK}/null_in_config.dll)
expect_in_order("no template, then a crash" "${output}" "\nsimhost.exe: page 0 \"Outer\" \\(no_template.dll\\) has no dialog template 900"
    "\nsimhost.exe: null_in_config.dll crashed during its configuration")
run(output 2 --player 6.0 ${EXAMPLE})
expect_in_order("unknown model" "${output}" "simhost.exe: no player model \"6.0\"; there are 5.9\\|5.666")
run(output 2 --end crash ${EXAMPLE})
expect_in_order("unknown ending" "${output}" "simhost.exe: no ending \"crash\"; there are exit\\|restart\\|end-session")
run(output 3 ${WORK}/text.dll ${EXAMPLE})
expect_in_order("a file that is no module" "${output}"
    "simhost.exe: text.dll is not a plug-in: it does not load as a 32-bit DLL\n")
run(output 3 C:\\windows\\system32\\version.dll)
expect_in_order("a DLL without the entry" "${output}"
    "simhost.exe: version.dll is not a plug-in: no winampGetGeneralPurposePlugin export\n")
run(output 4 ${WORK}/refusing_plugin.dll ${EXAMPLE})
expect_in_order("a refused initialisation" "${output}"
    "init of refusing_plugin.dll failed: module freed"
    "refusing_plugin.dll refused its initialisation \\(it answered 1\\); the player unloads it with no quit"
    "registered page 0 ${example_page}"
    "quit gen_hello_prefs.dll, main window gone"
    "simhost.exe: refusing_plugin.dll refused its initialisation")
expect_absent("a refused initialisation" "${output}" "quit refusing_plugin.dll")
run(output 6 --expect-page ${WORK}/quiet_plugin.dll)
expect_in_order("no page" "${output}" "simhost.exe: no plug-in registered a Preferences page\n")
run(output 0 --expect-page ${WORK}/quiet_plugin.dll ${EXAMPLE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${EMULATOR} ${SIMHOST} ${EXAMPLE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result STREQUAL 5)
  message(FATAL_ERROR "without a display simhost.exe ended with ${result}, not 5:\n${output}${errors}")
endif()
expect_in_order("no display" "${errors}" "simhost.exe: no display: ")
file(REMOVE_RECURSE ${WORK})
message(STATUS "simhost.exe ran plug-ins side by side in both orders and named each failure")
