#!/usr/bin/env bash
# vatt-pack on small fixtures: the worked examples, round trips of files of
# this folder through every encoding, the archive commands, and bad input
# (exit 1 with exactly one line on standard error).
set -u
tool=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_bytes() {  # file, expected hex
  local got
  got=$(od -An -tx1 -v "$1" | tr -d ' \n')
  [ "$got" = "$2" ] || fail "$1: got $got, expected $2"
}
expect_bad() {  # description, command...
  local what=$1
  shift
  local rc=0
  "$@" 2>err.txt >/dev/null || rc=$?
  [ $rc -eq 1 ] || fail "$what: exit code $rc, expected 1"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$what: not one line on stderr: $(cat err.txt)"
}

printf '\x41\x41\x03\x42\x43' >run.af
"$tool" decode run.af || fail "decode run.af"
expect_bytes run 414141414243
printf '\0\0\0\x06\0\0\0\x01\0\0\0\x02\x10\x04\xC0ABC' >REPEAT.BMP.AF2
"$tool" decode REPEAT.BMP.AF2 -o repeat.out || fail "decode REPEAT.BMP.AF2"
expect_bytes repeat.out 414241414342

for f in "$src"/*.cpp "$src"/*.sh; do
  for e in af af2 af3; do
    "$tool" encode --$e "$f" -o packed.$e || fail "encode --$e $f"
    "$tool" decode packed.$e -o plain.out || fail "decode packed.$e"
    cmp -s "$f" plain.out || fail "round trip --$e $f"
  done
done

cp "$src/vatt_pack_check.sh" script.sh
"$tool" encode --af3 script.sh || fail "encode with the default output name"
[ -f script.sh.af3 ] || fail "encode did not write script.sh.af3"
printf 'second' >second.txt
"$tool" archive create arc script.sh.af3 "$work/second.txt" || fail "archive create"
size=$(stat -c %s script.sh.af3)
expected=$(printf 'script.sh.af3 0 %s\nsecond.txt %s %s' "$size" "$size" $((size + 6)))
[ "$("$tool" archive list arc)" = "$expected" ] || fail "archive list: $("$tool" archive list arc)"
mkdir out && (cd out && "$tool" archive extract ../arc SECOND.TXT) || fail "archive extract"
cmp -s out/second.txt second.txt || fail "extracted entry differs"
"$tool" archive extract arc script.sh.af3 -o x.af3 && cmp -s x.af3 script.sh.af3 || fail "extract -o"

"$tool" --help >/dev/null || fail "--help"
head -c 700 /dev/zero >zeros.af3
printf '\x02\x00\x00' >short.af3
printf '\0\0\0\x09\0\0\0\x01\0\0\0\x01' >short.af2
printf '\x05abc' >arc2.afl
: >arc2.afd
expect_bad "malformed .af3" "$tool" decode zeros.af3
expect_bad "truncated .af3" "$tool" decode short.af3
expect_bad "truncated .af2" "$tool" decode short.af2
expect_bad "missing file" "$tool" decode nothing.af
expect_bad "not a packed name" "$tool" decode script.sh
expect_bad "unknown encoding" "$tool" encode --af9 script.sh
expect_bad "unknown command" "$tool" squash script.sh
expect_bad "no such entry" "$tool" archive extract arc nothing.txt
expect_bad "broken list" "$tool" archive list arc2
expect_bad "repeated entry" "$tool" archive create arc3 second.txt "$work/second.txt"
expect_bad "missing archive input" "$tool" archive create arc4 second.txt nothing.bin
[ ! -e arc4.afl ] && [ ! -e arc4.afd ] || fail "a failed archive create left files behind"
expect_bad "dangling -o" "$tool" decode run.af -o
expect_bad "bad --max-size" "$tool" decode run.af --max-size 12X
expect_bad "negative --max-size" "$tool" decode run.af --max-size -1

# Failures leave every existing file byte-identical: nothing is touched
# before every input has been checked, and outputs are renamed into place
# only when whole.
unchanged() {  # description, files...
  local what=$1 f
  shift
  for f in "$@"; do
    cmp -s "$f" "keep/$(basename "$f")" || fail "$what: $f changed"
  done
}
mkdir keep emptydir
printf 'my notes\n' >notes.txt
cp run.af same.af
ln -s same.af link.af
"$tool" archive create old second.txt || fail "archive create old"
cp notes.txt same.af old.afl old.afd keep/
expect_bad "input that does not open" "$tool" decode notes.txt.af
expect_bad "input that does not open, -o" "$tool" decode nothing.af -o notes.txt
expect_bad "malformed input onto a file" "$tool" decode zeros.af3 -o notes.txt
unchanged "failed decode" notes.txt
expect_bad "input that does not open, onto a folder" "$tool" decode emptydir.af
[ -d emptydir ] || fail "a failed decode removed the folder emptydir"
expect_bad "decode onto itself" "$tool" decode same.af -o same.af
expect_bad "decode onto itself through a link" "$tool" decode same.af -o link.af
expect_bad "encode onto itself" "$tool" encode --af same.af -o same.af
unchanged "output that is the input" same.af
expect_bad "failed archive create" "$tool" archive create old second.txt nothing.bin
expect_bad "archive create from a folder" "$tool" archive create old emptydir
expect_bad "archive made from its own data" "$tool" archive create old old.afd
expect_bad "archive made from its own list" "$tool" archive create old second.txt old.afl
expect_bad "extract onto the archive" "$tool" archive extract old second.txt -o old.afd
unchanged "failed archive commands" old.afl old.afd
perl -e 'print "AA\xff" x 40' >bomb.af
expect_bad "past --max-size" "$tool" decode bomb.af --max-size 1K
[ ! -e bomb ] || fail "a decode past --max-size left its output"
"$tool" decode bomb.af --max-size 10241 || fail "decode within --max-size"
[ "$(stat -c %s bomb)" -eq 10241 ] || fail "bomb decodes to $(stat -c %s bomb) bytes"

# Names are printed with their control characters escaped.
printf 'x' >"$(printf 'esc\033[2Jname')"
"$tool" archive create ctl "$(printf 'esc\033[2Jname')" || fail "archive create ctl"
[ "$("$tool" archive list ctl)" = 'esc\x1B[2Jname 0 1' ] || fail "archive list: $("$tool" archive list ctl | od -c)"
"$tool" decode "$(printf 'bell\007.af')" 2>err.txt
grep -q 'bell\\x07.af' err.txt || fail "error line not escaped: $(od -c err.txt)"
leftovers=$(find . -name '*.[0-9]*-??????' | wc -l)
[ "$leftovers" -eq 0 ] || fail "temporary files left: $(find . -name '*.[0-9]*-??????')"
expect_bad "no arguments" "$tool"

[ $failures -eq 0 ] && echo "vatt-pack checks passed"
exit $((failures > 0))
