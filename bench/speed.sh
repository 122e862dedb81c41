#!/usr/bin/env bash
# The speed goals, each as a paired measurement (commands interleaved,
# the median of the per-pair ratios) or as an in-process time, with the
# goal and whether it is met. RUNS sets the number of pairs (default 40).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-40}
# shellcheck source=bench/lib/release.sh
source bench/lib/release.sh speed
bin=$build/bench
root=$PWD
cd "$work"
: >empty.txt
printf '\n\n' >passwords.txt  # an empty password, twice
printf '\n' >super.txt        # super's empty password
failed=0

# verdict NAME VALUE GOAL: "met" when VALUE <= GOAL.
verdict() {
  if awk -v v="$2" -v g="$3" 'BEGIN { exit !(v <= g) }'; then
    printf '%-58s %8s  (goal <= %s)  met\n' "$1" "$2" "$3"
  else
    printf '%-58s %8s  (goal <= %s)  NOT MET\n' "$1" "$2" "$3"
    failed=1
  fi
}
# ratio A B: A / B to three places; median VALUES...: their median.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# pair NAME GOAL STDIN -- A... -- B...: the median ratio A/B.
pair() {
  local name=$1 goal=$2 input=$3
  shift 3
  local measured
  # Not through a process substitution, whose failure would pass unseen.
  measured=$("$bin/paired_runner" "$runs" "$input" "$@")
  read -r a b ratio <<<"$measured"
  verdict "$name (${a} us / ${b} us)" "$ratio" "$goal"
}

# An installation whose spec directory holds the styles file of the run.
install_styles() {  # COUNT MAX_BLOCK
  rm -rf site && mkdir -p site/specs
  "$build/bkadmin" -creat SN "Speed" 1 "$work/site/specs" "$work/site" >/dev/null 2>&1 </dev/null
  "$bin/make_data_files" styles site/specs/styles.twx "$1" "$2"
}

# SPEED_DRIVE_ONLY=1: the slow drive's rows alone.
if [ -z "${SPEED_DRIVE_ONLY:-}" ]; then
install_styles 65535 256
(cd site && pair "-stlist, 65535 styles, small blocks, against cat" 1.2 "$work/empty.txt" \
  -- "$build/bkadmin" -stlist -- cat specs/styles.twx)
# The same styles written the other way, by the program's own save: how a
# file lies on the disk moves cat's time, so both files must meet the goal.
"$bin/save_driver" styles site/specs >/dev/null
(cd site && pair "-stlist, 65535 styles, the file as a save wrote it, against cat" 1.2 "$work/empty.txt" \
  -- "$build/bkadmin" -stlist -- cat specs/styles.twx)
install_styles 1000 256
(cd site && pair "-stlist, 1000 styles, against cat" 1.15 "$work/empty.txt" \
  -- "$build/bkadmin" -stlist -- cat specs/styles.twx)

pair "-V against /bin/true" 1.2 empty.txt -- "$build/bkadmin" -V -- /bin/true

"$bin/make_user_file" tarnwel3.ini 32767
sync tarnwel3.ini  # on the disk, as a user file that has been there a while
pair "-chpwd of the last of 32767 users, against cat" 1.1 passwords.txt \
  -- "$build/bkadmin" -chpwd user32766 -- cat tarnwel3.ini
# The same against the floor of a durable change: cat, then one record
# written back and flushed, as -chpwd must flush its record before it says
# "Password changed" (the flush alone is about a fifth of the time here).
cp tarnwel3.ini floor.ini && sync floor.ini
pair "-chpwd of the last of 32767 users, against cat + one flushed record" 1.1 passwords.txt \
  -- "$build/bkadmin" -chpwd user32766 -- "$bin/cat_and_flush" floor.ini

# The jobs that read every user, against cat of the same file.
pair "-ulist, 32767 users, against cat" 1.2 super.txt \
  -- "$build/bkadmin" -ulist -- cat tarnwel3.ini
"$bin/make_user_file" logged-in.ini 32767 logged-in
mkdir -p all && cp logged-in.ini all/tarnwel3.ini
(cd all && pair "-ulist, 32767 users all logged in, against cat" 1.5 "$work/super.txt" \
  -- "$build/bkadmin" -ulist -- cat tarnwel3.ini)
