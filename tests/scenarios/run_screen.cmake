# Runs one scenario on a real terminal, tmux at 80x25, and compares the pane
# (read back with capture-pane -e: text and colours) with the scenario's
# screen.txt. Under wine that terminal is the Windows console of the run.
#
#   cmake -DPROGRAM=uploads -DSCENARIO=dir -DWORK=dir -DTMUX=tmux [-DEMULATOR=a|b] -P run_screen.cmake
#
# The free memory differs from run to run: its digits are compared as "#".
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/board.cmake)

string(REPLACE "|" ";" emulator "${EMULATOR}")
lay_out_board("${SCENARIO}" "${WORK}")
file(STRINGS "${SCENARIO}/args" args)

# One line for the shell in the pane: the run, its exit code, then a signal
# to this script; the pane stays until it has been read.
get_filename_component(name "${SCENARIO}" NAME)
set(socket "uploads-screen-${name}")
set(command "cd '${WORK}' &&")
foreach(word IN LISTS emulator ITEMS "${PROGRAM}" LISTS args)
  string(APPEND command " '${word}'")
endforeach()
# The exit code in the terminal's own colour: wine's console leaves the
# colour of its last text to the terminal, or not, as its output falls.
string(APPEND command "; printf '\\033[0mrc=%s\\n' $?; '${TMUX}' -L ${socket} wait-for -S ran; sleep 600")

execute_process(COMMAND "${TMUX}" -L ${socket} kill-server OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND "${TMUX}" -L ${socket} -f /dev/null new-session -d -x 80 -y 25 "${command}"
                RESULT_VARIABLE started)
if(NOT started EQUAL 0)
  message(FATAL_ERROR "tmux did not start")
endif()
execute_process(COMMAND "${TMUX}" -L ${socket} wait-for ran)
execute_process(COMMAND "${TMUX}" -L ${socket} capture-pane -p -e OUTPUT_VARIABLE pane)
execute_process(COMMAND "${TMUX}" -L ${socket} kill-server OUTPUT_QUIET ERROR_QUIET)

string(REGEX REPLACE "Memory available \\[[0-9]+Kb\\]" "Memory available [#Kb]" pane "${pane}")
file(WRITE "${WORK}.screen.txt" "${pane}")
file(READ "${SCENARIO}/screen.txt" want)
if(NOT pane STREQUAL want)
  message(FATAL_ERROR "the screen of ${SCENARIO} differs from screen.txt:\n${pane}\n(kept in ${WORK}.screen.txt)")
endif()
