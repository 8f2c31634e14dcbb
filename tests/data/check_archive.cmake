cmake_minimum_required(VERSION 3.25)
# The archive pair must hold every data file the game asks for, the custom
# stage must lie loose beside it (and not in it, where it would override a
# player's own), and the wav folder must hold every tune.
execute_process(COMMAND "${VATT_PACK}" archive list "${DATA}/Vatt_dat"
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the archive: ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" rows "${listing}")
set(names "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^[^ ]+" name "${row}")
  list(APPEND names "${name}")
endforeach()

set(expected
  logo.bmp.af title.bmp.af2 talk.bmp.af char00.bmp.af end01.bmp.af3 endmoji.bmp.af
  part00.bmp.af part01.bmp.af part02.bmp.af
  menu.mpw2.af3 end.mpw2.af3 s00001.mpw2.af3 s00002.mpw2.af3 s00003.mpw2.af3
  ok.wav.af3 cancel.wav.af3 menuopen.wav.af3 select.wav.af3 jump.wav.af3 ice.wav.af3
  gomu.wav.af3 icebreak.wav.af3 magnet.wav.af3 break.wav.af3 warp.wav.af3 bribreak.wav.af3)
foreach(n RANGE 1 10)
  string(LENGTH "${n}" len)
  if(len EQUAL 1)
    list(APPEND expected "stage00${n}.map.af")
  else()
    list(APPEND expected "stage0${n}.map.af")
  endif()
endforeach()

set(missing "")
foreach(name IN LISTS expected)
  if(NOT name IN_LIST names)
    list(APPEND missing "${name}")
  endif()
endforeach()
if("stage000.map.af" IN_LIST names)
  message(FATAL_ERROR "stage000.map.af is in the archive; it must stay loose")
endif()
if(NOT EXISTS "${DATA}/stage000.map.af")
  list(APPEND missing "stage000.map.af (loose)")
endif()
foreach(tune menu end s00001 s00002 s00003)
  if(NOT EXISTS "${WAV}/${tune}.wav")
    list(APPEND missing "wav/${tune}.wav")
  endif()
endforeach()
if(missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "missing from the data set: ${missing}")
endif()
list(LENGTH names count)
message(STATUS "archive holds ${count} entries, every name the game asks for among them")
