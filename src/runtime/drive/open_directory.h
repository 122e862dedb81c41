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
  // `fd` just opened: where it failed, errno is the open's.
  OpenDirectory(Platform& platform, int fd) : platform_(&platform), fd_(fd), error_(fd < 0 ? errno : 0) {}
  // The directory `path`.
  OpenDirectory(Platform& platform, const std::string& path) : OpenDirectory(platform, platform.open_directory(path)) {}
  ~OpenDirectory() {
    if (fd_ >= 0) (void)platform_->close(fd_);
  }
  OpenDirectory(OpenDirectory&& other) noexcept
      : platform_(other.platform_), fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}
  OpenDirectory& operator=(OpenDirectory&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) (void)platform_->close(fd_);
      platform_ = other.platform_;
      fd_ = std::exchange(other.fd_, -1);
      error_ = other.error_;
    }
    return *this;
  }

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::optional<FileInfo> info() const { return platform_->info(fd_); }
  // Steps into `name`, never through a link; false (error() told) when it
  // cannot.
  bool enter(const std::string& name) { return step(platform_->open_directory_at(fd_, name)); }
  // Steps into `name` through a link there too.
  bool enter_through_link(const std::string& name) {
    return step(platform_->open_directory_through_link_at(fd_, name));
  }

  // Removes the name `name` (not a directory, a link itself): 0, or the
  // system's error.
  int remove(const std::string& name) { return platform_->remove_at(fd_, name) == 0 ? 0 : errno; }
  // The system's error of the last step that failed.
  int error() const { return error_; }

 private:
  bool step(int next) {
    if (next < 0) {
      error_ = errno;
      return false;
    }
    (void)platform_->close(fd_);
    fd_ = next;
    return true;
  }

  Platform* platform_;
  int fd_;
  int error_;
};

}  // namespace bk
