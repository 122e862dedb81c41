#!/usr/bin/env bash
# The bash completion as an administrator meets it: an interactive bash in
# tmux with bash-completion loaded, Tab pressed after each case's words,
# and the command line read back off the screen.
#   completion_test.sh SOURCE_DIR BKADMIN
set -euo pipefail
source=$1
bkadmin=$2
helpers=/usr/share/bash-completion/bash_completion
[ -f "$helpers" ] || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bkadmin-completion-XXXXXX")
socket="bkadmin-completion-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  tmux -L "$socket" capture-pane -p -J -t main >&2 || true
  exit 1
}

mkdir -p "$work/bin" "$work/site" "$work/specs/sub"
ln -s "$bkadmin" "$work/bin/bkadmin"
"$bkadmin" -creat SN "Site" 4 "$work/specs" "$work/site" >/dev/null 2>&1 </dev/null || fail "-creat"
touch "$work/specs/my lib.lib" "$work/specs/other.LIB" "$work/specs/notes.txt" "$work/specs/sub/deep.lib" \
  "$work/site/cwd.lib" "$work/site/input.txt"

cat >"$work/rc" <<EOF
source $helpers
source '$source/data/completion/bkadmin'
PATH='$work/bin':\$PATH
PS1='\$ '
cd '$work/site'
EOF
tmux -L "$socket" -f /dev/null new-session -d -x 250 -y 20 -s main "bash --noprofile --rcfile '$work/rc' -i"

screen() { tmux -L "$socket" capture-pane -p -J -t main; }
# wait_for TEXT: true once the screen shows TEXT (20 s at the most).
wait_for() {
  local i
  for ((i = 0; i < 400; i++)); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}
wait_for '$ ' || fail "no prompt"
# completes WORDS SHOWN: types WORDS, presses Tab, then a Z as a mark, and
# waits for the line to read SHOWN followed by that Z.
completes() {
  tmux -L "$socket" send-keys -t main -l "$1"
  tmux -L "$socket" send-keys -t main Tab
  tmux -L "$socket" send-keys -t main -l Z
  wait_for "\$ $2Z" || fail "after '$1' and Tab: expected '$2'"
  tmux -L "$socket" send-keys -t main C-u
  tmux -L "$socket" send-keys -t main -l clear
  tmux -L "$socket" send-keys -t main Enter
  wait_for '$ ' || fail "no prompt after clear"
}

# A library of the spec directory, its blank quoted; none of the current
# directory's, which -liblist would not find.
completes "bkadmin -liblist my" "bkadmin -liblist my\\ lib.lib "
completes "bkadmin -liblist oth" "bkadmin -liblist other.LIB "
completes "bkadmin -liblist cw" "bkadmin -liblist cw"
# A path from the root steps into a directory.
completes "bkadmin -liblist $work/specs/su" "bkadmin -liblist $work/specs/sub/"
# File names after a redirection; no option after --.
completes "bkadmin -stlist < inp" "bkadmin -stlist < input.txt "
completes "bkadmin -- -use" "bkadmin -- -use"
completes "bkadmin -usera" "bkadmin -useradd "
completes "bkadmin -useradd " "bkadmin -useradd - "
completes "bkadmin -chpwd " "bkadmin -chpwd "
echo "completion ok"
