#!/usr/bin/env bash
# Plays every rule scenario through vatt-stage and compares the summary line
# and the effects with the expectations written in the scenario's comments.
set -u
tool=$1
dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for scenario in "$dir"/*.stage; do
  name=$(basename "$scenario" .stage)
  moves=$(sed -n 's/^; moves:[[:space:]]*//p' "$scenario")
  expect=$(sed -n 's/^; expect:[[:space:]]*//p' "$scenario")
  effects=$(sed -n 's/^; effects:[[:space:]]*//p' "$scenario")
  if ! "$tool" compile "$scenario" -o "$work/$name.map"; then
    echo "FAIL $name: does not compile"; failed=1; continue
  fi
  if ! output=$("$tool" play "$work/$name.map" --moves "$moves" --events --out "$work/$name.out.map"); then
    echo "FAIL $name: play failed"; failed=1; continue
  fi
  summary=$(printf '%s\n' "$output" | tail -n 1)
  for token in $expect; do
    case " $summary " in
      *" $token "*) ;;
      *) echo "FAIL $name: wanted $token in '$summary'"; failed=1 ;;
    esac
  done
  if [ -n "$effects" ]; then
    got=$(printf '%s\n' "$output" | sed -n 's/^effect //p' | tr '\n' ' ' | sed 's/ $//')
    [ "$effects" = none ] && effects=""
    if [ "$got" != "$effects" ]; then
      echo "FAIL $name: effects '$got', wanted '$effects'"; failed=1
    fi
  fi
  if ! "$tool" check "$work/$name.out.map" > /dev/null; then
    echo "FAIL $name: the final stage written by --out does not check"; failed=1
  fi
done
exit $failed
