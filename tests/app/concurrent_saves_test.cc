// Two administrators saving the same styles file, or the same library, at
// the same moment: each in a process of its own, as on two workstations.
// Once with one save held inside its save lock, so that the interleaving is
// certain, and in a loop without any hold, where the race is free.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/installation_check.h"
#include "styles/style_listing.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/saving_process.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

// Runs each test once for every table kind. SetUp records in saved_ the bytes that edit 1 and edit
// 2 each produce alone, and the tests compare the file with these to tell whose save it holds.
class ConcurrentSavesTest : public ::testing::TestWithParam<TableKind> {
 protected:
  void SetUp() override {
    write_bytes(user_file(), user_file_bytes(dir_.path(), 1, {{"super"}, {"guest"}}));
    ::chmod(user_file().c_str(), 0660);
    // What each administrator's save makes, when it is the only one.
    for (const int edit : {1, 2}) {
      // Each edit must start from the original, or saved_[2] would hold both edits and match no
      // single save.
      reset();
      std::vector<int> errors;
      FaultyPlatform platform;
      // edit() opens the file and hands back the save as a function; the second pair of
      // parentheses runs it, and 0 means saved.
      ASSERT_EQ(kind().edit(platform, dir_.path(), target(), edit, errors)(), 0);
      saved_[edit] = read_bytes(target());
    }
    reset();
  }
  const TableKind& kind() const { return GetParam(); }
  std::string target() const { return dir_.file(kind().file); }
  std::string user_file() const { return dir_.file("tarnwel3.ini"); }
  // The old backup goes too, so that one found later comes from the save under test. Removing a
  // file that is not there is no error, so the first call works as well.
  void reset() {
    std::filesystem::remove(target());
    if (kind().backup != nullptr) std::filesystem::remove(dir_.file(kind().backup));
    write_bytes(target(), kind().original());
  }
  static ino_t inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // The faults that -verify finds in the installation.
  std::string verify() {
    std::string out;
    (void)check_installation(system_platform(), user_file(), [&](std::string_view text) { out += text; });
    return out;
  }
  // The file is one whole saved copy or the old file; the backup, where
  // kept, a file of its own.
  void expect_whole(const std::string& when) {
    const auto now = read_bytes(target());
    EXPECT_TRUE(now == saved_[1] || now == saved_[2] || now == kind().original()) << when << ": a torn file";
    if (kind().backup != nullptr && exists(dir_.file(kind().backup))) {
      // Two names with one inode are one file, and a later change in place would then alter the
      // backup along with it.
      EXPECT_NE(inode(dir_.file(kind().backup)), inode(target())) << when << ": the backup is the live file";
    }
    EXPECT_EQ(verify(), "") << when;
  }

  TempDir dir_;
  std::map<int, std::vector<std::uint8_t>> saved_;
};

TEST_P(ConcurrentSavesTest, ASaveInsideAnotherIsRefusedAndSoIsOneAfterIt) {
  SavingProcess first(kind(), dir_.path(), 1, true);
  SavingProcess second(kind(), dir_.path(), 2, false);
  // Both processes must have opened the file before either saves, so that both edits start from
  // the same original.
  ASSERT_EQ(first.hear(), 'o');
  ASSERT_EQ(second.hear(), 'o');
  first.go();
  ASSERT_EQ(first.hear(), 'r') << "the first save stops at its rename";
  const std::vector<std::string> scratch = dir_.temporary_files();
  ASSERT_FALSE(scratch.empty()) << "the first save's new copy";

  // The listing and the check, run now, remove nothing of the save.
  std::string listing;
  (void)list_styles_file(
      system_platform(), dir_.path(), [](int) {}, [&](std::string_view text) { listing += text; });
  std::string checked;
  (void)check_installation(system_platform(), user_file(), [&](std::string_view text) { checked += text; });
  // A clean-up that took the new copy for a leftover would make the waiting rename fail.
  EXPECT_EQ(dir_.temporary_files(), scratch);

  // The first process still stands at its rename, so this save meets one that is under way, and
  // the file must keep its old bytes.
  second.go();
  EXPECT_EQ(second.result(), kErrorChangedFile) << "another save is running";
  EXPECT_EQ(read_bytes(target()), kind().original());
  // The second go() releases the held rename; the first one only started the save.
  first.go();
  EXPECT_EQ(first.result(), 0);
  EXPECT_EQ(read_bytes(target()), saved_[1]);
  if (kind().backup != nullptr) EXPECT_EQ(read_bytes(dir_.file(kind().backup)), kind().original());
  expect_whole("after the first save");
}

