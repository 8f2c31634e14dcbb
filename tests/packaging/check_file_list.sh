#!/usr/bin/env bash
# Reads installed paths (one a line, from /, folders with or without a
# trailing /) and checks that every file of the game's installation is there
# and that nothing is that should not be. Shared by the install-tree test and
# the check of the .deb, so that both hold the same list.
#
#   check_file_list.sh APP_ID < PATHS
set -u
app_id=$1
paths=$(sed 's|/$||')
failed=0
fail() { echo "FAIL: $*"; failed=1; }

required=(
  /usr/games/vatterbine /usr/bin/vatt-stage /usr/bin/vatt-pack
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  /usr/share/man/man6/vatterbine.6.gz /usr/share/man/man1/vatt-stage.1.gz /usr/share/man/man1/vatt-pack.1.gz
  /usr/share/vatterbine/data/Vatt_dat.afl /usr/share/vatterbine/data/Vatt_dat.afd
  /usr/share/vatterbine/data/stage000.map.af
  /usr/share/doc/vatterbine/copyright /usr/share/doc/vatterbine/changelog.gz
  /usr/share/doc/vatterbine/stage-format.md
)
for size in 16 24 32 48 64 128 256; do required+=("/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
for path in "${required[@]}"; do
  grep -qxF -- "$path" <<< "$paths" || fail "missing $path"
done
grep -qE '^/usr/share/vatterbine/wav/[^/]+\.wav$' <<< "$paths" || fail "no music in /usr/share/vatterbine/wav"

# The build's own tools, build files, anything outside /usr or in /usr/local,
# a manual page not compressed.
while read -r path; do
  case "$path" in
    /usr/bin/vatt-assets | /usr/bin/vatt-man) fail "a build tool is installed: $path" ;;
    */CMakeFiles* | *.a | *.o) fail "a build file is installed: $path" ;;
    /usr/local | /usr/local/*) fail "installed under /usr/local: $path" ;;
    /usr | /usr/*) ;;
    *) fail "installed outside /usr: $path" ;;
  esac
  [[ $path =~ ^/usr/share/man/.*\.[0-9]$ ]] && fail "manual page not compressed: $path"
done <<< "$paths"
exit $failed
