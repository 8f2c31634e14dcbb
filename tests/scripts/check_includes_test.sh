#!/usr/bin/env bash
# The include check over small trees: an upward include, a platform library
# outside src/platform, a folder missing from the table and a folder whose
# files go into two libraries or another library than its line says each fail
# it; the allowed directions pass.
# Usage: check_includes_test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vatt-includes-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME FILE CONTENT...: a fresh tree holding the folders the table knows,
# with FILE (relative to src/) holding CONTENT.
tree() {
  local dir=$work/$1
  shift
  mkdir -p "$dir/src"
  for f in app menus editor game display stage play platform packed sound input solver system; do mkdir -p "$dir/src/$f"; done
  while [ $# -gt 0 ]; do
    printf '%s\n' "$2" >"$dir/src/$1"
    shift 2
  done
  echo "$dir"
}

expect() {  # expect WHAT STATUS ROOT [TEXT]
  local out status=0
  out=$(bash "$check" "$3" 2>&1) || status=$?
  if [ "$status" != "$2" ] || { [ -n "${4:-}" ] && [[ $out != *"$4"* ]]; }; then
    echo "FAILED: $1 (status $status, output: $out)"
    failures=$((failures + 1))
  fi
}

expect "downward includes pass" 0 "$(tree down \
  display/a.cpp '#include "display/a.h"
#include "platform/platform.h"
#include "play/stage.h"
#include <vector>' \
  menus/m.cpp '#include "app/run_game.h"')"
expect "display reaching the window fails" 1 "$(tree up display/a.cpp '#include "app/run_game.h"')" \
  "src/display/a.cpp:1: src/display/ may not include app/"
expect "play reaching the display fails" 1 "$(tree play play/p.h '  #  include "display/display_device.h"')" \
  "src/play/p.h:1"
expect "SDL outside the platform fails" 1 "$(tree sdl sound/s.cpp '#include <SDL2/SDL.h>')" \
  "only src/platform/ may include"
expect "SDL inside the platform passes" 0 "$(tree sdl_ok platform/p.cpp '#include <SDL.h>')"
expect "a folder of its line's library passes" 0 "$(tree one_library stage/CMakeLists.txt 'vatt_folder(vatt_core)')"
expect "a folder of two libraries fails" 1 "$(tree two_libraries stage/CMakeLists.txt 'vatt_folder(vatt_core
  GAME stage_view)')" "src/stage/CMakeLists.txt: a folder is one library"
expect "a folder in another library than its line fails" 1 "$(tree other_library stage/CMakeLists.txt \
  'vatt_folder(vatt_game)')" "belong to the core library"
dir=$(tree unknown)
mkdir -p "$dir/src/unlisted"
expect "a folder missing from the table fails" 1 "$dir" "src/unlisted/ has no line"

[ "$failures" = 0 ] || exit 1
echo "include check: all cases passed"
