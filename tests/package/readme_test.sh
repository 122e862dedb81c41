#!/usr/bin/env bash
# The README's first installation, step by step, and its cron job, run as
# written on a fresh directory: only where the files come from and where
# the site goes are this test's (and the menus, which need a terminal, are
# left out).
#   readme_test.sh SOURCE_DIR BKADMIN
set -euo pipefail
source=$1
bkadmin=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/bkadmin-readme-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/bin" "$work/home"
ln -s "$bkadmin" "$work/bin/bkadmin"

# The shell block that follows the line starting with $1.
block() {
  awk -v start="$1" 'index($0, start) == 1 { found = 1; next }
    found && /^```sh/ { inside = 1; next }
    inside && /^```/ { exit }
    inside { print }' "$source/README.md"
}

steps=$(block "A new installation, step by step")
[ -n "$steps" ] || fail "no step-by-step block in the README"
steps=$(sed -e "s|^share=/usr/share/bkadmin |share='$source/data' |" -e "s|^site=/srv/tarnwell |site='$work/site' |" \
  -e 's|^bkadmin -tooltech |: bkadmin -tooltech |' <<<"$steps")
out=$(cd "$work" && PATH="$work/bin:/usr/bin:/bin" bash -euo pipefail -c "$steps" 2>&1) || fail "the steps: $out"
grep -q "a sound installation" <<<"$out" || fail "-verify of the new site: $out"
[ "$(PATH="$work/bin:/usr/bin:/bin" bash -c "cd '$work/site' && bkadmin -stlist 2>/dev/null" <<<$'S3cret!' | wc -l)" = 5 ] ||
  fail "the five styles of the sample"

# The cron job: the password file made as the README makes it, the line run
# as cron runs it (a bare environment, in the account's home).
setup=$(block "Under cron" | grep '^install ')
cron=$(block "Under cron" | grep '^0 2 ' | sed 's/^0 2 \* \* \* root //')
if [ -z "$setup" ] || [ -z "$cron" ]; then fail "no cron example in the README"; fi
secret="$work/home/.bkadmin-super"
setup=${setup//\/root\/.bkadmin-super/$secret}
cron=${cron//\/root\/.bkadmin-super/$secret}
cron=${cron//\/srv\/tarnwell/$work/site}
(cd "$work/home" && bash -c "${setup//rootpw/S3cret!}") || fail "the password file"
[ "$(stat -c %a "$secret")" = 600 ] || fail "the password file is $(stat -c %a "$secret")"
env -i HOME="$work/home" PATH="$work/bin:/usr/bin:/bin" bash -c "cd && $cron" >"$work/cron.out" 2>&1 ||
  fail "the cron job: $(cat "$work/cron.out")"
# Without the cd, the job says where it looked.
env -i HOME="$work/home" PATH="$work/bin:/usr/bin:/bin" bash -c "cd && bkadmin -repair <'$secret'" \
  >"$work/lost.out" 2>&1 && fail "found a user file in the home directory"
grep -q "in the current directory ($work/home)" "$work/lost.out" || fail "where it looked: $(cat "$work/lost.out")"
echo "README steps ok"
