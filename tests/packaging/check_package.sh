#!/usr/bin/env bash
# Looks inside a built .deb: the files (the same list as the installation
# check), owned by root, with the usual modes; the control fields; and lintian,
# which must find no error.
#
#   check_package.sh FILE.deb
set -u
deb=$1
here=$(cd "$(dirname "$0")" && pwd)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

contents=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb -c $deb"; exit 1; }
app_id=$(grep -oE 'usr/share/applications/[^ ]+\.desktop$' <<< "$contents" | sed 's|.*/||; s|\.desktop$||')
[ -n "$app_id" ] || fail "no desktop entry in the package"
awk '{print $6}' <<< "$contents" | sed 's|^\./|/|; /^\/$/d' | bash "$here/check_file_list.sh" "$app_id" || failed=1
awk '$2 != "root/root" {print "FAIL: not owned by root: " $6}' <<< "$contents" | grep . && failed=1
awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/ {print "FAIL: mode " $1 " of " $6}' <<< "$contents" |
  grep . && failed=1

for field in Package Version Architecture Maintainer Depends Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "control field $field is empty"
done
depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2 libfluidsynth libfreetype libpng fluid-soundfont-gm; do
  grep -q "$need" <<< "$depends" || fail "Depends lacks $need: $depends"
done
grep -q xfonts-shinonome <<< "$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks the font xfonts-shinonome"
name=$(basename "$deb")
[ "$name" = "$(dpkg-deb -f "$deb" Package)_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb" ] ||
  fail "the file is called $name"

# Lintian's findings are shown; an error fails.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
exit $failed
