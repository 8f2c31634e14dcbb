# What is installed, and the Debian package made from it.
#
# Under the prefix: games/ the game, bin/ its two tools; share/vatterbine/data and
# share/vatterbine/wav the data set; share/applications the desktop entry;
# share/metainfo the AppStream metainfo; share/icons/hicolor the icons;
# share/man the manual pages; share/doc/vatterbine the copyright, the
# changelog and the stage format. `cpack -G DEB` in a release build makes
# vatterbine_<version>_<arch>.deb of the same files (scripts/package.sh).

# The application id names the desktop entry, the icon and the metainfo.
set(VATT_APP_ID "io.github.vatterbine.Vatterbine")
# The day the version in project() is released: the manual pages, the
# metainfo's release list and the package's changelog carry it.
set(VATT_RELEASE_DATE "2026-12-21")
set(VATT_HOMEPAGE "https://github.com/vatterbine/Vatterbine")
# No licence has been chosen for the project yet (SPDX; the copyright file says
# the same in words).
set(VATT_PROJECT_LICENSE "LicenseRef-proprietary")
set(VATT_PACKAGE_MAINTAINER "Tansywick <vatterbine@users.noreply.github.com>" CACHE STRING
  "Maintainer field of the Debian package and signature of its changelog")
# Where the metainfo's screenshots are published: the release's downloads,
# to which scripts/package.sh's screenshots are uploaded with the package.
set(VATT_SCREENSHOT_URL "${VATT_HOMEPAGE}/releases/download/v${PROJECT_VERSION}" CACHE STRING
  "Address under which the metainfo's screenshots are published")

set(packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

# The game goes where the system keeps games (on Debian /usr/games, on every
# user's PATH); its tools go with the other programs.
set(VATT_GAME_BINDIR "games" CACHE STRING "Folder under the prefix for the game itself")

# Paths under the prefix. The installed game finds its data relative to its
# own place, so an install moved as a whole (a DESTDIR tree, another prefix)
# still plays.
file(RELATIVE_PATH data_subdir ${CMAKE_INSTALL_PREFIX} ${VATT_DATA_INSTALL_DIR})
get_filename_component(wav_subdir ${data_subdir} DIRECTORY)
set(wav_subdir ${wav_subdir}/wav)
file(RELATIVE_PATH data_from_bindir ${CMAKE_INSTALL_PREFIX}/${VATT_GAME_BINDIR} ${VATT_DATA_INSTALL_DIR})
file(RELATIVE_PATH icons_from_bindir ${CMAKE_INSTALL_PREFIX}/${VATT_GAME_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/icons)
target_compile_definitions(vatterbine PRIVATE
  VATT_APP_ID="${VATT_APP_ID}"
  VATT_DATA_FROM_BINDIR="${data_from_bindir}"
  VATT_ICONS_FROM_BINDIR="${icons_from_bindir}")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vatterbine)
# The stage tool's manual page points at the stage format among the documents.
foreach(target vatt-stage vatt-man)
  target_compile_definitions(${target} PRIVATE VATT_DOC_INSTALL_DIR="${CMAKE_INSTALL_FULL_DATADIR}/doc/vatterbine")
endforeach()

install(TARGETS vatterbine RUNTIME DESTINATION ${VATT_GAME_BINDIR})
install(TARGETS vatt-stage vatt-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET data)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${data_subdir})
  # The music's WAVE files, where the game looks for them: "../wav/" from the
  # data folder.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/wav/ DESTINATION ${wav_subdir})
endif()

