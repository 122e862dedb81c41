// A private directory for one test, removed with everything in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bk::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Lets an unprivileged user in, for tests that drop root.
  void open_to_everybody() const;
  // The names in the directory that end in ".tmp": the scratch files of
  // saves, sorted.
  std::vector<std::string> temporary_files() const;

 private:
  std::string path_;
};

std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool exists(const std::string& path);

}  // namespace bk::test
