# Runs one scenario on a real terminal, the test kit's tmux pane at 80x25
# (uploads_screen_capture), and compares the pane (text and colours, as
# capture-pane -e gives them) with the scenario's screen.txt, and the run's
# exit code with its exit_code. Under wine that terminal is the Windows
# console of the run.
#
#   cmake -DPROGRAM=uploads -DSCENARIO=dir -DWORK=dir -DCAPTURE=uploads_screen_capture [-DEMULATOR=a|b]
#         -P run_screen.cmake
#
# The free memory differs from run to run: its digits are compared as "#".
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/board.cmake)

foreach(var PROGRAM SCENARIO WORK CAPTURE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
lay_out_board("${SCENARIO}" "${WORK}")
file(STRINGS "${SCENARIO}/args" args)

# END behind the run, in the terminal's own colour: wine's console leaves
# the colour of its last text to the terminal, or not, as its output falls.
string(ASCII 27 esc)
execute_process(COMMAND "${CAPTURE}" -C "${WORK}" --after "${esc}[0mEND" --exit-code "${WORK}.exit-code"
                        ${emulator} "${PROGRAM}" ${args}
                RESULT_VARIABLE captured OUTPUT_VARIABLE pane ERROR_VARIABLE why)
if(NOT captured EQUAL 0)
  message(FATAL_ERROR "the screen of ${SCENARIO} could not be read (${captured}): ${why}\n${pane}")
endif()

string(REGEX REPLACE "Memory available \\[[0-9]+Kb\\]" "Memory available [#Kb]" pane "${pane}")
file(WRITE "${WORK}.screen.txt" "${pane}")
file(READ "${SCENARIO}/screen.txt" want)
if(NOT pane STREQUAL want)
  message(FATAL_ERROR "the screen of ${SCENARIO} differs from screen.txt:\n${pane}\n(kept in ${WORK}.screen.txt)")
endif()
file(STRINGS "${WORK}.exit-code" code)
file(STRINGS "${SCENARIO}/exit_code" want_code)
if(NOT code STREQUAL want_code)
  message(FATAL_ERROR "the run of ${SCENARIO} on a terminal ended with ${code}, expected ${want_code}")
endif()
