// Another process holding a record lock on a file, as a second workstation
// would: taken with plain fcntl, held until the holder is destroyed.
#pragma once

#include <cstdint>
#include <string>

namespace bk::test {

class LockHolder {
 public:
  // `write` selects a write lock, otherwise a read lock. Returns once the
  // lock is held.
  LockHolder(const std::string& path, bool write, std::int64_t offset, std::int64_t length);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }

 private:
  int pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace bk::test
