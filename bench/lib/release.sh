# shellcheck shell=bash
# What every benchmark starts with, from the root of the source tree: the
# release build brought up to date, and a private directory (`work`) that
# goes when the script ends; `build` is the build's directory.
#   source bench/lib/release.sh NAME
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
# shellcheck disable=SC2034  # for the scripts that source this
build=$PWD/build/release
work=$(mktemp -d "${BENCH_DIR:-/tmp}/bkadmin-$1-XXXXXX")
trap 'rm -rf "$work"' EXIT
