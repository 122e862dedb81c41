// Another process playing the front end: it records log-ins in the user
// file, one record at a time under a non-blocking 208-byte write lock,
// retrying while the lock is refused, until it is told to stop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bk::test {

struct LoginFields {
  std::uint32_t login_time = 0;
  std::string login_file;
  bool operator==(const LoginFields&) const = default;
};

class FrontEnd {
 public:
  // Records log-ins in `slots` in turn, each with a new time and file name.
  FrontEnd(const std::string& user_file, std::vector<std::uint32_t> slots);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Stops it; what it wrote last into each slot, and how many log-ins it
  // recorded in all.
  std::map<std::uint32_t, LoginFields> stop(long* writes = nullptr);

 private:
  int pid_ = -1;
  int stop_ = -1;     // closed to stop it
  int results_ = -1;  // what it wrote, as text
};

}  // namespace bk::test
