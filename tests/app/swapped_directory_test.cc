// Saves while another account swaps a part of the spec directory's path for
// a link to its own directory and back, over and over: a save works in the
// directory its visit opened, or its visit does not open; nothing is ever
// made, written or removed in the other account's directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "runtime/drive/platform.h"
#include "support/saving_process.h"
#include "support/temp_dir.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

// Every file under `root` with its bytes.
std::map<std::string, std::vector<std::uint8_t>> tree(const std::string& root) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = read_bytes(entry.path().string());
  }
  return files;
}

struct Swap {
  const char* part;     // which part of share/specs is swapped
  const char* swapped;  // its path under the installation's root
  const char* theirs;   // what the link points to, under the other root
};

class SwappedDirectoryTest : public ::testing::TestWithParam<std::tuple<TableKind, Swap>> {};

TEST_P(SwappedDirectoryTest, ASaveNeverTouchesAFileOutsideTheDirectoryItsVisitOpened) {
  const auto& [kind, swap] = GetParam();
  const TempDir ours, other;
  // The directories are the sharing accounts' to write: a link in them is
  // no root's.
  for (const std::string& root : {ours.path(), other.path()}) {
    fs::create_directories(root + "/share/specs");
    fs::create_directories(root + "/specs");
    for (const char* directory : {"", "/share", "/share/specs", "/specs"}) {
      ASSERT_EQ(::chmod((root + directory).c_str(), 0777), 0);
    }
  }
  write_bytes(ours.file("share/specs/") + kind.file, kind.original());
  for (const char* directory : {"share/specs/", "specs/"}) {
    write_bytes(other.file(directory) + kind.file, kind.original());
  }
  const auto theirs = tree(other.path());

  const std::string swapped = ours.file(swap.swapped);
  const std::string aside = swapped + ".real";
  const std::string target = other.file(swap.theirs);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) {
      if (::rename(swapped.c_str(), aside.c_str()) != 0) continue;
      (void)::symlink(target.c_str(), swapped.c_str());
      (void)::unlink(swapped.c_str());
      (void)::rename(aside.c_str(), swapped.c_str());
    }
  });
  const std::string directory = ours.file("share/specs");
  int saved = 0;
  for (int i = 0; i < 300; ++i) {
    std::vector<int> errors;  // edit 2 renames: every visit finds what it edits
    const std::function<int()> save = kind.edit(system_platform(), directory, directory + "/" + kind.file, 2, errors);
    if (save && save() == 0) ++saved;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(tree(other.path()), theirs) << "nothing made, written or removed there (" << saved << " saves)";
  EXPECT_GT(saved, 0) << "the saves between the swaps were made";
}

INSTANTIATE_TEST_SUITE_P(Parts, SwappedDirectoryTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::Values(Swap{"the spec directory", "share/specs", "specs"},
                                                              Swap{"its parent", "share", "share"})),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  (std::string(std::get<1>(test.param).part) == "its parent" ? "_Parent"
                                                                                             : "_SpecDirectory");
                         });

}  // namespace
}  // namespace bk::test
