cmake_minimum_required(VERSION 3.25)
# Runs the game headless from start-up through the logo and the title menu
# into stage 1; it must get there and end normally, with no message about a
# missing file.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/script.txt" "wait-for menu title\nkey Return\nwait-for stage-start\nwait 30\nquit\n")
set(ENV{XDG_CONFIG_HOME} "${WORK}")
set(ENV{XDG_DATA_HOME} "${WORK}")
execute_process(
  COMMAND "${GAME}" --headless --virtual-clock --trace --data "${DATA}"
          --config "${WORK}/settings.ini" --script "${WORK}/script.txt" --frames 20000
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game ended with ${rc}\n${out}${err}")
endif()
if(out MATCHES "(^|\n)message ")
  message(FATAL_ERROR "the game showed a message\n${out}${err}")
endif()
foreach(line "music menu.mpw2.af3" "stage-start 1" "music s00001.mpw2.af3" "exit 0")
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no '${line}' in the trace\n${out}${err}")
  endif()
endforeach()
