#!/usr/bin/env bash
# Sets up the machine, builds everything with the sanitizers and runs every test,
# then every fuzz target briefly (a finding fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALE_SANITIZE=ON
cmake --build build/test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600

# Each fuzz target starts from its seeds and runs a few seconds.
bash tools/fuzz.sh "${QUORVALE_FUZZ_SECONDS:-10}"
