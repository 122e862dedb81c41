#!/usr/bin/env bash
# The contention test at full size: PROCESSES bkadmin -chpwd processes
# (default 8) making CHANGES password changes each (default 1000) while a
# process playing the front end records log-ins in the same and in other
# records. Prints the counts and the time; fails if anything was lost.
set -euo pipefail
cd "$(dirname "$0")/.."
processes=${1:-8}
changes=${2:-1000}
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
BKADMIN_CONTENTION="${processes}x${changes}" TZ=UTC LANG=C \
  build/release/tests/e2e/e2e_test --gtest_filter='ContentionTest.*' | grep -E 'attempts|OK|FAILED'
