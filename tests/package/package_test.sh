#!/usr/bin/env bash
# Builds the Debian package (the package preset: the dynamic program with
# Debian's hardening flags), checks it with lintian (no error, no warning)
# and the manual page with mandoc, unpacks it into a temporary root and runs
# what it installed: the program's version, a new installation on the
# shipped sample, its check and its user list.
#   package_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/bkadmin-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package's time stamps are the changelog's: the build sets them
# itself, so nothing here may.
unset SOURCE_DATE_EPOCH
# Builds the package from the source tree at $1 into $2 under umask $3, as
# the README says; prints the .deb.
make_package() {
  (umask "$3" && cd "$1" && cmake --preset package && cmake --build --preset package --target deb) \
    >"$2.build.log" 2>&1 || { cat "$2.build.log" >&2; fail "the package build in $1 under umask $3"; }
  mkdir -p "$2" && mv "$1"/build/package/bkadmin_*.deb "$2/"
  local made=("$2"/bkadmin_*.deb)
  [ -f "${made[0]}" ] || fail "no package made in $1"
  echo "${made[0]}"
}
deb=$(make_package "$source" "$work/out" 022)

# Reproducible: the same sources in another folder, under the umasks that
# the manual page tells administrators to use, give the same bytes.
copy="$work/elsewhere/a/longer/path/bkadmin"
mkdir -p "$copy"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
for mask in 007 077; do
  rm -rf "$copy/build"
  again=$(make_package "$copy" "$work/again-$mask" "$mask")
  cmp -s "$deb" "$again" || fail "two builds of the same sources differ (umask $mask): $(cmp "$deb" "$again")"
done
# Every directory 0755, every file 0644 but the program, whatever the umask;
# every time stamp the changelog's.
epoch=$(dpkg-parsechangelog -l "$source/packaging/changelog" -STimestamp)
while read -r mode _ _ _ _ path; do
  case $mode in
    d*) [ "$mode" = drwxr-xr-x ] || fail "directory $path is $mode" ;;
    *) [ "$mode" = -rw-r--r-- ] || [ "$path" = ./usr/bin/bkadmin ] || fail "file $path is $mode" ;;
  esac
done < <(dpkg-deb -c "$deb")
stamps=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time -f - | awk '{ print $4 " " $5 }' | sort -u)
[ "$stamps" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] || fail "time stamps: $stamps"

# A plain install leaves Debian's own files to the package.
cmake --install "$source/build/package" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
[ ! -e "$work/prefix/share/doc/bkadmin/changelog.Debian.gz" ] || fail "cmake --install put Debian's changelog"
[ -f "$work/prefix/share/doc/bkadmin/copyright" ] || fail "cmake --install left out the licence"
dpkg-deb -f "$deb" Description | grep -q -- -resetsuper || fail "the Description names every job"

[ "$(dpkg-deb -f "$deb" Package)" = bkadmin ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = admin ] || fail "section"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "description"
dpkg-deb -f "$deb" Depends | grep -q libtinfo || fail "the program depends on its curses library"

# The package carries no overrides.
# Clean: not even an informational or pedantic tag.
lintian --fail-on error,warning,info,pedantic --display-info --pedantic "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian"; }
! grep -q '^[EWIP]: ' "$work/lintian.txt" || { cat "$work/lintian.txt" >&2; fail "lintian tags"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
bkadmin="$root/usr/bin/bkadmin"
share="$root/usr/share/bkadmin"
man_page="$root/usr/share/man/man1/bkadmin.1.gz"
doc="$root/usr/share/doc/bkadmin"
for f in "$bkadmin" "$man_page" "$share/tarnweln.hlp" \
         "$share/sample/styles.twx" "$share/sample/sample.lib" "$doc/copyright" "$doc/changelog.Debian.gz" \
         "$root/usr/share/bash-completion/completions/bkadmin"; do
  [ -f "$f" ] || fail "not installed: ${f#"$root"}"
done

version=$(dpkg-deb -f "$deb" Version)
[ "$("$bkadmin" -V)" = "bkadmin ${version%-*}" ] || fail "-V"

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
gzip -dc "$man_page" >"$work/bkadmin.1"
lint=$(mandoc -Tlint "$work/bkadmin.1" 2>&1) || true
[ -z "$lint" ] || fail "mandoc -Tlint: $lint"
# The completion file offers every job that the program's -help names
# (the job table; tests/app/job_list_test.cc checks the rest of it).
completion="$root/usr/share/bash-completion/completions/bkadmin"
jobs=$("$bkadmin" -help | sed -n '/^Jobs/,/^$/s/^  \(-[a-z]*\) .*/\1/p')
[ -n "$jobs" ] || fail "-help names no job"
for word in $jobs -tooltech -frombk -help; do
  grep -q -- " $word " "$completion" || fail "completion lacks $word"
done
echo "package ok: $(basename "$deb")"
