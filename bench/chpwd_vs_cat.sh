#!/usr/bin/env bash
# -chpwd of the last of 32 767 users (its scan reads the whole file) against
# cat of the same file, as whole processes. Prints the mean times and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-30}
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_user_file" "$work/tarnwel3.ini" 32767
cd "$work"

# Mean wall time of a command over $runs runs, in microseconds.
mean_us() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@"; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}
chpwd() { printf '\n\n' | "$build/bkadmin" -chpwd user32766 2>/dev/null; }
copy() { cat tarnwel3.ini >/dev/null; }
copy; chpwd  # warm the page cache
c=$(mean_us chpwd)
k=$(mean_us copy)
echo "user file: $(stat -c %s tarnwel3.ini) bytes, $runs runs each"
echo "bkadmin -chpwd (last user): ${c} us"
echo "cat to /dev/null:           ${k} us"
awk -v c="$c" -v k="$k" 'BEGIN { printf "ratio: %.2f (goal: below 3)\n", c / k }'
