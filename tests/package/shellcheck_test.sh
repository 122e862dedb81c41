#!/usr/bin/env bash
# Every shell script of the project, shellcheck clean (run from the root of
# the source tree, so that the scripts' own `source` lines are followed).
set -euo pipefail
if ! listed=$(git ls-files 'scripts/*' 'bench/*.sh' 'tests/*.sh' '.ci/run' 2>/dev/null) || [ -z "$listed" ]; then
  listed=$(find scripts bench tests .ci -type f \( -path 'scripts/*' -o -name '*.sh' -o -path '.ci/run' \))
fi
mapfile -t scripts <<<"$listed"
[ -n "${scripts[0]}" ] || { echo "FAIL: no scripts found" >&2; exit 1; }
shellcheck -x "${scripts[@]}"
echo "shellcheck clean: ${#scripts[@]} scripts"
