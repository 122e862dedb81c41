#!/usr/bin/env bash
# -chpwd of the last of 32 767 users (its scan reads the whole file) against
# cat of the same file, as whole processes paired run by run; the passwords
# come from a file, so no shell is forked per run. Prints the medians and
# the median ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-40}
# shellcheck source=bench/lib/release.sh
source bench/lib/release.sh chpwd-vs-cat
"$build/bench/make_user_file" "$work/tarnwel3.ini" 32767
cd "$work"
printf '\n\n' >passwords.txt
# Not through a process substitution, whose failure would pass unseen.
measured=$("$build/bench/paired_runner" "$runs" passwords.txt \
  -- "$build/bkadmin" -chpwd user32766 -- cat tarnwel3.ini)
read -r chpwd cat ratio <<<"$measured"
echo "user file: $(stat -c %s tarnwel3.ini) bytes, $runs pairs"
echo "bkadmin -chpwd (last user): ${chpwd} us (median)"
echo "cat:                        ${cat} us (median)"
echo "median ratio: ${ratio} (goal: within 1.15)"
