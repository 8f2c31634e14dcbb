#!/usr/bin/env bash
# The command lines of the game and its tools against their own --help: every
# option the game's help lists is taken, an unknown one is refused with the
# usage, --version prints the build's version, and the tools' usage errors go
# to standard error with exit 1.
set -u
game=$1 stage=$2 pack=$3 version=$4
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for tool in "$game" "$stage" "$pack"; do
  name=$(basename "$tool")
  out=$("$tool" --help) || fail "$name --help exited $?"
  case "$out" in usage:*) ;; *) fail "$name --help does not start with the usage" ;; esac
  [ "$("$tool" --version)" = "$name $version" ] || fail "$name --version said '$("$tool" --version)'"
done

# Each option of the game's help, with a value where it takes one, followed by
# --help: the game must take the option and then stop at --help with exit 0.
sample_value() {
  case "$1" in
    N) echo 2 ;;
    N:FILE.png) echo 1:x.png ;;
    *) echo x ;;
  esac
}
count=0
while read -r flag value; do
  flag=${flag%,}
  [ "$flag" = --help ] && continue
  count=$((count + 1))
  if [[ $value =~ ^[A-Z]([A-Z]|[:.]|$) ]]; then  # a value to fill in, not the first word of the text
    "$game" "$flag" "$(sample_value "$value")" --help >/dev/null 2>&1 || fail "the game refuses $flag $value"
  else
    "$game" "$flag" --help >/dev/null 2>&1 || fail "the game refuses $flag"
  fi
done < <("$game" --help | sed -n '/^options:/,/^$/p' | grep -E '^  --' | awk '{print $1, $2}')
[ "$count" -ge 10 ] || fail "found only $count options in the game's help"

err=$("$game" --no-such-option 2>&1 >/dev/null)
rc=$?
[ "$rc" = 2 ] || fail "an unknown option gave exit $rc, wanted 2"
case "$err" in *"unknown option --no-such-option"*usage:*) ;; *) fail "an unknown option said '$err'" ;; esac

for tool in "$stage" "$pack"; do
  err=$("$tool" frobnicate 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = 1 ] || fail "$(basename "$tool") frobnicate gave exit $rc, wanted 1"
  [ -n "$err" ] || fail "$(basename "$tool") frobnicate said nothing on standard error"
done
exit $failed
