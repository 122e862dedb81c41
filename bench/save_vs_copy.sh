#!/usr/bin/env bash
# Saving a spec library of about 256 MiB and a styles file of 65 535 styles,
# against cp of the same file followed by sync of the copy, as whole
# processes. Prints the mean times, their ratio and the save's peak memory.
# A save also frees the file it replaces, which a plain copy does not: the
# second baseline pays that too (cp, sync, then mv over a copy of the file).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build=$PWD/build/release
work=$(mktemp -d "${BENCH_DIR:-/tmp}/bkadmin-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# measure NAME SAVE_COMMAND... ; needs $source (the file that is saved) set.
measure() {
  local name=$1 source=$2
  shift 2
  local save_total=0 copy_total=0 replace_total=0 rss=0 start
  for ((i = 0; i < runs; i++)); do
    sync
    start=$(now_ms)
    rss=$("$@" | awk '/peak_rss_kib/ { print $2 }')
    save_total=$((save_total + $(now_ms) - start))
    sync
    start=$(now_ms)
    cp "$source" copy.bin && sync copy.bin
    copy_total=$((copy_total + $(now_ms) - start))
    mv copy.bin victim.bin
    sync
    start=$(now_ms)
    cp "$source" copy.bin && sync copy.bin && mv copy.bin victim.bin
    replace_total=$((replace_total + $(now_ms) - start))
    rm -f victim.bin
  done
  echo "$name: $(stat -c %s "$source") bytes, $runs runs"
  echo "  save:        $((save_total / runs)) ms, peak memory ${rss} KiB"
  echo "  cp + sync:   $((copy_total / runs)) ms"
  echo "  cp + sync + mv over the old file: $((replace_total / runs)) ms"
  awk -v s="$save_total" -v c="$copy_total" -v r="$replace_total" \
    'BEGIN { printf "  time ratio:  %.2f against cp + sync (goal: within 1.3), %.2f against the replacement\n", s / c, s / r }'
}

"$build/bench/make_data_files" library big.lib 8192 65535
measure "spec library, 8192 specifications up to 65535 bytes" big.lib "$build/bench/save_driver" library big.lib

mkdir -p specs
"$build/bench/make_data_files" styles specs/styles.twx 65535 4096
measure "styles file, 65535 styles up to 4096 bytes" specs/styles.twx "$build/bench/save_driver" styles specs

# Peak memory must not follow the file's size: a library a quarter the size.
"$build/bench/make_data_files" library small.lib 2048 65535
echo "spec library a quarter the size: peak memory $("$build/bench/save_driver" library small.lib | awk '{ print $2 }') KiB"
