# Shared by the kit's script tests, run with cmake -P.

# Each pattern must match after the one before it.
function(expect_in_order what output)
  set(rest "${output}")
  foreach(line ${ARGN})
    string(REGEX MATCH "${line}" found "${rest}")
    if(NOT found)
      message(FATAL_ERROR "${what}: missing, or out of order: ${line}\n--- the output:\n${output}")
    endif()
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
endfunction()
