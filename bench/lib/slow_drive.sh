# shellcheck shell=bash
# The benchmarks' slow drive: the tests' FUSE passthrough, which forwards
# locks, waits on every call and logs each one (bench/slow_drive; `bin` is
# the benchmarks' directory).

# True where this machine can mount it.
# shellcheck disable=SC2154  # bin: the sourcing script's
slow_drive_available() { [ -e /dev/fuse ] && command -v fusermount3 >/dev/null && [ -x "$bin/slow_drive" ]; }

# mount_slow_drive BACK MOUNT CONTROL DELAY_US: BACK served at MOUNT in
# the background, its pid in slow_drive_pid, once the mount answers.
mount_slow_drive() {
  "$bin/slow_drive" carry "$1" "$2" "$3" "$4" &
  # shellcheck disable=SC2034  # for the sourcing script
  slow_drive_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do mountpoint -q "$2" && break; sleep 0.05; done
}

# drive_operations CONTROL KIND DIRECTORY INPUT COMMAND...: how many
# operations (of KIND, or all for "all") one run of COMMAND in DIRECTORY,
# its standard input from INPUT, makes on the drive.
drive_operations() {
  local control=$1 kind=$2 directory=$3 input=$4
  shift 4
  # A new generation starts the log anew (kept in the file: this runs in
  # subshells).
  echo "$(($(cut -d' ' -f1 "$control") + 1)) none -1 0 0" >"$control"
  (cd "$directory" && "$@" <"$input" >/dev/null 2>&1) || true
  if [ "$kind" = all ]; then wc -l <"$control.log"; else grep -c " $kind " "$control.log" || true; fi
}
