#!/usr/bin/env bash
# Sets up the machine, builds the game and starts the staged program, which
# opens its main window on the main menu.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF -DQUORVALE_BENCH=OFF
cmake --build build/release
exec build/release/Quorvale/quorvale "$@"
