#!/usr/bin/env bash
# Installs a build into a scratch tree (DESTDIR) under the prefix /usr and
# checks what a distribution and a software centre check: every file where it
# belongs, the desktop entry and the metainfo valid, the icons the size their
# folder says, the manual pages clean and in step with --help, the metainfo's
# screenshots made by the build; then starts the installed game from the tree,
# far from the build, and plays into the title menu on the installed data.
#
#   check_install_tree.sh BUILD_DIR APP_ID
set -u
build=$1 app_id=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vatt-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! DESTDIR="$work/root" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
tree=$work/root/usr

# Every file the package must hold, and nothing of the build's own tools.
bash "$here/check_file_list.sh" "$app_id" < <(cd "$work/root" && find . -mindepth 1 -printf '/%P\n') || failed=1

# The desktop entry and the metainfo, as a software centre reads them. The
# validator is told not to fetch the screenshots (the tests run offline); the
# pictures are checked below against the ones the build made.
desktop-file-validate "$tree/share/applications/$app_id.desktop" || fail "desktop-file-validate"
metainfo=$tree/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --strict --no-net "$metainfo" > "$work/validate.log" 2>&1 ||
  { cat "$work/validate.log"; fail "appstreamcli validate --strict"; }
grep -q '<caption[^>]*></caption>' "$metainfo" && fail "an empty caption in the metainfo"
grep -q "<release version=\"$("$tree/games/vatterbine" --version | cut -d' ' -f2)\"" "$metainfo" ||
  fail "the metainfo's newest release is not the program's version"

# A PNG's width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

for icon in "$tree"/share/icons/hicolor/*/apps/"$app_id".png; do
  folder=$(basename "$(dirname "$(dirname "$icon")")")
  [ "$(png_size "$icon")" = "$folder" ] || fail "$icon is $(png_size "$icon"), not $folder"
done

# The metainfo's screenshots are the build's: each one made, at the size said.
while read -r width height name; do
  shot=$build/screenshots/$name
  if [ ! -s "$shot" ]; then
    fail "the metainfo names $name, which the build did not make"
  elif [ "$(png_size "$shot")" != "${width}x$height" ]; then
    fail "$name is $(png_size "$shot"), the metainfo says ${width}x$height"
  fi
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' "$metainfo")

# Manual pages: no complaint from groff (as lintian asks it) and every option
# that --help lists is in the page.
for page in man6/vatterbine.6:games/vatterbine man1/vatt-stage.1:bin/vatt-stage man1/vatt-pack.1:bin/vatt-pack; do
  program=$tree/${page#*:}
  page=${page%%:*}
  file=$tree/share/man/$page.gz
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(MANWIDTH=200 man -l "$file" 2>/dev/null)
  for flag in $("$program" --help | grep -oE '^ +--?[a-z][a-z-]*' | tr -d ' '); do
    grep -qF -- "$flag" <<< "$text" || fail "$page lacks $flag, which --help lists"
  done
done

# The installed game, started from an empty folder far from the build, finds
# its data, its icon and its music in the tree and plays into the title menu;
# the script's picture lands in that folder, not in the installed data.
mkdir -p "$work/run" "$work/home"
printf 'wait 5\nkey Return\nwait-for menu title\nwait 10\nscreenshot title.png\nquit\n' > "$work/run/title.script"
(cd "$work/run" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  "$tree/games/vatterbine" --headless --virtual-clock --trace --script title.script > trace.txt 2>&1)
rc=$?
[ "$rc" = 0 ] || fail "the installed game exited $rc"
grep -q '^menu title' "$work/run/trace.txt" || { tail -n 5 "$work/run/trace.txt"; fail "the installed game did not reach the title menu"; }
[ -s "$work/run/title.png" ] || fail "the script's screenshot is not in the folder the game was started in"
[ -z "$(find "$tree/share/vatterbine" -newer "$work/run/title.script" -type f)" ] ||
  fail "the game wrote into its installed data: $(find "$tree/share/vatterbine" -newer "$work/run/title.script" -type f)"
exit $failed
