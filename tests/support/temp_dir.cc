/*
 * Creates a uniquely named directory under the system's temporary path, holds its path for as long
 * as the TempDir lives and then deletes the tree, with helpers beside it that read and write whole
 * files as bytes.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bk::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bkadmin-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// mkdtemp creates the directory with mode 0700, which would shut out a child that runs as another
// user.
void TempDir::open_to_everybody() const { ::chmod(path_.c_str(), 0777); }

std::vector<std::string> TempDir::temporary_files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp")) names.push_back(std::move(name));
  }
  // directory_iterator gives its entries in no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  // A file that cannot be opened yields an empty vector, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace bk::test
