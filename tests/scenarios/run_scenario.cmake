# Runs one scenario: copies its board into a fresh directory, runs the
# utility there and compares what it leaves with the scenario's golden files.
#
#   cmake -DPROGRAM=uploads -DSCENARIO=dir -DWORK=dir [-DEMULATOR=a|b] -P run_scenario.cmake
#
# A scenario directory holds:
#   board/         the files the run starts with (or a file `board_from`
#                  naming such a directory relative to the scenario); a
#                  PCBOARD.values there ("52=COM1:" lines) becomes the
#                  PCBOARD.DAT beside it (board.cmake)
#   args           the command line's words, one per line
#   exit_code      the exit code expected
#   runtime_error  the run-time error number expected ("005"), or "none"
#   expected/      files that must hold these bytes after the run
#   gone           files of the board that the run must have erased
#   readonly       files made read-only before the run (no write bit, which
#                  wine shows as the read-only attribute)
#   screen_says    lines the status screen must show (a failed run without
#                  a terminal leaves its screen on standard error)
# Any file left over, a temporary among them, fails the scenario.
# "@WORK_DOS@" in UPLOADS.CNF becomes the run's directory as Windows sees it
# under wine (drive Z: is the host's root).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/board.cmake)

foreach(var PROGRAM SCENARIO WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

function(read_words file out)
  set(words "")
  if(EXISTS "${file}")
    file(READ "${file}" text)
    string(REPLACE "\r" "" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    if(NOT text STREQUAL "")
      string(REPLACE ";" "\\;" text "${text}")
      string(REPLACE "\n" ";" words "${text}")
    endif()
  endif()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

function(list_files dir out)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

lay_out_board("${SCENARIO}" "${WORK}")

list_files("${WORK}" before)
read_words("${SCENARIO}/args" args)
# A new session where setsid exists: no controlling terminal to draw on.
find_program(SETSID setsid)
set(session "")
if(SETSID)
  set(session "${SETSID}" --wait)
endif()
execute_process(
  COMMAND ${session} ${emulator} "${PROGRAM}" ${args}
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE /dev/null
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(failures "")
read_words("${SCENARIO}/exit_code" want_code)
if(NOT code STREQUAL want_code)
  string(APPEND failures "exit code ${code}, expected ${want_code}\n")
endif()

read_words("${SCENARIO}/runtime_error" want_error)
if(want_error STREQUAL "none")
  if(NOT out STREQUAL "")
    string(APPEND failures "standard output should be empty, holds: ${out}\n")
  endif()
elseif(NOT out MATCHES "^Runtime error ${want_error} at [0-9A-F][0-9A-F][0-9A-F][0-9A-F]:[0-9A-F][0-9A-F][0-9A-F][0-9A-F]\\.\r?\n$")
  string(APPEND failures "standard output should be the line of run-time error ${want_error}, holds: ${out}\n")
endif()

read_words("${SCENARIO}/screen_says" says)
foreach(line IN LISTS says)
  string(FIND "${err}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failures "the screen does not show \"${line}\"; standard error holds:\n${err}\n")
  endif()
endforeach()

# What must be there afterwards: the board less what was erased, plus the
# golden files.
read_words("${SCENARIO}/gone" gone)
list_files("${SCENARIO}/expected" golden)
set(want ${before} ${golden})
if(gone)
  list(REMOVE_ITEM want ${gone})
endif()
list(REMOVE_DUPLICATES want)
list(SORT want)
list_files("${WORK}" after)
if(NOT after STREQUAL want)
  string(APPEND failures "files after the run: ${after}\n  expected: ${want}\n")
endif()
foreach(name IN LISTS golden)
  if(NOT EXISTS "${WORK}/${name}")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCENARIO}/expected/${name}" "${WORK}/${name}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    string(APPEND failures "${name} differs from the golden file\n")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "scenario ${SCENARIO} (run in ${WORK}):\n${failures}")
endif()
