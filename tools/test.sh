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
# This compiler's sanitizer runtime takes a plug-in's thread-local block that
# happens to start 16 bytes into a page for an old C library's, reads a range
# from the two words before it, and the leak check at exit then crashes. Where
# the block lands depends on the lengths of the paths in play, so on some
# machines it happens every time. The leak check does not need the intercept:
# those blocks are heap blocks it reaches anyway.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600

# Each fuzz target starts from its seeds and runs a few seconds.
bash tools/fuzz.sh "${QUORVALE_FUZZ_SECONDS:-10}"
