# The code is three static libraries; every folder of src/ belongs to one of
# them and puts its files into it with one call of vatt_folder in its
# CMakeLists.txt (scripts/check_includes.sh holds the map of which folder is
# which):
#
#   vatt_core      the rules and the files: the stage record and its rules, the
#                  play loop, the solver, stage files and text, the records
#                  file, the packed encodings and the archive, the box-pushing
#                  collections and stage codes, the stage being edited, the
#                  command-line help formatter, the texts, and reading and
#                  replacing files. It needs nothing but the C++ library, zlib
#                  and expat, so the stage and pack tools link only this.
#   vatt_platform  src/platform, the SDL boundary: the only code that sees SDL,
#                  FluidSynth, FreeType and libpng (their headers are on no
#                  other library's include path).
#   vatt_game      everything else: the data file loader, display, sound,
#                  input, the game's state, the menus, the editor's screens,
#                  the application; over the other two.
#
# vatt_folder(LIBRARY [DESKTOP stem...]) puts every .cpp of the folder into
# LIBRARY, except those whose names (without extension) are listed after
# DESKTOP: they are left out of the browser build (their browser forms live in
# src/platform/web). A new file is picked up by itself.
#
# The core is compiled against an include tree of its own (core-include in the
# build folder): each core header forwards to its source, every other header
# of src/ is an #error, so core code that includes a game header does not
# build.

function(vatt_folder library)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DESKTOP")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vatt_folder: a folder is one library; unknown words: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    get_filename_component(ext ${file} LAST_EXT)
    if(EMSCRIPTEN AND stem IN_LIST arg_DESKTOP AND ext STREQUAL ".cpp")
      continue()
    endif()
    if(ext STREQUAL ".cpp")
      target_sources(${library} PRIVATE ${file})
    elseif(library STREQUAL "vatt_core")
      set_property(GLOBAL APPEND PROPERTY VATT_CORE_HEADERS ${folder}/${stem}${ext})
    endif()
  endforeach()
endfunction()

# After every folder has been added: the core's include tree.
function(vatt_core_include_tree dir)
  get_property(core_headers GLOBAL PROPERTY VATT_CORE_HEADERS)
  file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.h)
  foreach(header ${headers})
    if(header IN_LIST core_headers)
      set(content "#include \"${CMAKE_SOURCE_DIR}/src/${header}\"\n")
    else()
      set(content "#error \"${header} is not part of the core library (see cmake/vatt_folder.cmake)\"\n")
    endif()
    # Written only when it changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${dir}/${header} CONTENT "${content}" @ONLY)
  endforeach()
endfunction()