TEST_P(ConcurrentSavesTest, ASaveAfterAnotherWorkstationSavedIsRefusedAndTheEditsStay) {
  std::vector<int> errors;
  FaultyPlatform platform;
  // Opened before the other process saves, so this edit rests on bytes that are out of date by the
  // time late() runs.
  const std::function<int()> late = kind().edit(platform, dir_.path(), target(), 2, errors);
  {
    SavingProcess other(kind(), dir_.path(), 1, false);
    ASSERT_EQ(other.hear(), 'o');
    other.go();
    ASSERT_EQ(other.result(), 0);
  }
  const auto theirs = read_bytes(target());
  ASSERT_EQ(theirs, saved_[1]);
  EXPECT_EQ(late(), kErrorChangedFile);
  EXPECT_EQ(read_bytes(target()), theirs) << "the other workstation's save stands";
  // A refusal must not take the other save's bytes as the new starting point, or this second try
  // would overwrite them.
  EXPECT_EQ(late(), kErrorChangedFile) << "the working copy is kept, and saving again is refused again";
  expect_whole("after the refused save");
}

TEST_P(ConcurrentSavesTest, TwoSavesAtOnceNeverTearTheFileNorBothSucceed) {
  constexpr int kRuns = 24;
  int saved = 0, refused = 0, failed = 0, torn = 0;
  for (int run = 0; run < kRuns; ++run) {
    reset();
    SavingProcess one(kind(), dir_.path(), 1, false);
    SavingProcess two(kind(), dir_.path(), 2, false);
    ASSERT_EQ(one.hear(), 'o');
    ASSERT_EQ(two.hear(), 'o');
    one.go();
    two.go();
    // Waits for both processes to finish, so that the file is read only when nobody is writing it.
    const int results[] = {one.result(), two.result()};
    int saved_now = 0;
    for (const int r : results) {
      if (r == 0) {
        ++saved_now;
      } else if (r == kErrorChangedFile) {
        ++refused;
      } else {
        ++failed;
      }
    }
    saved += saved_now;
    // Either process may win, but not both or neither. With results of 0 and kErrorChangedFile,
    // saved_now is 1, refused grows by one, and the file must equal saved_[1].
    EXPECT_EQ(saved_now, 1) << "run " << run << ": exactly one of two sound saves takes the file";
    const auto now = read_bytes(target());
    if (results[0] == 0) EXPECT_EQ(now, saved_[1]) << "run " << run;
    if (results[1] == 0) EXPECT_EQ(now, saved_[2]) << "run " << run;
    if (now != saved_[1] && now != saved_[2] && now != kind().original()) ++torn;
    expect_whole("run " + std::to_string(run));
    // Neither the winner nor the refused save may leave its scratch copy behind.
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{}) << "run " << run;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0);
  // Each run adds two results, so 24 runs must give 48, normally 24 saved and 24 refused.
  EXPECT_EQ(saved + refused, 2 * kRuns);
  RecordProperty("saved", saved);
  RecordProperty("refused", refused);
  std::printf("%s: %d runs, %d saved, %d refused, %d failed, %d torn\n", kind().name, kRuns, saved, refused, failed,
              torn);
}

// The kind's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(TableFiles, ConcurrentSavesTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TableKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace bk::test