# Peak memory must not grow with the user file: 32767 users against 1024.
# The kernel counts a process's pages per CPU in batches and may read its
# peak short by a batch (some 170 KiB here) when it ran on more than one:
# each run is pinned to one CPU, and each figure is the highest of seven.
cpu=$(taskset -cp $$ | sed 's/.*: //; s/[-,].*//')
peak_kib() {  # DIRECTORY COMMAND...: the peak resident size of COMMAND there
  local directory=$1 i peaks=()
  shift
  for ((i = 0; i < 7; i++)); do
    # A log out needs the user logged in: the file is put back each time.
    if [ -f "$directory/orig.ini" ]; then cp "$directory/orig.ini" "$directory/tarnwel3.ini"; fi
    peaks+=("$(cd "$directory" && taskset -c "$cpu" /usr/bin/time -f '%M' "$@" <"$work/super.txt" 2>&1 >/dev/null |
      tail -1)")
  done
  printf '%s\n' "${peaks[@]}" | sort -g | tail -1
}
# memory_verdict NAME MANY_KIB FEW_KIB
memory_verdict() {
  verdict "$1, 32767 users against 1024 (KiB $2 / $3)" "$(ratio "$2" "$3")" 1.1
}
mkdir -p few && "$bin/make_user_file" few/tarnwel3.ini 1024 logged-in
memory_verdict "-ulist peak memory" "$(peak_kib all "$build/bkadmin" -ulist)" "$(peak_kib few "$build/bkadmin" -ulist)"

# -logout of the last user: each run logs out from the same file, put
# back untimed and flushed to the disk, as a user file that has been there
# a while (otherwise the log out's flush would write the whole copy); the
# floor
mkdir -p out && cp logged-in.ini out/orig.ini
# reads the file through and flushes one record, as a log out must.
(cd out && PAIRED_BEFORE='cp orig.ini tarnwel3.ini && sync tarnwel3.ini' pair "-logout of the last of 32767, against read + one flushed record" 1.3 \
  "$work/super.txt" -- "$build/bkadmin" -logout user32766 -- "$bin/cat_and_flush" tarnwel3.ini)

# Nor may -logout's: the last of 32767 users against the last of 1024.
mkdir -p out-many out-few && cp logged-in.ini out-many/orig.ini && cp few/tarnwel3.ini out-few/orig.ini
memory_verdict "-logout peak memory" "$(peak_kib out-many "$build/bkadmin" -logout user32766)" \
  "$(peak_kib out-few "$build/bkadmin" -logout user01023)"

# -verify over 32767 users and 65535 styles, against cat of the two files.
install_styles 65535 256
"$bin/make_user_file" site/tarnwel3.ini 32767 - "$work/site/specs"
(cd site && pair "-verify, 32767 users + 65535 styles, against cat" 1.5 "$work/empty.txt" \
  -- "$build/bkadmin" -verify -- cat tarnwel3.ini specs/styles.twx)

# In-process times: the median of repeated measurements, each of many
# runs, so that a moment of load on a shared machine does not decide.
median_ms() {  # BENCHMARK_FILTER
  "$bin/menu_bench" --benchmark_filter="$1" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ { printf "%.2f", $3 }'
}
# The editors' opening: the file read, the list made, the first page drawn.
opened_ms() { median_ms "EditorOpened/editor:$1/"; }  # EDITOR NUMBER
verdict "USER NAMES shown, 32767 users, ms" "$(opened_ms 0)" 3
verdict "LOG OUTS list shown, 32767 logged in, ms" "$(opened_ms 1)" 5
verdict "STYLES opened, 65535 styles, ms" "$(opened_ms 2)" 3

