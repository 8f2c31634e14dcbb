# The browser build: the game compiled by Emscripten into build/web
# (scripts/web.sh configures it with emcmake and the libraries it built for
# the browser in build/web-deps). The page, its script and the packed data
# set are put beside the program by scripts/web.sh.
#
# The game's screens are loops that wait for the clock; Asyncify lets such a
# wait return to the browser and come back, and lets the threads run as
# fibers on the one thread a page has without shared memory.

# The libraries come from build/web-deps/prefix, outside Emscripten's own
# system root, found through pkg-config.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

# The parts of the C++20 library that Emscripten's lacks, for every file.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/web_compat.h")

set(VATT_TESTS OFF CACHE BOOL "" FORCE)
set(VATT_BENCH OFF CACHE BOOL "" FORCE)
set(VATT_DATA OFF CACHE BOOL "" FORCE)
set(VATT_CCACHE OFF CACHE BOOL "" FORCE)
# Where the data set and the font are mounted in the page's file system.
set(VATT_DATA_INSTALL_DIR "/vatterbine/data")

set(VATT_WEB_ASYNCIFY_FLAGS "-sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144" CACHE STRING
  "How Asyncify is applied to the browser build (for measuring its cost)")

# For measuring what Asyncify costs the core (docs/web.md): the stage tool
# built for Node.js with the same Asyncify settings as the page, or without
# (-DVATT_WEB_ASYNCIFY_FLAGS=-sASYNCIFY=0), so that `vatt-stage solve` and
# `play` can be timed both ways. Not part of the page.
option(VATT_WEB_TOOLS "Build vatt-stage for Node.js beside the page" OFF)
function(vatt_web_tools)
  if(NOT VATT_WEB_TOOLS)
    return()
  endif()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/vatt-stage ${CMAKE_BINARY_DIR}/tools/vatt-stage)
  set_target_properties(vatt-stage PROPERTIES SUFFIX ".js")
  target_compile_definitions(vatt-stage PRIVATE VATT_DOC_INSTALL_DIR="/vatterbine/doc")
  set_property(TARGET vatt-stage APPEND_STRING PROPERTY LINK_FLAGS
    " ${VATT_WEB_ASYNCIFY_FLAGS} -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sEXIT_RUNTIME=1")
endfunction()

function(vatt_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # The page has no program folder: the data is always at the install folder.
  target_compile_definitions(${target} PRIVATE VATT_APP_ID="io.github.vatterbine.Vatterbine"
                             VATT_DATA_FROM_BINDIR="${VATT_DATA_INSTALL_DIR}" VATT_ICONS_FROM_BINDIR="icons")
  string(CONCAT flags
    "${VATT_WEB_ASYNCIFY_FLAGS} "
    "-sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 "
    "-sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=2GB "
    "-sFORCE_FILESYSTEM=1 -lidbfs.js "
    "-sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain,addRunDependency,removeRunDependency "
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vatt_web_strip_action,_vatt_web_paste "
    "-sMIN_CHROME_VERSION=90 "
    # SDL's own JavaScript (its audio) calls these helpers of Emscripten's.
    "'-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall'")
  set_property(TARGET ${target} APPEND_STRING PROPERTY LINK_FLAGS " ${flags}")
endfunction()