install(FILES ${packaging_src}/${VATT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# ---- manual pages, from the programs' own option tables ---------------------
set(man_out ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${man_out})
set(man_pages "")
foreach(page vatterbine.6 vatt-stage.1 vatt-pack.1)
  string(REGEX REPLACE "\\.[0-9]$" "" program ${page})
  string(REGEX REPLACE "^.*\\." "" section ${page})
  add_custom_command(
    OUTPUT ${man_out}/${page} ${man_out}/${page}.gz
    COMMAND vatt-man ${program} ${VATT_RELEASE_DATE} ${man_out}/${page}
    COMMAND gzip -9nkf ${man_out}/${page}
    DEPENDS vatt-man
    COMMENT "Manual page ${page}"
    VERBATIM)
  list(APPEND man_pages ${man_out}/${page}.gz)
  install(FILES ${man_out}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

# ---- documents --------------------------------------------------------------
execute_process(COMMAND date -u -R -d ${VATT_RELEASE_DATE} OUTPUT_VARIABLE release_date_rfc2822
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${packaging_src}/changelog.in ${packaging_out}/changelog @ONLY)
add_custom_command(
  OUTPUT ${packaging_out}/changelog.gz
  COMMAND gzip -9nkf ${packaging_out}/changelog
  DEPENDS ${packaging_out}/changelog
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${packaging_out}/changelog.gz)
install(FILES ${packaging_src}/copyright ${packaging_out}/changelog.gz
              ${CMAKE_SOURCE_DIR}/docs/stage-format.md ${CMAKE_SOURCE_DIR}/docs/stages.md
              ${CMAKE_SOURCE_DIR}/docs/replay-format.md
        DESTINATION ${doc_dir})

# ---- icons, drawn by the asset builder ----------------------------------------
if(VATT_DATA)
  set(icon_out ${CMAKE_BINARY_DIR}/icons)
  set(icon_files "")
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND icon_files ${icon_out}/hicolor/${size}x${size}/apps/${VATT_APP_ID}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icon_files}
    COMMAND vatt-assets icons ${icon_out} ${VATT_APP_ID}
    DEPENDS vatt-assets
    COMMENT "Drawing the icons"
    VERBATIM)
  add_custom_target(icons ALL DEPENDS ${icon_files})
  install(DIRECTORY ${icon_out}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# ---- screenshots and the AppStream metainfo -----------------------------------
# Each script in packaging/screenshots is played by the game headless under
# the virtual clock; its first lines give the captions. The metainfo names the
# pictures by their address among the release's downloads (AppStream wants
# addresses, not files), where scripts/package.sh's copies are published.
set(VATT_SCREENSHOTS title play pause settings)  # in the order shown, the first the default
set(screenshot_out ${CMAKE_BINARY_DIR}/screenshots)
set(VATT_SCREENSHOTS_XML "")
set(screenshot_files "")
foreach(name IN LISTS VATT_SCREENSHOTS)
  set(script ${packaging_src}/screenshots/${name}.script)
  file(STRINGS ${script} caption ENCODING UTF-8 REGEX "^# caption: ")
  file(STRINGS ${script} caption_ja ENCODING UTF-8 REGEX "^# caption\\[ja\\]: ")
  if(NOT caption OR NOT caption_ja)
    message(FATAL_ERROR "${script} needs a line '# caption: ...' and a line '# caption[ja]: ...'")
  endif()
  string(REGEX REPLACE "^# caption: " "" caption "${caption}")
  string(REGEX REPLACE "^# caption\\[ja\\]: " "" caption_ja "${caption_ja}")
  foreach(var caption caption_ja)
    string(REPLACE "&" "&amp;" ${var} "${${var}}")
    string(REPLACE "<" "&lt;" ${var} "${${var}}")
    string(REPLACE ">" "&gt;" ${var} "${${var}}")
  endforeach()
  if(VATT_SCREENSHOTS_XML STREQUAL "")
    set(type " type=\"default\"")
  else()
    set(type "")
  endif()
  string(APPEND VATT_SCREENSHOTS_XML
    "    <screenshot${type}>\n"
    "      <caption>${caption}</caption>\n"
    "      <caption xml:lang=\"ja\">${caption_ja}</caption>\n"
    "      <image type=\"source\" width=\"640\" height=\"480\">${VATT_SCREENSHOT_URL}/screenshot-${name}.png</image>\n"
    "    </screenshot>\n")
  if(TARGET data)
    add_custom_command(
      OUTPUT ${screenshot_out}/screenshot-${name}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${screenshot_out}
      COMMAND bash ${packaging_src}/make_screenshot.sh $<TARGET_FILE:vatterbine> ${CMAKE_BINARY_DIR}/data ${script}
              ${screenshot_out}/screenshot-${name}.png
      DEPENDS vatterbine data ${script} ${packaging_src}/make_screenshot.sh
      COMMENT "Screenshot ${name} for the metainfo"
      VERBATIM)
    list(APPEND screenshot_files ${screenshot_out}/screenshot-${name}.png)
  endif()
endforeach()
if(screenshot_files)
  add_custom_target(screenshots ALL DEPENDS ${screenshot_files})
endif()
configure_file(${packaging_src}/${VATT_APP_ID}.metainfo.xml.in ${packaging_out}/${VATT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${VATT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- the Debian package -------------------------------------------------------
# `cpack -G DEB` in a release build (scripts/package.sh does it all). The
# libraries the programs link are found by dpkg-shlibdeps; a General MIDI sound
# font and the font the text needs are named here.
set(CPACK_PACKAGE_NAME vatterbine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tansywick)
set(CPACK_PACKAGE_CONTACT "${VATT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile puzzle game: push blocks onto every goal")
# Lines of the long description stay within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
Walk the character over a grid of square cells and push blocks until every
goal is covered and every pit is filled. Ice makes blocks slide, rubber walls
bounce them, magnets hold them, holes and pits swallow them, jump pads throw
them, conveyors carry them, warps move them and bombs break. The game's
screens are in Japanese.
.
Also holds vatt-stage, which compiles, checks and plays stage files, and
vatt-pack, which opens and rebuilds the packed data files.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vatterbine_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VATT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VATT_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | sf2-soundfont-gm")
# The game cannot draw its text without this font, but a package must not
# depend on an X font package (Debian policy); apt installs what is
# recommended unless told not to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-shinonome")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)  # compress on every core: the music makes most of the package
include(CPack)
