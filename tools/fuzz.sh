#!/usr/bin/env bash
# Builds the libFuzzer targets in their own clang tree, writes the seed corpora
# and runs every target for the given seconds (default 60), or until it has run
# the given number of inputs, as many at once as there are cores, then prints
# executions, executions per second and findings per target.
#   tools/fuzz.sh [seconds [runs]]
# Corpora grow in build/fuzz/corpus/<target>; findings (the inputs that failed)
# land in build/fuzz/findings/<target>/. An input that takes over 10 s is a
# finding too: every reader must be close to linear.
set -euo pipefail
seconds="${1:-60}"
runs="${2:--1}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds == 0)) || ! [[ "$runs" =~ ^(-1|[0-9]+)$ ]]; then
  echo "usage: $0 [seconds [runs]]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$root/build/fuzz"
command -v clang++ >/dev/null || { echo "clang is missing: run tools/setup.sh" >&2; exit 1; }

if [ ! -f "$tree/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVALE_FUZZ=ON -DQUORVALE_TESTS=OFF -DQUORVALE_BENCH=OFF >/dev/null
fi
cmake --build "$tree" --target fuzz_all -j "$(nproc)"

logs="$tree/logs"
mkdir -p "$logs"
# The seeds of saved games run the world builder, which reports its progress.
if ! "$tree/bin/fuzz_seedgen" "$tree/corpus" >"$logs/seedgen.log" 2>&1; then
  cat "$logs/seedgen.log" >&2
  echo "the seed generator failed" >&2
  exit 1
fi

targets=()
for exe in "$tree"/bin/fuzz_*; do
  name="$(basename "$exe")"
  [ "$name" = fuzz_seedgen ] && continue
  targets+=("$name")
done

# One target per core at a time, so a brief run on a small machine stays fair.
slots="$(nproc)"
pids=()
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= slots)); do wait -n || true; done
  mkdir -p "$tree/corpus/$name" "$tree/findings/$name"
  before="$(find "$tree/findings/$name" -type f | wc -l)"
  echo "$before" >"$logs/$name.before"
  # A finding stops the target's run; its status is kept for the summary.
  ( rc=0
    "$tree/bin/$name" -max_total_time="$seconds" -runs="$runs" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$tree/findings/$name/" "$tree/corpus/$name" >"$logs/$name.log" 2>&1 || rc=$?
    echo "$rc" >"$logs/$name.rc" ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

status=0
printf '%-28s %12s %10s %9s\n' target executions execs/s findings
for name in "${targets[@]}"; do
  log="$logs/$name.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  before="$(cat "$logs/$name.before")"
  after="$(find "$tree/findings/$name" -type f | wc -l)"
  found=$((after - before))
  rc="$(cat "$logs/$name.rc")"
  if ((rc != 0 && found == 0)); then found="error"; fi
  printf '%-28s %12s %10s %9s\n' "$name" "${runs:-?}" "${rate:-?}" "$found"
  if [ "$found" != 0 ]; then status=1; fi
done
echo "logs: $logs"
exit "$status"
