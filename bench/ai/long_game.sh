#!/bin/sh
# Long games, not for CI: the default plug-in on the default map, for up to
# TURNS turns, one game per seed, run JOBS at a time (default 4).
#
#   pass mode (default): seat 0 against a seat that never moves. Prints, per
#     seed, the cities seat 0 holds at turns 40/50/100/150 and the turn it won,
#     then how many seeds took a second city by turn 40, the mean at turn 150
#     and how many won by turns 200 and 300.
#   ai mode: both seats play. Prints, per seed, the winner and the turn, and
#     how many games had a winner by turns 200 and 300, and how many seats were
#     still on one city at turn 200.
#
# With LOG=1 the computer player's debug log is switched on; each seed's log
# is kept and its folder printed, to read why a seed holds few cities.
#
# usage: bench/ai/long_game.sh [build-dir] [turns] [first-seed] [last-seed] [pass|ai]
set -eu

# One game (the script runs itself for each seed); its output goes to
# out.SEED, a failure to fail.SEED.
if [ "${1:-}" = --one ]; then
  seed=$2
  mkdir -p "$work/s$seed"
  env QUORVALE_INSTALL_DIR="$work/install" XDG_CONFIG_HOME="$work/s$seed/config" XDG_STATE_HOME="$work/s$seed/state" \
    "$tool" "$qcf" $seat_args --turns "$turns" --seed "$seed" --check > "$work/out.$seed" 2> "$work/err.$seed" ||
    tail -3 "$work/err.$seed" > "$work/fail.$seed"
  exit 0
fi

build=${1:-build}
turns=${2:-300}
first=${3:-1}
last=${4:-10}
mode=${5:-pass}
jobs=${JOBS:-4}
stage="$build/Quorvale"
tool="$build/bin/quorvale_autoplay"
[ -x "$tool" ] || { echo "long_game.sh: no $tool; build quorvale_autoplay, Brannock and stage_data first" >&2; exit 1; }
case "$mode" in pass | ai) ;; *) echo "long_game.sh: mode is pass or ai" >&2; exit 2 ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work/install"' EXIT
# A private copy of the installation, with the debug log on when asked.
cp -r "$stage" "$work/install"
if [ "${LOG:-0}" = 1 ]; then
  printf '\r\n[AI_DLL]\r\nPROP_AI_DEBUG_FLAG=1\r\nPROP_AI_DEBUG_DIR=%s\r\n' "$work/ai_log" >> "$work/install/Data/Properties.ini"
fi

qcf="$work/long.qcf"
# Seat 0 gets the shipped computer seat's record (plug-in, handicaps, starting
# cities) in its own colours: both seats start as the set-up ships them.
shipped="$stage/Data/configs/AllDefault.qcf"
record() { sed -n "s/^PROP_PLAYER_$1=//p" "$shipped" | tr -d '\r'; }
computer=$(printf '%s\n%s\n' "$(record 0)" "$(record 1)" |
  awk -F'\\]\\[' 'NR == 1 { c6 = $6; c7 = $7 } NR == 2 { $6 = c6; $7 = c7; OFS = "]["; $1 = $1; print }')
case "$computer" in *Brannock*) ;; *) echo "long_game.sh: no computer seat in $shipped" >&2; exit 1 ;; esac
sed "s/^PROP_PLAYER_0=.*/PROP_PLAYER_0=$computer\r/" "$shipped" > "$qcf"
if [ "$mode" = ai ]; then
  seat_args=""
else
  seat_args="--seat 1=pass"
fi
map_cities=$(sed -n 's/^PROP_DEF_NUM_CITIES=\([0-9]*\).*/\1/p' "$qcf")

export work tool qcf seat_args turns
start=$(date +%s)
seq "$first" "$last" | xargs -P "$jobs" -I{} sh "$0" --one {}
end=$(date +%s)
for f in "$work"/fail.*; do
  [ -e "$f" ] || continue
  echo "long_game.sh: seed ${f##*.} failed:" >&2
  cat "$f" >&2
done

# Cities of a seat as turn T began (the last line at or before T).
cities_at() { awk -v t="$3" -v s="seat $2:" '$2 <= t && $0 ~ s { c = $8 } END { print c + 0 }' "$1"; }
# "T W" when the game ended with a winner, else "- none".
result_of() {
  sed -n 's/^result: turns \([0-9]*\), phase [0-9]*, winner \(.*\)$/\1 \2/p' "$1" | awk '{ if ($2 == "none") print "- none"; else print $1, $2 }'
}

echo "$mode games of $turns turns on the default map ($map_cities cities), seeds $first to $last, in $((end - start)) s"
if [ "$mode" = pass ]; then
  printf '%6s %6s %6s %6s %6s %6s\n' seed t40 t50 t100 t150 won
  second=0 won200=0 won300=0 sum150=0 n=0
  for seed in $(seq "$first" "$last"); do
    out="$work/out.$seed"
    [ -s "$out" ] || continue
    c40=$(cities_at "$out" 0 40) c50=$(cities_at "$out" 0 50) c100=$(cities_at "$out" 0 100)
    c150=$(cities_at "$out" 0 150)
    set -- $(result_of "$out")
    win=$1
    # A game won earlier holds every city from then on.
    if [ "$win" != - ]; then
      for t in 40 50 100 150; do [ "$win" -le "$t" ] && eval "c$t=$map_cities"; done
      [ "$win" -le 200 ] && won200=$((won200 + 1))
      [ "$win" -le 300 ] && won300=$((won300 + 1))
    fi
    [ "$c40" -ge 2 ] && second=$((second + 1))
    sum150=$((sum150 + c150)) n=$((n + 1))
    printf '%6s %6s %6s %6s %6s %6s\n' "$seed" "$c40" "$c50" "$c100" "$c150" "$win"
  done
  [ "$n" -gt 0 ] || exit 1
  echo "second city by turn 40: $second of $n; mean cities at turn 150: $(awk -v s="$sum150" -v n="$n" 'BEGIN { printf "%.1f", s / n }') of $map_cities; won by turn 200: $won200, by turn 300: $won300"
else
  printf '%6s %6s %6s %8s %8s\n' seed winner turn "t200 s0" "t200 s1"
  won200=0 won300=0 single=0 n=0
  for seed in $(seq "$first" "$last"); do
    out="$work/out.$seed"
    [ -s "$out" ] || continue
    set -- $(result_of "$out")
    win=$1 who=$2
    a=$(cities_at "$out" 0 200) b=$(cities_at "$out" 1 200)
    if [ "$win" != - ]; then
      [ "$win" -le 200 ] && won200=$((won200 + 1))
      [ "$win" -le 300 ] && won300=$((won300 + 1))
    fi
    [ "$a" -le 1 ] && single=$((single + 1))
    [ "$b" -le 1 ] && single=$((single + 1))
    n=$((n + 1))
    printf '%6s %6s %6s %8s %8s\n' "$seed" "$who" "$win" "$a" "$b"
  done
  [ "$n" -gt 0 ] || exit 1
  echo "games with a winner by turn 200: $won200 of $n, by turn 300: $won300; seats on one city or none at turn 200: $single of $((2 * n))"
fi
[ "${LOG:-0}" = 1 ] && echo "debug logs: $work/ai_log"
exit 0
