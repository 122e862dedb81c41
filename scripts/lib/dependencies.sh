# shellcheck shell=bash
# Debian packages the build and the tests need; installed when missing.
install_missing_dependencies() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v ninja >/dev/null || need+=(ninja-build)
  command -v g++ >/dev/null || need+=(g++)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  [ -f /usr/include/ncurses.h ] || need+=(libncurses-dev)
  command -v tmux >/dev/null || need+=(tmux)
  # The dev build runs clang-tidy on the program's sources; scripts/test
  # checks that clang-format has nothing to change.
  command -v clang-tidy >/dev/null || need+=(clang-tidy)
  command -v clang-format >/dev/null || need+=(clang-format)
  # The package test: dpkg-shlibdeps for a dynamic build, groff for the manual page.
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  command -v groff >/dev/null || need+=(groff-base)
  # lintian for the package, mandoc for the manual page, shellcheck for the scripts.
  command -v lintian >/dev/null || need+=(lintian)
  command -v mandoc >/dev/null || need+=(mandoc)
  command -v shellcheck >/dev/null || need+=(shellcheck)
  # The completion's test runs it on bash-completion's helpers.
  [ -f /usr/share/bash-completion/bash_completion ] || need+=(bash-completion)
  # The shared-drive tests: a FUSE file system of their own, and an SMB
  # share (Samba in a network namespace, mounted with smbnetfs).
  command -v pkg-config >/dev/null || need+=(pkg-config)
  [ -f /usr/include/fuse3/fuse.h ] || need+=(libfuse3-dev)
  command -v fusermount3 >/dev/null || need+=(fuse3)
  [ -x /usr/sbin/smbd ] || need+=(samba)
  command -v smbnetfs >/dev/null || need+=(smbnetfs)
  [ -x /usr/sbin/ip ] || [ -x /sbin/ip ] || need+=(iproute2)
  apt_install "${need[@]}"
}

# Installs the Debian packages named, if any (as root, or through sudo).
apt_install() {
  if [ $# -eq 0 ]; then return 0; fi
  echo "Installing: $*"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$@"
}

# clang with libFuzzer, for scripts/fuzz.
install_fuzz_dependencies() {
  local need=()
  command -v clang++ >/dev/null || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || need+=(libclang-rt-dev)
  apt_install "${need[@]}"
}
