# Run by ctest (through a test program's include file, see
# orvane_gtest_suites in Orvane.cmake): lists the test suites of a GoogleTest
# program and writes them into LIST_FILE as
#   set(_orvane_suites "Suite;Prefix/Param;...")
#   set(_orvane_suite_cases "3;12;...")
# one entry per suite, with how many tests it holds.  DISABLED_ suites and
# tests are left out, as GoogleTest leaves them out of a run.
#   cmake -D EXE=... -D WORKDIR=... -D LIST_FILE=... -P gtest_suites.cmake
# or include()d after setting the same variables.
if(NOT EXE OR NOT LIST_FILE)
  message(FATAL_ERROR "gtest_suites.cmake needs EXE and LIST_FILE")
endif()
if(NOT WORKDIR)
  get_filename_component(WORKDIR "${EXE}" DIRECTORY)
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                TIMEOUT 60
                RESULT_VARIABLE _orvane_rc
                OUTPUT_VARIABLE _orvane_out
                ERROR_VARIABLE _orvane_err)
if(NOT _orvane_rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_orvane_rc}):\n${_orvane_out}\n${_orvane_err}")
endif()
# A parameter or type shown after '#' may hold anything, list separators too.
string(REGEX REPLACE "  #[^\n]*" "" _orvane_out "${_orvane_out}")
string(REPLACE ";" "" _orvane_out "${_orvane_out}")
string(REPLACE "\n" ";" _orvane_lines "${_orvane_out}")
set(_orvane_suites "")
set(_orvane_counts "")
set(_orvane_current "")
set(_orvane_count 0)
foreach(_orvane_line IN LISTS _orvane_lines)
  if(_orvane_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
    if(_orvane_current AND _orvane_count GREATER 0)
      list(APPEND _orvane_suites "${_orvane_current}")
      list(APPEND _orvane_counts ${_orvane_count})
    endif()
    set(_orvane_current "${CMAKE_MATCH_1}")
    set(_orvane_count 0)
    if(_orvane_current MATCHES "(^|/)DISABLED_")
      set(_orvane_current "")
    endif()
  elseif(_orvane_line MATCHES "^  [A-Za-z_]" AND NOT _orvane_line MATCHES "^  DISABLED_")
    math(EXPR _orvane_count "${_orvane_count} + 1")
  endif()
endforeach()
if(_orvane_current AND _orvane_count GREATER 0)
  list(APPEND _orvane_suites "${_orvane_current}")
  list(APPEND _orvane_counts ${_orvane_count})
endif()
file(WRITE "${LIST_FILE}"
  "set(_orvane_suites \"${_orvane_suites}\")\nset(_orvane_suite_cases \"${_orvane_counts}\")\n")
