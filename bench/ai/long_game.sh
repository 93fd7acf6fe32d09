#!/bin/sh
# A long game, not for CI: one computer seat (the default plug-in) against a
# seat that never moves, on the default map, for up to 150 turns. Prints how
# many of the map's cities the computer seat holds at the end, and where its
# debug log went, to read why when it holds few.
#
# usage: bench/ai/long_game.sh [build-dir] [turns] [seed]
set -eu

build=${1:-build}
turns=${2:-150}
seed=${3:-1}
stage="$build/Quorvale"
tool="$build/bin/quorvale_autoplay"
[ -x "$tool" ] || { echo "long_game.sh: no $tool; build quorvale_autoplay, Brannock and stage_data first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work/install"' EXIT
# A private copy of the installation whose settings switch the AI's debug log on.
cp -r "$stage" "$work/install"
log_dir="$work/ai_log"
printf '\r\n[AI_DLL]\r\nPROP_AI_DEBUG_FLAG=1\r\nPROP_AI_DEBUG_DIR=%s\r\n' "$log_dir" >> "$work/install/Data/Properties.ini"

qcf="$work/long.qcf"
sed 's/^PROP_PLAYER_0=.*/PROP_PLAYER_0=[4][NULL][Brannock.dll][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0][1][]\r/' \
  "$stage/Data/configs/AllDefault.qcf" > "$qcf"
map_cities=$(sed -n 's/^PROP_DEF_NUM_CITIES=\([0-9]*\).*/\1/p' "$qcf")

start=$(date +%s)
env QUORVALE_INSTALL_DIR="$work/install" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
  "$tool" "$qcf" --seat 1=pass --turns "$turns" --seed "$seed" --check > "$work/out.txt" 2> "$work/err.txt" || {
  echo "long_game.sh: the run failed:" >&2
  tail -5 "$work/err.txt" >&2
  exit 1
}
end=$(date +%s)

last=$(grep '^turn .* seat 0:' "$work/out.txt" | tail -1)
cities=$(echo "$last" | sed -n 's/.* cities \([0-9]*\).*/\1/p')
echo "$(tail -1 "$work/out.txt") in $((end - start)) s"
echo "seat 0 at the end: $last"
echo "seat 0 holds $cities of the map's $map_cities cities"
# Turns at which seat 0's city count changed.
grep '^turn .* seat 0:' "$work/out.txt" | awk '{ if ($8 != prev) print "  " $0; prev = $8 }'
echo "debug log: $(ls "$log_dir"/ai_*.txt 2>/dev/null | head -1) (kept in $work)"
