cmake_minimum_required(VERSION 3.20)
# The programs are what a Windows host runs as they are: PE32+ console
# executables that need no DLL beyond the system's own, each with the
# version resource that Explorer and PowerShell show, read back from the
# executable by windres.
#   cmake -DEXE=... -DOBJDUMP=... -DWINDRES=... -DNAME=... -DVERSION=... -P check_executable.cmake
find_program(FILE_TOOL file REQUIRED)
execute_process(COMMAND ${FILE_TOOL} -b ${EXE} OUTPUT_VARIABLE kind OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT kind MATCHES "^PE32\\+ executable \\(console\\) x86-64")
  message(FATAL_ERROR "${EXE} is not a PE32+ console executable: ${kind}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
set(system KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll ADVAPI32.dll)
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  if(NOT dll IN_LIST system)
    message(FATAL_ERROR "${EXE} needs ${dll}, which is not a part of Windows")
  endif()
endforeach()
message(STATUS "${EXE}: ${kind}; imports ${imports}")

execute_process(COMMAND ${WINDRES} -i ${EXE} -J coff -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${EXE}")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
set(wanted
  "FILEVERSION ${numbers}, 0"
  "PRODUCTVERSION ${numbers}, 0"
  "VALUE \"ProductName\", \"uploads\""
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "VALUE \"OriginalFilename\", \"${NAME}.exe\""
  "MIT licence\""
  "VALUE \"Translation\", 0x409, 1200")
foreach(line IN LISTS wanted)
  string(FIND "${resources}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the version resource of ${EXE} lacks ${line}:\n${resources}")
  endif()
endforeach()
if(NOT resources MATCHES "VALUE \"FileDescription\", \"[^\"]+\"")
  message(FATAL_ERROR "the version resource of ${EXE} has no FileDescription:\n${resources}")
endif()
message(STATUS "${EXE}: version resource ${VERSION}")
