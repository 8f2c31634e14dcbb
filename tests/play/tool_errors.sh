#!/usr/bin/env bash
# vatt-stage on bad input: exit 1 with one line on standard error that says
# what is wrong (or the usage); never a crash.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
printf 'map\n#@$x#\nend\n' > "$work/good.txt"
"$tool" compile "$work/good.txt" -o "$work/good.map" || { echo "FAIL: good stage does not compile"; exit 1; }
head -c 12295 "$work/good.map" > "$work/short.map"
{ head -c 12289 "$work/good.map"; printf '\101'; tail -c +12291 "$work/good.map"; } > "$work/warps.map"
# The first window beyond the 5 x 1 stage, and a ground code of 255.
{ head -c 12294 "$work/good.map"; printf '\067'; tail -c +12296 "$work/good.map"; } > "$work/view.map"
{ printf '\377'; tail -c +2 "$work/good.map"; } > "$work/ground.map"
printf 'map\n#@?x#\nend\n' > "$work/unknown.txt"
printf 'warp 1 1 70 1\nmap\n#@$x#\nend\n' > "$work/warp.txt"
printf 'map\n#.$x#\nend\n' > "$work/nostart.txt"

# expected exit code, expected text on standard error, command...
check() {
  local want=$1 text=$2
  shift 2
  local err rc
  err=$("$@" 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" != "$want" ]; then echo "FAIL: '$*' exited $rc, wanted $want"; failed=1; fi
  case "$err" in
    *"$text"*) ;;
    *) echo "FAIL: '$*' said '$err', wanted '$text'"; failed=1 ;;
  esac
  if [ "$text" != usage ] && [ "$(printf '%s\n' "$err" | grep -c .)" -gt 1 ]; then echo "FAIL: '$*' said more than one line"; failed=1; fi
}
check 1 "damaged stage file: file is 12295 bytes" "$tool" check "$work/short.map"
check 1 "warp count 65 is above 64" "$tool" check "$work/warps.map"
check 1 "damaged stage file: view start (55, 0) shows no cell of the 5 x 1 stage" "$tool" check "$work/view.map"
check 1 "damaged stage file: ground code 255 at (0, 0) cannot be drawn" "$tool" check "$work/ground.map"
check 1 "damaged stage file" "$tool" decompile "$work/short.map"
check 1 "damaged stage file" "$tool" play "$work/short.map" --moves R
check 1 "cannot be read" "$tool" check "$work/none.map"
# A name's control characters would act on the terminal: they are shown as \xNN.
check 1 'bad\x1B[2Jname.map: cannot be read' "$tool" check "$work/bad"$'\e'"[2Jname.map"
check 1 "line 2, column 3: unknown map character '?'" "$tool" compile "$work/unknown.txt" -o "$work/x.map"
check 1 "line 1, column 10: '70' is not a number 0..63" "$tool" compile "$work/warp.txt" -o "$work/x.map"
check 1 "no start cell" "$tool" compile "$work/nostart.txt" -o "$work/x.map"
check 1 "--moves takes the letters U D L R and '.', not 'x'" "$tool" play "$work/good.map" --moves Rx
check 1 "--speed takes a number 1..32" "$tool" play "$work/good.map" --moves R --speed 0
check 1 "usage" "$tool" play "$work/good.map"
check 1 "usage" "$tool" frobnicate
check 0 "" "$tool" check "$work/good.map"
[ -e "$work/x.map" ] && { echo "FAIL: a failed compile wrote its output"; failed=1; }

# A stage that loads but has problems: check passes it and prints warnings.
printf 'warp 2 1 0 0\nmap\n#@.$x#\nend\n' > "$work/walled.txt"
"$tool" compile "$work/walled.txt" -o "$work/walled.map"
out=$("$tool" check "$work/walled.map") || { echo "FAIL: check refused a stage with warnings"; failed=1; }
case "$out" in
  *"walled.map: warning: a warp leads into a wall at (0, 0)"*) ;;
  *) echo "FAIL: check said '$out', wanted the warp's warning"; failed=1 ;;
esac
cp "$work/walled.map" "$work/bell"$'\a'".map"
case "$("$tool" check "$work/bell"$'\a'".map")" in
  *'bell\x07.map: ok'*'bell\x07.map: warning'*) ;;
  *) echo "FAIL: check printed a control character of a name"; failed=1 ;;
esac
case "$("$tool" check "$work/good.map")" in
  *warning*) echo "FAIL: a sound stage has warnings"; failed=1 ;;
esac
exit $failed
