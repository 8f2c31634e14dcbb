#!/usr/bin/env bash
# Checks the library map below: each folder of src/ is one library (its
# CMakeLists.txt puts every file into the library its line names), a core
# folder uses only core folders, and the folders include each other only
# downwards: every quoted include "FOLDER/..." of a file under src/F/ must name
# F itself or a folder that F's line allows. Only src/platform/ may include the
# headers of SDL, FluidSynth, FreeType or libpng. Every folder is always built,
# so no file asks with __has_include whether another part exists. Exits 1,
# naming each file and include that breaks a rule. (That core code includes no
# game header at all is also the build's check: cmake/vatt_folder.cmake.)
#
# Usage: check_includes.sh [ROOT]   (ROOT: the repository, by default this one)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# The library map: one line a folder, lowest first: the folder, the library
# all of its files belong to (core, platform or game: cmake/vatt_folder.cmake),
# then the folders it may include. A new folder needs its line here before it
# builds in the test command; its CMakeLists.txt names the same library.
allowed="
play      core
help      core
text      core
system    core
packed    core      system
stage     core      play help system text
solver    core      play stage system
levels    core      stage play help solver system text
document  core      play
platform  platform  play help system
loader    game      packed platform help system text
sound     game      loader packed platform help system
input     game      platform system
display   game      input sound loader packed platform play system text
game      game      levels stage display input sound loader packed platform play help system text solver
app       game      game levels stage display input sound loader packed platform play help system text solver
menus     game      app game levels stage display input sound loader packed platform play system text
editor    game      menus app game levels stage document display input sound loader packed platform play help system solver text
"

declare -A may library
while read -r folder lib uses; do
  [ -n "$folder" ] || continue
  may[$folder]=" $uses "
  library[$folder]=$lib
done <<<"$allowed"

status=0
# The core needs nothing but itself: a core line that names another library's
# folder is a fault of the table.
for folder in "${!may[@]}"; do
  [ "${library[$folder]}" = core ] || continue
  for target in ${may[$folder]}; do
    if [ "${library[$target]:-}" != core ]; then
      echo "scripts/check_includes.sh: the core folder $folder/ may not use the ${library[$target]:-unknown} folder $target/" >&2
      status=1
    fi
  done
done

for dir in "$root"/src/*/; do
  folder=$(basename "$dir")
  if [ -z "${may[$folder]+set}" ]; then
    echo "src/$folder/ has no line in the table of scripts/check_includes.sh" >&2
    status=1
    continue
  fi
  # A folder is one library: its CMakeLists.txt puts every file into the one
  # its line names, none into another.
  list=$dir/CMakeLists.txt
  if [ -f "$list" ]; then
    call=$(tr '\n' ' ' <"$list" | grep -o 'vatt_folder([^)]*)' || true)
    if [[ $call != "vatt_folder(vatt_${library[$folder]}"[\ \)]* ]]; then
      echo "src/$folder/CMakeLists.txt: its files belong to the ${library[$folder]} library (vatt_folder(vatt_${library[$folder]}))" >&2
      status=1
    elif [[ $call =~ [[:space:]](CORE|GAME)[[:space:]] ]]; then
      echo "src/$folder/CMakeLists.txt: a folder is one library; move the files listed after ${BASH_REMATCH[1]} to a folder of that library" >&2
      status=1
    fi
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
