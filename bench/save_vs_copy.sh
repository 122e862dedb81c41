#!/usr/bin/env bash
# Saving a spec library of about 256 MiB and a styles file of 65 535 styles,
# against cp of the same file followed by sync of the copy, as whole
# processes, paired run by run; prints the median ratio, the save's own time
# inside the process and its peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
# shellcheck source=bench/lib/release.sh
source bench/lib/release.sh save-vs-copy
cd "$work"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# measure NAME SOURCE SAVE_COMMAND...: each run times the save and then the
# fair reference, cp + sync + mv over an old copy of the same file (a save
# frees the replaced file's pages too); the median of the per-run ratios,
# and the save's in-process time and peak memory.
measure() {
  local name=$1 source=$2
  shift 2
  local ratios=() inside=() inside_ratios=() rss=0 start save_ms copy_ms out
  for ((i = 0; i < runs; i++)); do
    sync
    start=$(now_ms)
    out=$("$@")
    save_ms=$(($(now_ms) - start))
    rss=$(awk '/peak_rss_kib/ { print $2 }' <<<"$out")
    inside+=("$(awk '/save_us/ { print $2 }' <<<"$out")")
    cp "$source" old.bin
    sync
    start=$(now_ms)
    cp "$source" copy.bin && sync copy.bin && mv copy.bin old.bin
    copy_ms=$(($(now_ms) - start))
    rm -f old.bin
    ratios+=("$(awk -v s="$save_ms" -v c="$copy_ms" 'BEGIN { printf "%.3f", s / (c > 0 ? c : 1) }')")
    inside_ratios+=("$(awk -v s="${inside[-1]}" -v c="$copy_ms" 'BEGIN { printf "%.3f", s / 1000 / (c > 0 ? c : 1) }')")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  echo "$name: $(stat -c %s "$source") bytes, $runs runs"
  echo "  SAVE in the process: $(median "${inside[@]}") us (median), peak memory ${rss} KiB"
  echo "  the SAVE itself against cp + sync + mv over an old copy: $(median "${inside_ratios[@]}") (goal: within 1.05)"
  echo "  the whole process (start, load, save) against the same: $(median "${ratios[@]}")"
}

"$build/bench/make_data_files" library big.lib 8192 65535
measure "spec library, 8192 specifications up to 65535 bytes" big.lib "$build/bench/save_driver" library big.lib

mkdir -p specs
"$build/bench/make_data_files" styles specs/styles.twx 65535 4096
measure "styles file, 65535 styles up to 4096 bytes" specs/styles.twx "$build/bench/save_driver" styles specs

# Peak memory must not follow the file's size: a library a quarter the size.
"$build/bench/make_data_files" library small.lib 2048 65535
echo "spec library a quarter the size: peak memory $("$build/bench/save_driver" library small.lib | awk '/peak_rss_kib/ { print $2 }') KiB"
