#!/usr/bin/env bash
# A department added at once: a 1 000-line -useradd - batch into a user
# file of 30 000 users, against its floor (the file read once in the
# program's pieces, then the 1 000 records written at its end and flushed)
# and against a loop of 1 000 single -useradd runs; on the local disk and
# over the slow drive at 1 ms and at 10 ms a call, with the drive's count
# of operations and the peak memory. RUNS sets the pairs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-20}
# shellcheck source=bench/lib/release.sh
source bench/lib/release.sh batch
bin=$build/bench
bkadmin=$build/bkadmin
failed=0
users=30000
lines=1000

verdict() {  # NAME VALUE GOAL [at-least]: met when VALUE <= GOAL (>= with at-least)
  local op='<='
  [ "${4:-}" = at-least ] && op='>='
  if awk -v v="$2" -v g="$3" -v op="$op" 'BEGIN { exit !(op == "<=" ? v <= g : v >= g) }'; then
    printf '%-66s %9s  (goal %s %s)  met\n' "$1" "$2" "$op" "$3"
  else
    printf '%-66s %9s  (goal %s %s)  NOT MET\n' "$1" "$2" "$op" "$3"
    failed=1
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# The batch: super's empty password, then the new department.
{
  echo
  for ((i = 0; i < lines; i++)); do printf 'new%05d:pw%05d\n' "$i" "$i"; done
} >"$work/batch.txt"
printf 'pw\npw\n' >"$work/single.txt"  # super has no password: no answer for it
"$bin/make_user_file" "$work/orig.ini" "$users"

# peak_kib DIRECTORY INPUT COMMAND...: the peak resident size of one run.
peak_kib() {
  local directory=$1 input=$2
  shift 2
  cp "$work/orig.ini" "$directory/tarnwel3.ini"
  (cd "$directory" && /usr/bin/time -f '%M' "$@" <"$input" 2>&1 >/dev/null | tail -1)
}
# loop_us DIRECTORY COUNT: microseconds for COUNT single -useradd runs.
loop_us() {
  local directory=$1 count=$2 start end i
  cp "$work/orig.ini" "$directory/tarnwel3.ini" && sync "$directory/tarnwel3.ini"
  start=$(date +%s%N)
  for ((i = 0; i < count; i++)); do
    (cd "$directory" && "$bkadmin" -useradd "$(printf 'new%05d' "$i")" <"$work/single.txt" >/dev/null)
  done
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
# measure LABEL DIRECTORY PIECE LOOP_COUNT PAIRS: the batch against its
# floor and the loop (a loop of fewer runs stands for the 1 000 at the
# same pace).
measure() {
  local label=$1 directory=$2 piece=$3 loop_count=$4 pairs=$5 measured a b r batch_ops floor_ops
  measured=$(cd "$directory" && PAIRED_BEFORE="cp '$work/orig.ini' tarnwel3.ini && sync tarnwel3.ini" \
    "$bin/paired_runner" "$pairs" "$work/batch.txt" -- "$bkadmin" -useradd - \
    -- "$bin/read_and_append" tarnwel3.ini "$lines" "$piece")
  read -r a b r <<<"$measured"
  verdict "$label: batch against its floor ($a us / $b us)" "$r" 1.3
  if [ -n "${control:-}" ]; then
    batch_ops=$(operations "$directory" "$work/batch.txt" "$bkadmin" -useradd -)
    floor_ops=$(operations "$directory" /dev/null "$bin/read_and_append" tarnwel3.ini "$lines" "$piece")
    verdict "$label: operations, batch against its floor ($batch_ops / $floor_ops)" \
      "$(ratio "$batch_ops" "$floor_ops")" 1.3
  fi
  local loop
  loop=$(loop_us "$directory" "$loop_count")
  loop=$((loop * lines / loop_count))
  verdict "$label: a loop of $lines single -useradd runs against the batch ($loop us / $a us)" \
    "$(ratio "$loop" "$a")" 20 at-least
}
# operations DIRECTORY INPUT COMMAND...: what one run makes on the slow
# drive, from the user file as made.
operations() {
  cp "$work/orig.ini" "$slow_back/tarnwel3.ini"
  drive_operations "$control" all "$@"
}

mkdir -p "$work/local"
measure "local disk" "$work/local" $((4096 * 208)) 200 "$runs"
single=$(peak_kib "$work/local" "$work/single.txt" "$bkadmin" -useradd new00000)
batch=$(peak_kib "$work/local" "$work/batch.txt" "$bkadmin" -useradd -)
bytes_kib=$(($(stat -c %s "$work/batch.txt") / 1024))
verdict "peak memory, batch against twice its bytes + a single job (KiB $batch / $((2 * bytes_kib)) + $single)" \
  "$batch" $((2 * bytes_kib + single))

# shellcheck source=bench/lib/slow_drive.sh
source bench/lib/slow_drive.sh
if slow_drive_available; then
  for delay in 1000 10000; do
    slow=$work/slow-$delay
    slow_back=$slow/back
    mkdir -p "$slow_back" "$slow/mnt"
    control=$slow/control
    echo "1 none -1 0 0" >"$control"
    mount_slow_drive "$slow_back" "$slow/mnt" "$control" "$delay"
    measure "slow drive, $((delay / 1000)) ms a call" "$slow/mnt" $((1 << 20)) $((delay > 1000 ? 10 : 40)) \
      $((delay > 1000 ? 5 : runs))
    fusermount3 -u "$slow/mnt"
    wait "$slow_drive_pid" || true
    control=
  done
fi
exit $failed