# The editors' memory: how far the peak grew while the editor opened,
# against the bytes of the records of the file it edits (each of which it
# may change): 32767 users, 65535 styles with blocks.
editor_memory() {  # NAME EDITOR DIRECTORY
  local out grown records
  out=$("$bin/editor_memory" "$2" "$3") || { echo "FAIL: $1" >&2; exit 1; }
  grown=$(awk '/grown_kib/ { print $2 }' <<<"$out")
  records=$(awk '/records_kib/ { print $2 }' <<<"$out")
  verdict "$1, memory grown against its records (KiB $grown / $records)" \
    "$(ratio "$grown" "$records")" 2
}
editor_memory "USER NAMES shown" user-names "$work/all"
editor_memory "STYLES opened" styles "$work/site/specs"
# The user editors against what their list shows: the names, the LOG OUTS lines.
shown_memory() {  # NAME EDITOR DIRECTORY
  local out grown shown
  out=$("$bin/editor_memory" "$2" "$3") || { echo "FAIL: $1" >&2; exit 1; }
  grown=$(awk '/grown_kib/ { print $2 }' <<<"$out")
  shown=$(awk '/shown_kib/ { print $2 }' <<<"$out")
  verdict "$1, memory grown against the bytes shown (KiB $grown / $shown)" "$(ratio "$grown" "$shown")" 2
}
shown_memory "USER NAMES shown" user-names "$work/all"
shown_memory "LOG OUTS list shown" log-outs "$work/all"

verdict "F2 pick over 20000 *.lib files, ms" "$(median_ms FilePick)" 15

# The editors as a user sees them: from the key to the screen drawn, on a
# pseudo-terminal, the first open of a run and a second one (warm); the
# median over the runs. 32767 users, all logged in.
screen_ms() {  # STEP KEYS-AND-TEXTS...: the median of step STEP's time, in ms
  local step=$1 times=() i
  shift
  for ((i = 0; i < runs; i++)); do
    times+=("$(cd "$work/all" && "$bin/pty_timer" "$build/bkadmin" -- "$@" | sed -n "${step}p")")
  done
  awk -v us="$(median "${times[@]}")" 'BEGIN { printf "%.2f", us / 1000 }'
}
user_names=("" STYLES '\eOC\r' ADD '\e' STYLES '\r' ADD)
verdict "USER NAMES on screen, key to screen, first open, ms" "$(screen_ms 2 "${user_names[@]}")" 5
verdict "USER NAMES on screen, key to screen, warm, ms" "$(screen_ms 4 "${user_names[@]}")" 5
log_outs=("" STYLES 'l\r' LOGOUT '\eOQ' "1/")
verdict "LOG OUTS on screen, key to screen, first open, ms" "$(screen_ms 2 "${log_outs[@]}")" 5
verdict "LOG OUTS list on screen, F2 to screen, ms" "$(screen_ms 3 "${log_outs[@]}")" 5

# The save itself, timed in the process: reversed against in order in
# pairs, the order within a pair alternating, each run from the library as
# it was made (put back and flushed to the disk outside the timing, so that
# no write-back of the copy meets the save's flush); the median of the
# per-pair ratios.
save_us() {  # LIBRARY
  local out
  cp "$1.orig" "$1" && sync "$1"
  out=$("$bin/save_driver" library "$1") || { echo "FAIL: the save of $1" >&2; exit 1; }
  awk '/save_us/ { print $2 }' <<<"$out"
}
"$bin/make_data_files" library ordered.lib 8192 4096 && cp ordered.lib ordered.lib.orig
"$bin/make_data_files" library-reversed reversed.lib 8192 4096 && cp reversed.lib reversed.lib.orig
ratios=() ordered_times=() reversed_times=()
for ((i = 0; i < runs; i++)); do
  # Each on its own line: a failed save ends the script.
  if ((i % 2 == 0)); then
    o=$(save_us ordered.lib)
    r=$(save_us reversed.lib)
  else
    r=$(save_us reversed.lib)
    o=$(save_us ordered.lib)
  fi
  ordered_times+=("$o") reversed_times+=("$r")
  ratios+=("$(ratio "$r" "$o")")
done
verdict "library save, directory reversed against in order ($(median "${reversed_times[@]}") us / $(median "${ordered_times[@]}") us)" \
  "$(median "${ratios[@]}")" 1.1
fi

