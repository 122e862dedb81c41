// A workstation's lock on one user record, taken through its own mount as
// the front end takes it to record a log-in, and held while it lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/user_file_bytes.h"

namespace bk::test {

class RecordLock {
 public:
  static constexpr std::size_t kSize = 208;

  RecordLock(const std::string& path, std::uint32_t slot)
      : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)), offset_(static_cast<off_t>(record_at(slot))) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset_;
    lock.l_len = kSize;
    held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~RecordLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

  bool held() const { return held_; }
  std::vector<std::uint8_t> read() const {
    std::vector<std::uint8_t> record(kSize);
    return ::pread(fd_, record.data(), record.size(), offset_) == static_cast<ssize_t>(kSize)
               ? record
               : std::vector<std::uint8_t>{};
  }
  bool write(const std::vector<std::uint8_t>& record) const {
    return ::pwrite(fd_, record.data(), record.size(), offset_) == static_cast<ssize_t>(record.size());
  }

 private:
  int fd_;
  off_t offset_;
  bool held_ = false;
};

}  // namespace bk::test
