#!/usr/bin/env bash
# Checks that the folders of src/ include each other only downwards: every
# quoted include "FOLDER/..." of a file under src/F/ must name F itself or a
# folder that F's line below allows, and only src/platform/ may include the
# headers of SDL, FluidSynth, FreeType or libpng. Every folder is always built,
# so no file asks with __has_include whether another part exists. Exits 1,
# naming each file and include that breaks a rule. (Which files are core and may include no game
# header at all is the build's check: cmake/vatt_folder.cmake.)
#
# Usage: check_includes.sh [ROOT]   (ROOT: the repository, by default this one)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# One line a folder, lowest first: the folder, then the folders it may include.
# A new folder needs its line here before it builds in the test command.
allowed="
play:
help:
text:
solver:   play stage packed platform
platform: play help
packed:   platform help text
sound:    packed platform help
input:    platform
display:  input sound packed platform play text
stage:    display sound packed platform play help text
levels:   stage platform play help solver text
game:     levels stage display input sound packed platform play help text solver
app:      game levels stage display input sound packed platform play help text solver
menus:    app game levels stage display input sound packed platform play text
editor:   menus app game levels stage display input sound packed platform play help solver text
"

declare -A may
while IFS=: read -r folder uses; do
  [ -n "$folder" ] && may[$folder]=" $uses "
done <<<"$allowed"

status=0
for dir in "$root"/src/*/; do
  folder=$(basename "$dir")
  if [ -z "${may[$folder]+set}" ]; then
    echo "src/$folder/ has no line in the table of scripts/check_includes.sh" >&2
    status=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      [ "$target" = "$folder" ] && continue
      [ -d "$root/src/$target" ] || continue
      [[ ${may[$folder]} == *" $target "* ]] && continue
      echo "${file#"$root"/}:$line: src/$folder/ may not include $target/ ($text)" >&2
      status=1
    elif [ "$folder" != platform ] && [[ $text =~ \<(SDL|fluidsynth|ft2build|png\.h|freetype) ]]; then
      echo "${file#"$root"/}:$line: only src/platform/ may include the platform's libraries ($text)" >&2
      status=1
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include' "$dir"*.cpp "$dir"*.h 2>/dev/null || true)
  while IFS= read -r hit; do
    echo "${hit#"$root"/}: every part of the game is built; include it without __has_include" >&2
    status=1
  done < <(grep -Hn '__has_include' "$dir"*.cpp "$dir"*.h 2>/dev/null || true)
done
exit $status
