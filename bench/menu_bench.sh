#!/usr/bin/env bash
# Time per key of the pick list (100 and 65 535 names) and per typed
# character of a form, against the in-memory terminal. items_per_second is
# keys per second; rows_drawn_* says how many screen rows a key changed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build/release/bench/menu_bench --benchmark_counters_tabular=true "$@"
