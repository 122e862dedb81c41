// A directory held open by its descriptor, which closes itself: names are
// then found and removed through it, so that a name swapped for a link
// meanwhile leads nowhere else.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "runtime/drive/platform.h"

namespace bk {

class OpenDirectory {
 public:
  OpenDirectory(Platform& platform, int fd) : platform_(&platform), fd_(fd) {}
  // The directory `path`.
  OpenDirectory(Platform& platform, const std::string& path) : OpenDirectory(platform, platform.open_directory(path)) {}
  ~OpenDirectory() {
    if (fd_ >= 0) (void)platform_->close(fd_);
  }
  OpenDirectory(OpenDirectory&& other) noexcept : platform_(other.platform_), fd_(std::exchange(other.fd_, -1)) {}
  OpenDirectory& operator=(OpenDirectory&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) (void)platform_->close(fd_);
      platform_ = other.platform_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::optional<FileInfo> info() const { return platform_->info(fd_); }
  // Steps into `name`, never through a link; false (errno set) when it cannot.
  bool enter(const std::string& name) { return step(platform_->open_directory_at(fd_, name)); }
  // Steps into `name` through a link there too.
  bool enter_through_link(const std::string& name) {
    return step(platform_->open_directory_through_link_at(fd_, name));
  }

 private:
  bool step(int next) {
    if (next < 0) return false;
    (void)platform_->close(fd_);
    fd_ = next;
    return true;
  }

  Platform* platform_;
  int fd_;
};

}  // namespace bk
