#!/usr/bin/env bash
# The kill -9 loop: the game clears stage 1 (so it writes the records file) and
# closes (so it writes the settings), and is killed with SIGKILL at a random
# moment around those writes, ROUNDS times. After every kill the records file
# and the settings file must each be either the old file or the new one, byte
# for byte, never anything else; and after the next start no temporary file of
# an unfinished save and no private temporary folder of the killed run is left
# (the replays a clear writes, in save/replays, are files of the game's own).
#
# Usage: kill_loop.sh GAME DATA STAGES ROUNDS
set -euo pipefail
game=$1
data=$2
stages=$3
rounds=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/vatt-kill-loop-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/save" "$work/tmp" "$work/config"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TMPDIR=$work/tmp
config=$work/config/settings.ini

moves=$(grep -v '^#' "$stages/stage001.sol" | tr -d ' \n' | sed 's/\.*$//')
cat >"$work/clear.txt" <<SCRIPT
wait 5
key Return
wait-for menu title
wait 20
key Return
wait-for stage-start 1
moves $moves
wait-for stage-start 2
quit
SCRIPT
printf 'wait 5\nkey Return\nwait-for menu title\nquit\n' >"$work/start.txt"

run() {  # script, then the game's own exit; prints nothing
  "$game" --headless --virtual-clock --trace --data "$data" --config "$config" --script "$1" >"$work/trace.txt" \
    2>"$work/stderr.txt"
}

# The old files: settings as a person keeps them (a comment, a key of their
# own, a value the game brings into range and so writes back), records of an
# earlier run with a worse time for stage 1.
old_settings() {
  printf '; my settings\n[System]\nSaveDir=%s\nmine=keep\n[system]\nscroll=9\n' "$work/save" >"$config"
}
old_settings
run "$work/clear.txt"
cp "$work/save/common.sav" "$work/records.new"
cp "$config" "$work/settings.new"
cp "$work/records.new" "$work/records.old"
printf '\377\377\377' | dd of="$work/records.old" bs=1 seek=185 conv=notrunc 2>/dev/null  # stage 1's time
old_settings
cp "$config" "$work/settings.old"
cmp -s "$work/records.old" "$work/records.new" && { echo "old and new records are the same"; exit 1; }
cmp -s "$work/settings.old" "$work/settings.new" && { echo "old and new settings are the same"; exit 1; }

# How long after the stage starts the records are written, and after the next
# stage starts the game has closed (microseconds, this machine, this build).
us() { echo $((${EPOCHREALTIME/./} - $1)); }
watch_times() {  # prints: microseconds from "stage-start 1" to "play-result", from "stage-start 2" to the end
  local t0 t1 t2
  "$game" --headless --virtual-clock --trace --data "$data" --config "$config" --script "$work/clear.txt" \
    >"$work/trace.txt" 2>/dev/null &
  local pid=$!
  until grep -q '^stage-start 1' "$work/trace.txt"; do sleep 0.0005; done
  t0=${EPOCHREALTIME/./}
  until grep -q '^play-result 0' "$work/trace.txt"; do sleep 0.0005; done
  t1=$(us "$t0")
  until grep -q '^stage-start 2' "$work/trace.txt"; do sleep 0.0005; done
  t0=${EPOCHREALTIME/./}
  wait $pid
  t2=$(us "$t0")
  echo "$t1 $t2"
}
old_settings
cp "$work/records.old" "$work/save/common.sav"
read -r to_records to_exit < <(watch_times)
echo "kill loop: records written about $((to_records / 1000)) ms after the stage starts, the game closed" \
  "$((to_exit / 1000)) ms after the next one starts"

damaged=0
records_old=0 records_new=0 settings_old=0 settings_new=0 orphans_before=0 orphans_after=0 unfinished=0
for ((round = 1; round <= rounds; round++)); do
  cp "$work/records.old" "$work/save/common.sav"
  cp "$work/settings.old" "$config"
  : >"$work/trace.txt"
  "$game" --headless --virtual-clock --trace --data "$data" --config "$config" --script "$work/clear.txt" \
    >"$work/trace.txt" 2>/dev/null &
  pid=$!
  # Odd rounds aim at the records write, even ones at the settings write at
  # the close: a random moment from a little before to a little after it.
  if ((round % 2)); then
    trigger='^stage-start 1' span=$((to_records / 2)) centre=$to_records
  else
    trigger='^stage-start 2' span=$((to_exit / 2 + 2000)) centre=$to_exit
  fi
  until grep -q "$trigger" "$work/trace.txt" 2>/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.0005; done
  t0=${EPOCHREALTIME/./}
  delay=$((centre - span + (RANDOM * 32768 + RANDOM) % (2 * span + 1)))
  ((delay < 0)) && delay=0
  while (($(us "$t0") < delay)) && kill -0 $pid 2>/dev/null; do :; done
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  if cmp -s "$work/save/common.sav" "$work/records.old"; then
    records_old=$((records_old + 1))
  elif cmp -s "$work/save/common.sav" "$work/records.new"; then
    records_new=$((records_new + 1))
  else
    damaged=$((damaged + 1))
    echo "round $round: the records file is neither the old nor the new one"
  fi
  if cmp -s "$config" "$work/settings.old"; then
    settings_old=$((settings_old + 1))
  elif cmp -s "$config" "$work/settings.new"; then
    settings_new=$((settings_new + 1))
  else
    damaged=$((damaged + 1))
    echo "round $round: the settings file is neither the old nor the new one"
  fi
  kept() { find "$@" -mindepth 1 ! -name common.sav ! -name settings.ini ! -name replays ! -name '*.vrp'; }
  left() { kept "$work/save" "$work/config" "$work/tmp" | wc -l; }
  orphans_before=$((orphans_before + $(left)))
  # The temporary files of a save the kill cut short.
  unfinished=$((unfinished + $(kept "$work/save" "$work/config" | wc -l)))
  run "$work/start.txt"
  n=$(left)
  orphans_after=$((orphans_after + n))
  [ "$n" -eq 0 ] || echo "round $round: left after the next start: $(kept "$work/save" "$work/config" "$work/tmp")"
done
echo "kill loop: $rounds rounds; records old $records_old new $records_new; settings old $settings_old" \
  "new $settings_new; damaged $damaged; leftovers before the next start $orphans_before" \
  "($unfinished of them temporary files of a save cut short), after $orphans_after"
[ "$damaged" -eq 0 ] && [ "$orphans_after" -eq 0 ]