# ------------------------------------------------------------------ a slow drive
# Where the program runs: a network drive, where every call is a round trip.
# The tests' passthrough forwards locks and waits SLOW_DRIVE_DELAY_US (1 ms
# unless told; 10000 for a branch office on a VPN) on every operation; the
# program and its floor run over the same mount, and each job's count of
# operations is printed beside its floor's. The floors read as the program
# reads a drive: in pieces of 1 MiB (read_in_pieces, cat_and_flush), with
# the log-in's read of the header and super's record where a job asks for
# super's password (read_in_pieces --login).
# shellcheck source=bench/lib/slow_drive.sh
source "$root/bench/lib/slow_drive.sh"
if slow_drive_available; then
  slow=$work/slow
  mkdir -p "$slow/back/specs" "$slow/mnt"
  control=$slow/control
  echo "1 none -1 0 0" >"$control"
  mount_slow_drive "$slow/back" "$slow/mnt" "$control" "${SLOW_DRIVE_DELAY_US:-1000}"
  drive=$slow_drive_pid
  trap 'fusermount3 -u "$slow/mnt" 2>/dev/null; wait "$drive" 2>/dev/null; rm -rf "$work"' EXIT
  "$bin/make_user_file" "$slow/back/tarnwel3.ini" 32767 logged-in "$slow/mnt/specs"
  chmod 660 "$slow/back/tarnwel3.ini"  # shared through a group: -verify finds nothing
  cp "$slow/back/tarnwel3.ini" "$slow/orig.ini"
  "$bin/make_data_files" styles "$slow/back/specs/styles.twx" 65535 256
  # operations KIND COMMAND...: the count of operations (of KIND, or all
  # for "all") that one run of COMMAND makes on the drive.
  operations() {
    local kind=$1
    shift
    drive_operations "$control" "$kind" "$slow/mnt/${SLOW_PAIR_IN:-}" "$work/slow-input.txt" "$@"
  }
  # slow_pair NAME GOAL INPUT -- A... -- B...: as pair, over the drive, and
  # the operations of one run of each.
  slow_pair() {
    local name=$1 goal=$2 input=$3 a=() b=() ops_a ops_b
    shift 3
    shift  # --
    while [ "$1" != -- ]; do a+=("$1"); shift; done
    shift
    b=("$@")
    cp "$input" "$work/slow-input.txt"
    ops_a=$(restore && operations all "${a[@]}")
    ops_b=$(restore && operations all "${b[@]}")
    (cd "$slow/mnt/${SLOW_PAIR_IN:-}" && pair "$name (operations $ops_a / $ops_b)" "$goal" "$input" -- "${a[@]}" -- "${b[@]}")
    verdict "  $name: operations beyond the floor's" "$((ops_a - ops_b))" "${SLOW_PAIR_EXTRA_OPS:-4}"
  }
  restore() { cp "$slow/orig.ini" "$slow/back/tarnwel3.ini"; }
  restore
  echo "slow drive: ${SLOW_DRIVE_DELAY_US:-1000} us a call"
  # -ulist keeps a read lock pair per 1 MiB piece beyond its floor (told
  # below), so front ends are never held off for a whole scan.
  SLOW_PAIR_EXTRA_OPS=$((4 + 2 * ($(stat -c %s "$slow/back/tarnwel3.ini") / 1048576 + 1))) \
    slow_pair "slow drive: -ulist, 32767 users, against a read in 1 MiB pieces" 1.2 "$work/super.txt" \
    -- "$build/bkadmin" -ulist -- "$bin/read_in_pieces" --login tarnwel3.ini tarnwel3.ini
  slow_pair "slow drive: -stlist, 65535 styles, against a read in 1 MiB pieces" 1.2 "$work/super.txt" \
    -- "$build/bkadmin" -stlist -- "$bin/read_in_pieces" --login tarnwel3.ini specs/styles.twx
  cp "$work/super.txt" "$work/slow-input.txt"
  size=$(stat -c %s "$slow/back/tarnwel3.ini")
  locks=$(operations lock "$build/bkadmin" -ulist)
  # Each lock pair is a lock and an unlock; the log-in scan takes one more.
  verdict "slow drive: -ulist lock pairs against file size / 1 MiB + 2" "$(((locks + 1) / 2))" \
    "$((size / 1048576 + 2))"
  PAIRED_BEFORE="cp '$slow/orig.ini' '$slow/back/tarnwel3.ini'" \
    slow_pair "slow drive: -logout of the last of 32767, against read + one flushed record" 1.3 "$work/super.txt" \
    -- "$build/bkadmin" -logout user32766 -- "$bin/cat_and_flush" --login tarnwel3.ini
  # -logout's write-lock window on the user's record, by the drive's clock
  # (each call logged as it arrives): from the lock to the unlock that ends
  # it, against the read of the whole file in 1 MiB pieces + 3 round trips.
  delay=${SLOW_DRIVE_DELAY_US:-1000}
  restore
  cp "$work/super.txt" "$work/slow-input.txt"
  operations all "$build/bkadmin" -logout user32766 >/dev/null
  window=$(awk '$2 == "lock" && $3 ~ /^W/ && !t { split(substr($3, 2), r, "+"); if (r[1] >= 10000) { at = r[1]; t = $4 } }
    $2 == "lock" && $3 ~ /^U/ && t { split(substr($3, 2), r, "+")
      if (r[1] <= at && (r[2] == 0 || r[1] + r[2] > at)) { print $4 - t; exit } }' "$control.log")
  operations all "$bin/read_in_pieces" tarnwel3.ini >/dev/null
  file_read=$(awk -v d="$delay" '$2 == "read" { if (!first) first = $4; last = $4 } END { print last - first + d }' \
    "$control.log")
  verdict "slow drive: -logout's write-lock window, us (a read of the file: $file_read us)" "$window" \
    "$((file_read + 3 * delay))"
  slow_pair "slow drive: -chpwd of the last of 32767, against read + one flushed record" 1.2 "$work/passwords.txt" \
    -- "$build/bkadmin" -chpwd user32766 -- "$bin/cat_and_flush" tarnwel3.ini
  printf 'new\nnew\n' >"$work/setpwd.txt"  # the new password twice (super has none: no question)
  slow_pair "slow drive: -setpwd of the last of 32767, against read + one flushed record" 1.2 "$work/setpwd.txt" \
    -- "$build/bkadmin" -setpwd user32766 -- "$bin/cat_and_flush" --login tarnwel3.ini
  # A small installation of its own (SLOW_PAIR_IN: its directory on the drive).
  mkdir -p "$slow/back/small"
  "$bin/make_user_file" "$slow/back/small/tarnwel3.ini" 1000 logged-in "$slow/mnt/specs"
  chmod 660 "$slow/back/small/tarnwel3.ini"
  SLOW_PAIR_IN=small SLOW_PAIR_EXTRA_OPS=6 \
    slow_pair "slow drive: -ulist, 1000 users, against a read in 1 MiB pieces" 1.2 "$work/super.txt" \
    -- "$build/bkadmin" -ulist -- "$bin/read_in_pieces" --login tarnwel3.ini tarnwel3.ini
  slow_pair "slow drive: -verify, against a read of the files it reads" 1.2 "$work/empty.txt" \
    -- "$build/bkadmin" -verify -- "$bin/read_in_pieces" tarnwel3.ini specs/styles.twx
  # The saves: loaded and saved as SAVE does, against the file copied,
  # flushed and renamed into its place.
  "$bin/make_data_files" library "$slow/back/specs/big.lib" 8192 4096
  "$bin/make_data_files" library "$slow/back/specs/many.lib" 32767 16
  slow_pair "slow drive: -liblist, 32767 specifications, against a read in 1 MiB pieces" 1.2 "$work/super.txt" \
    -- "$build/bkadmin" -liblist many.lib -- "$bin/read_in_pieces" --login tarnwel3.ini specs/many.lib
  # Against the honest floor of a save that several administrators may
  # make at once: copy + flush + rename, the save lock, one listing of the
  # leftovers, a look at the file and at the copy, and (the styles) the
  # backup's link and rename.
  slow_pair "slow drive: styles save, against the honest floor" 1.2 "$work/empty.txt" \
    -- "$bin/save_driver" styles specs -- "$bin/copy_flush_rename" specs/styles.twx specs/styles.bak
  slow_pair "slow drive: library save, against the honest floor" 1.2 "$work/empty.txt" \
    -- "$bin/save_driver" library specs/big.lib -- "$bin/copy_flush_rename" specs/big.lib --locked
  # For the record, not a goal: against copy + flush + rename alone.
  for saved in "styles specs specs/styles.twx" "library specs/big.lib specs/big.lib"; do
    read -r kind target file <<<"$saved"
    record=$(cd "$slow/mnt" && "$bin/paired_runner" "$runs" "$work/empty.txt" -- "$bin/save_driver" "$kind" "$target" \
      -- "$bin/copy_flush_rename" "$file")
    read -r a b r <<<"$record"
    printf '%-58s %8s  (for the record: operations %s / %s)\n' \
      "slow drive: $kind save, against copy + flush + rename ($a us / $b us)" "$r" \
      "$(operations all "$bin/save_driver" "$kind" "$target")" "$(operations all "$bin/copy_flush_rename" "$file")"
  done
  # The same saves where the kernel keeps names and attributes for a second,
  # as its SMB and NFS clients do: the look-ups of the directory and of
  # each name are no longer round trips (the program and the floor alike).
  mkdir -p "$slow/cached"
  BK_LOCK_FS_CACHE_SECONDS=1 mount_slow_drive "$slow/back" "$slow/cached" "$control" "${SLOW_DRIVE_DELAY_US:-1000}"
  cached_drive=$slow_drive_pid
  (cd "$slow/cached" && pair "slow drive, look-ups cached 1 s: styles save, against the honest floor" 1.2 \
    "$work/empty.txt" -- "$bin/save_driver" styles specs -- "$bin/copy_flush_rename" specs/styles.twx specs/styles.bak)
  (cd "$slow/cached" && pair "slow drive, look-ups cached 1 s: library save, against the honest floor" 1.2 \
    "$work/empty.txt" -- "$bin/save_driver" library specs/big.lib -- "$bin/copy_flush_rename" specs/big.lib --locked)
  fusermount3 -u "$slow/cached"
  wait "$cached_drive"
  # The same saves where the drive refuses to rename onto a file that is
  # open (as SMB does, this visit's own open too): the save holds the file
  # aside, closes it and renames again.
  mkdir -p "$slow/refusing"
  BK_LOCK_FS_RENAME_OVER_OPEN=refuse mount_slow_drive "$slow/back" "$slow/refusing" "$control" \
    "${SLOW_DRIVE_DELAY_US:-1000}"
  refusing_drive=$slow_drive_pid
  for saved in "styles specs -- specs/styles.twx specs/styles.bak" "library specs/big.lib -- specs/big.lib --locked"; do
    read -r kind target _ file floor_option <<<"$saved"
    ops_a=$(drive_operations "$control" all "$slow/refusing" "$work/empty.txt" "$bin/save_driver" "$kind" "$target")
    ops_b=$(drive_operations "$control" all "$slow/refusing" "$work/empty.txt" \
      "$bin/copy_flush_rename" "$file" "$floor_option")
    (cd "$slow/refusing" && pair "slow drive, renames onto open files refused: $kind save, against the honest floor \
(operations $ops_a / $ops_b)" 1.2 "$work/empty.txt" -- "$bin/save_driver" "$kind" "$target" \
      -- "$bin/copy_flush_rename" "$file" "$floor_option")
    verdict "  renames refused: $kind save: operations beyond the floor's" "$((ops_a - ops_b))" 4
  done
  fusermount3 -u "$slow/refusing"
  wait "$refusing_drive"
  # USER NAMES opening over the file of 32767 users: the operations from
  # the ADMIN menu to the form, against one read of the file (each count
  # less the two looks at the mount's root that every run makes).
  restore
  : >"$work/slow-input.txt"
  to_menu=$(operations all "$bin/pty_timer" "$build/bkadmin" -- "" STYLES)
  to_form=$(operations all "$bin/pty_timer" "$build/bkadmin" -- "" STYLES '\eOC\r' ADD)
  read_ops=$(($(operations all "$bin/read_in_pieces" tarnwel3.ini) - $(operations all true)))
  verdict "slow drive: USER NAMES opening, operations beyond a read of the file ($((to_form - to_menu)) / $read_ops)" \
    "$((to_form - to_menu - read_ops))" 4
  # The log-in to the ADMIN menu: the program on a terminal until the menu
  # shows (super has no password in this file).
  rm -f "$slow/back/tarnwel3.ini"
  "$build/bkadmin" -creat SN Speed 1 "$slow/mnt/specs" "$slow/back" >/dev/null 2>&1 </dev/null
  logins=$(operations all "$bin/pty_timer" "$build/bkadmin" -- "" "STYLES")
  verdict "slow drive: log-in to the ADMIN menu, operations" "$logins" 10
fi
exit $failed
