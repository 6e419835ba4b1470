# Lays a scenario's board out in a fresh directory, as both scenario scripts
# start: the board copied (from board/ or the directory `board_from` names),
# lists a run of the example in place left there taken away, each
# PCBOARD.values made the PCBOARD.DAT beside it, "@WORK_DOS@" in
# UPLOADS.CNF made the directory as Windows sees it under wine (drive Z: is
# the host's root), and the files `readonly` names made read-only (no write
# bit, which wine shows as the read-only attribute).

# Writes the board system file PCBOARD.DAT of 300 CR LF lines from a file of
# the lines that matter to the run, "line=value" each (52=COM1:, 53=19200,
# 108=3 for the port, its speed and the highest conference). Line 1 names
# the file; every other line is "0".
function(write_board_file values dat)
  set(line_1 "board system file")
  file(STRINGS "${values}" entries)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([0-9]+)=(.*)$" OR CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER 300)
      message(FATAL_ERROR "${values}: \"${entry}\" is not line=value for a line 1 to 300")
    endif()
    set(line_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  set(text "")
  foreach(n RANGE 1 300)
    if(DEFINED line_${n})
      string(APPEND text "${line_${n}}\r\n")
    else()
      string(APPEND text "0\r\n")
    endif()
  endforeach()
  file(WRITE "${dat}" "${text}")
endfunction()

function(lay_out_board scenario work)
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  set(board "${scenario}/board")
  if(EXISTS "${scenario}/board_from")
    file(STRINGS "${scenario}/board_from" from)
    get_filename_component(board "${scenario}/${from}" ABSOLUTE)
  endif()
  if(IS_DIRECTORY "${board}")
    file(COPY "${board}/" DESTINATION "${work}")
  endif()
  if(EXISTS "${scenario}/board_from")
    file(GLOB stale LIST_DIRECTORIES false "${work}/lists/UPLOADS.*" "${work}/lists/.UPLOADS.*")
    if(stale)
      file(REMOVE ${stale})
    endif()
  endif()
  file(GLOB_RECURSE value_files LIST_DIRECTORIES false "${work}/PCBOARD.values")
  foreach(values IN LISTS value_files)
    get_filename_component(dir "${values}" DIRECTORY)
    write_board_file("${values}" "${dir}/PCBOARD.DAT")
    file(REMOVE "${values}")
  endforeach()
  if(EXISTS "${work}/UPLOADS.CNF")
    file(READ "${work}/UPLOADS.CNF" config)
    string(REPLACE "/" "\\" work_dos "Z:${work}")
    string(REPLACE "@WORK_DOS@" "${work_dos}" config "${config}")
    file(WRITE "${work}/UPLOADS.CNF" "${config}")
  endif()
  if(EXISTS "${scenario}/readonly")
    file(STRINGS "${scenario}/readonly" readonly)
    foreach(name IN LISTS readonly)
      file(CHMOD "${work}/${name}" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
    endforeach()
  endif()
endfunction()
