# Makes the data set from scratch, so the same sources always give the same
# bytes. Run by the `data` target with the folders and tools as -D values.
foreach(var ASSETS WORK DATA WAV SOUND_FONT VATT_ASSETS VATT_STAGE VATT_PACK STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_data.cmake needs -D${var}=...")
  endif()
endforeach()

if(NOT EXISTS "${SOUND_FONT}")
  message(FATAL_ERROR "The sound font ${SOUND_FONT} is missing (Debian package fluid-soundfont-gm)")
endif()

file(REMOVE_RECURSE "${WORK}" "${DATA}" "${WAV}")
set(plain "${WORK}/plain")
set(packed "${WORK}/packed")
file(MAKE_DIRECTORY "${plain}" "${packed}" "${DATA}" "${WAV}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "${cmd}\n${err}${out}")
  endif()
endfunction()

run("${VATT_ASSETS}" pictures "${ASSETS}" "${plain}")
run("${VATT_ASSETS}" effects "${ASSETS}" "${plain}")
run("${VATT_ASSETS}" music "${ASSETS}" "${plain}" "${WAV}" "${SOUND_FONT}")

file(GLOB stage_texts "${ASSETS}/stages/stage*.txt")
list(SORT stage_texts)
foreach(text IN LISTS stage_texts)
  get_filename_component(stem "${text}" NAME_WE)
  run("${VATT_STAGE}" compile "${text}" -o "${plain}/${stem}.map")
endforeach()

# Each file in the encoding the game asks for it by.
file(GLOB plain_files RELATIVE "${plain}" "${plain}/*")
list(SORT plain_files)
set(archive_members "")
foreach(name IN LISTS plain_files)
  if(name STREQUAL "title.bmp")
    set(enc af2)
  elseif(name MATCHES "\\.(wav|mpw2)$" OR name STREQUAL "end01.bmp")
    set(enc af3)
  else()
    set(enc af)
  endif()
  run("${VATT_PACK}" encode --${enc} "${plain}/${name}" -o "${packed}/${name}.${enc}")
  if(name STREQUAL "stage000.map")
    # The custom stage stays loose so that a player's own file is played.
    file(COPY "${packed}/${name}.${enc}" DESTINATION "${DATA}")
  else()
    list(APPEND archive_members "${packed}/${name}.${enc}")
  endif()
endforeach()

run("${VATT_PACK}" archive create "${DATA}/Vatt_dat" ${archive_members})
file(WRITE "${STAMP}" "data set built\n")
