#!/usr/bin/env bash
# Makes the Debian package of a build, unpacks it into a temporary root and
# runs what it installed: the program's version, a new installation on the
# shipped sample, its check and its user list; the installed manual page
# must format without a warning.
#   package_test.sh BUILD_DIR static|dynamic
set -euo pipefail
build=$1
linking=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/bkadmin-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/bkadmin_*.deb)
[ -f "${debs[0]}" ] || fail "no package made"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = bkadmin ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = admin ] || fail "section"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "description"
if [ "$linking" = static ]; then
  [ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "a static program depends on nothing"
else
  dpkg-deb -f "$deb" Depends | grep -q libncurses || dpkg-deb -f "$deb" Depends | grep -q libtinfo ||
    fail "a dynamic program depends on its curses library"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
bkadmin="$root/usr/bin/bkadmin"
share="$root/usr/share/bkadmin"
man_page="$root/usr/share/man/man1/bkadmin.1.gz"
for f in "$bkadmin" "$man_page" "$share/tarnweln.hlp" \
         "$share/sample/styles.twx" "$share/sample/sample.lib"; do
  [ -f "$f" ] || fail "not installed: ${f#"$root"}"
done

[ "$("$bkadmin" -V)" = "bkadmin $(dpkg-deb -f "$deb" Version)" ] || fail "-V"

site="$work/site"
mkdir -p "$site"
cp -r "$share/sample" "$site/specs"
cp "$share/tarnweln.hlp" "$site/specs/"
"$bkadmin" -creat SN-0001 "Trial Site" 4 "$site/specs" "$site" </dev/null || fail "-creat"
[ "$(stat -c %s "$site/tarnwel3.ini")" = 592 ] || fail "the new user file's size"
cd "$site"
out=$("$bkadmin" -verify) || fail "-verify of the new installation: $out"
[ "$("$bkadmin" -ulist </dev/null | cut -f1,2)" = "$(printf 'super\tsuper\nguest\tguest')" ] || fail "-ulist"
[ "$("$bkadmin" -stlist </dev/null | wc -l)" = 5 ] || fail "-stlist of the sample"

warnings=$(gzip -dc "$man_page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page: $warnings"
echo "package ok: $(basename "$deb")"
