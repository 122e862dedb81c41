// What every fuzzer shares: a private directory for the process, and a
// reader that takes choices from the front of the input and leaves the rest
// as the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace bk::fuzz {

inline const test::TempDir& directory() {
  static const test::TempDir dir;
  return dir;
}

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const std::uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }
  bool flag() { return (byte() & 1) != 0; }
  std::uint32_t number(std::uint32_t below) { return below == 0 ? 0 : (byte() | (byte() << 8)) % below; }
  std::vector<std::uint8_t> rest() const { return {rest_.begin(), rest_.end()}; }
  std::string rest_text() const { return {rest_.begin(), rest_.end()}; }

 private:
  std::span<const std::uint8_t> rest_;
};

// A property that must hold; a violation is a finding.
inline void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace bk::fuzz
