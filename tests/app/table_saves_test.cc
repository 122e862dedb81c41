// What every save of a table file promises, for the styles file and for a
// spec library alike: a failed save keeps the file, the working copy and
// the unsaved mark, and can be tried again; a save cut short by a full disk
// or a killed process leaves the old file or the new one, never a mix.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include "specs/spec_library_visit.h"
#include "styles/styles_visit.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

// Four styles laid out unlike the writer would, with a header that claims a
// larger block than any; the save deletes the second.
struct StylesKind {
  using Visit = StylesVisit;
  static constexpr int kWriteError = kErrorModifyStyles;
  static constexpr std::size_t kHeader = 8, kKeptBlocks = 5 + 300 + 2, kRecords = 3 * 56;
  static constexpr int kWrites = 7;  // the writes of the save, and the rename
  static std::string file(const TempDir& dir) { return dir.file("styles.twx"); }
  static std::vector<std::uint8_t> original() {
    return styles_file_bytes(four_styles(), kFourStylesMaxBlock, BlockLayout::kScattered);
  }
  static std::vector<std::uint8_t> saved() { return saved_styles(without(four_styles(), "Beta"), kFourStylesMaxBlock); }
  static std::optional<Visit> open(Platform& platform, const TempDir& dir, ErrorReporter report) {
    return StylesVisit::open(platform, dir.path(), std::move(report));
  }
  static void edit(Visit& visit) { visit.entries[1].deleted = true; }
};

// Three specifications, scattered; the save deletes the second.
struct LibraryKind {
  using Visit = SpecLibraryVisit;
  static constexpr int kWriteError = kErrorWriteSpecification;
  static constexpr std::size_t kHeader = 8, kKeptBlocks = 100 + 250, kRecords = 2 * 36;
  static constexpr int kWrites = 6;
  static std::string file(const TempDir& dir) { return dir.file("conv.lib"); }
  static std::vector<std::uint8_t> original() {
    return spec_library_bytes(three_specs(), kThreeSpecsLargest, BlockLayout::kScattered);
  }
  static std::vector<std::uint8_t> saved() { return saved_library(without(three_specs(), "BETA"), kThreeSpecsLargest); }
  static std::optional<Visit> open(Platform& platform, const TempDir& dir, ErrorReporter report) {
    return SpecLibraryVisit::open(platform, file(dir), std::move(report));
  }
  static void edit(Visit& visit) { visit.entries[1].flags |= kSpecDeleted; }
};

template <class Kind>
class TableSaveTest : public ::testing::Test {
 protected:
  void write_original() { write_bytes(Kind::file(dir_), Kind::original()); }
  std::vector<std::uint8_t> now() const { return read_bytes(Kind::file(dir_)); }
  ErrorReporter reporter() {
    return [this](int error) { errors_.push_back(error); };
  }
  // The original file, opened in a visit and edited: nothing, or the
  // visit with unsaved edits.
  std::optional<typename Kind::Visit> open_edited() {
    write_original();
    std::optional<typename Kind::Visit> visit = Kind::open(platform_, dir_, reporter());
    if (visit) {
      Kind::edit(*visit);
      visit->unsaved = true;
    }
    return visit;
  }

  TempDir dir_;
  FaultyPlatform platform_;
  std::vector<int> errors_;
};

using Kinds = ::testing::Types<StylesKind, LibraryKind>;
class KindNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, StylesKind> ? "Styles" : "Library";
  }
};
TYPED_TEST_SUITE(TableSaveTest, Kinds, KindNames);

TYPED_TEST(TableSaveTest, EveryFailedSaveKeepsTheFileAndCanBeRetried) {
  using K = TypeParam;
  // A disk that fills up inside each part of the new file: the placeholder
  // header, the kept blocks, the records, the real header.
  const Fault faults[] = {
      {"create", failing_create, 5},
      {"placeholder", disk_full_after(4), K::kWriteError},
      {"block", disk_full_after(K::kHeader + K::kKeptBlocks / 3), K::kWriteError},
      {"records", disk_full_after(K::kHeader + K::kKeptBlocks + K::kRecords / 2), K::kWriteError},
      {"header", disk_full_after(K::kHeader + K::kKeptBlocks + K::kRecords + 4), K::kWriteError},
      {"sync", failing_sync, K::kWriteError},
      {"rename", failing_rename, K::kWriteError},
      // The drive fails a read of the file's blocks: not a damaged file.
      {"read of a block",
       [](FaultyPlatform& p) {
         p.refuse_copy_range = true;
         p.fail_read_at = p.read_calls;
         p.reads_fail_from_then_on = true;
       },
       kErrorReadFile},
      // The file cannot be looked at: not a file changed by another.
      {"stat of the file",
       [](FaultyPlatform& p) {
         p.fail_info_of = [](const std::string& path) { return path.ends_with(".twx") || path.ends_with(".lib"); };
       },
       kErrorReadFile},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    this->write_original();
    this->errors_.clear();
    std::optional<typename K::Visit> visit = K::open(this->platform_, this->dir_, this->reporter());
    ASSERT_TRUE(visit);
    K::edit(*visit);
    visit->unsaved = true;
    fault.arm(this->platform_);
    EXPECT_FALSE(visit->save());
    EXPECT_TRUE(visit->unsaved);
    this->platform_ = FaultyPlatform();
    EXPECT_EQ(this->now(), K::original());
    EXPECT_EQ(this->dir_.temporary_files(), std::vector<std::string>{}) << "no scratch file is left";
    EXPECT_TRUE(visit->save()) << "tried again";
    EXPECT_EQ(this->errors_, std::vector<int>{fault.error});
    EXPECT_EQ(this->now(), K::saved());
  }
}

// Any account of the sharing group may put something else at a save
// lock's name: no save locks it or writes through it, each says what is
// there (error 15 and its words), and a save takes the lock once a file
// is back in its place.
TYPED_TEST(TableSaveTest, ASaveLockNameTakenByWhatIsNoFileRefusesTheSave) {
  using K = TypeParam;
  const std::string lock = K::file(this->dir_) + ".lck";
  const TempDir elsewhere;
  const std::string theirs = elsewhere.file("theirs");
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* said;
  } cases[] = {
      {"a link", [&] { ASSERT_EQ(::symlink(theirs.c_str(), lock.c_str()), 0); }, "a symbolic link, not a save lock"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, "not a regular file, not a save lock"},
      {"a directory", [&] { std::filesystem::create_directory(lock); }, "a directory, not a save lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(theirs, {7});
    this->errors_.clear();
    std::optional<typename K::Visit> visit = this->open_edited();
    ASSERT_TRUE(visit);
    std::filesystem::remove(lock);  // the one the last save left
    c.plant();
    EXPECT_FALSE(visit->save());
    EXPECT_EQ(this->errors_, std::vector<int>{kErrorLocksFailed});
    const std::string notice = visit->lock_refusal_notice().value_or("");
    EXPECT_TRUE(notice.starts_with(std::filesystem::path(lock).filename().string() + " is " + c.said)) << notice;
    EXPECT_EQ(this->now(), K::original());
    EXPECT_EQ(read_bytes(theirs), std::vector<std::uint8_t>{7}) << "nothing written through it";
    std::filesystem::remove(lock);
    EXPECT_TRUE(visit->save()) << "a save lock made anew";
    EXPECT_EQ(this->now(), K::saved());
  }
}

TYPED_TEST(TableSaveTest, ALoadThatFailsToReadIsAReadErrorNotADamagedFile) {
  using K = TypeParam;
  this->write_original();
  FaultyPlatform healthy;
  ASSERT_TRUE(K::open(healthy, this->dir_, this->reporter()));
  for (const bool short_answer : {false, true}) {
    for (int n = 0; n < healthy.read_calls; ++n) {
      SCOPED_TRACE((short_answer ? "short at read " : "EIO at read ") + std::to_string(n));
      this->errors_.clear();
      FaultyPlatform platform;
      (short_answer ? platform.short_read_at : platform.fail_read_at) = n;
      EXPECT_FALSE(K::open(platform, this->dir_, this->reporter()));
      EXPECT_EQ(this->errors_, std::vector<int>{kErrorReadFile});
      EXPECT_EQ(this->now(), K::original()) << "nothing replaced";
    }
  }
  // The open itself, or the walk to the directory, answered by a drive that
  // fails: a read error, not a file that is missing (error 1, which would
  // make an empty styles file) or a library that cannot be opened (2).
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "the directory" : "the file");
    for (const int error : {EIO, ESTALE, ETIMEDOUT}) {
      this->errors_.clear();
      FaultyPlatform platform;
      if (directory) {
        platform.fail_open_directory = [&](const std::string& path) { return path == this->dir_.path(); };
      } else {
        platform.open_error = error;
        platform.fail_open = [&](const std::string& path) { return path == K::file(this->dir_); };
      }
      EXPECT_FALSE(K::open(platform, this->dir_, this->reporter()));
      EXPECT_EQ(this->errors_, std::vector<int>{kErrorReadFile}) << std::strerror(error);
      EXPECT_EQ(this->now(), K::original());
    }
  }
}

TYPED_TEST(TableSaveTest, ARenameCarriedOutButAnsweredWithAnErrorIsASaveDone) {
  using K = TypeParam;
  std::optional<typename K::Visit> visit = this->open_edited();
  ASSERT_TRUE(visit);
  const std::string target = K::file(this->dir_);
  this->platform_.rename_done_but_fails = [&](const std::string&, const std::string& to) { return to == target; };
  EXPECT_TRUE(visit->save());
  EXPECT_FALSE(visit->unsaved);
  EXPECT_EQ(this->now(), K::saved());
  if constexpr (std::is_same_v<K, StylesKind>) {
    EXPECT_EQ(read_bytes(this->dir_.file("styles.bak")), K::original()) << "the previous file is the backup";
  }
  visit->unsaved = true;
  EXPECT_TRUE(visit->save()) << "the next save is not taken for another workstation's";
  EXPECT_EQ(this->errors_, std::vector<int>{});
  EXPECT_EQ(this->dir_.temporary_files(), std::vector<std::string>{});
}

TYPED_TEST(TableSaveTest, AFileOpenOnAnotherWorkstationIsError17AndSavedOnceClosed) {
  using K = TypeParam;
  std::optional<typename K::Visit> visit = this->open_edited();
  ASSERT_TRUE(visit);
  this->platform_.refuse_rename_over_open_file = true;
  File viewer = File::open(this->platform_, K::file(this->dir_), OpenMode::kRead);  // another editor
  ASSERT_TRUE(viewer.is_open());
  EXPECT_FALSE(visit->save());
  EXPECT_TRUE(visit->unsaved);
  EXPECT_EQ(this->errors_, std::vector<int>{kErrorFileOpenElsewhere});
  EXPECT_EQ(this->now(), K::original());
  EXPECT_EQ(this->dir_.temporary_files(), std::vector<std::string>{});
  (void)viewer.close();
  EXPECT_TRUE(visit->save()) << "once the other editor is left";
  EXPECT_EQ(this->now(), K::saved());
}

// The file held aside for a refused rename could not be opened again (the
// drive failed that once): the next save opens the file by its name, as a
// fresh visit would, and saves once it is still the file the visit opened.
TYPED_TEST(TableSaveTest, AVisitWhoseFileCouldNotBeOpenedAgainStillSaves) {
  using K = TypeParam;
  std::optional<typename K::Visit> visit = this->open_edited();
  ASSERT_TRUE(visit);
  this->platform_.refuse_rename_over_open_file = true;
  File viewer = File::open(this->platform_, K::file(this->dir_), OpenMode::kRead);
  ASSERT_TRUE(viewer.is_open());
  bool failed_once = false;
  this->platform_.open_error = EIO;
  this->platform_.fail_open = [&](const std::string& path) {
    return path.ends_with(".tmp") && !std::exchange(failed_once, true);
  };
  EXPECT_FALSE(visit->save());
  EXPECT_EQ(this->errors_, std::vector<int>{kErrorFileOpenElsewhere});
  ASSERT_TRUE(failed_once) << "the reopen of the held file failed";
  (void)viewer.close();
  EXPECT_TRUE(visit->save()) << "the file by its name";
  EXPECT_EQ(this->now(), K::saved());
  EXPECT_EQ(this->dir_.temporary_files(), std::vector<std::string>{});
}

TYPED_TEST(TableSaveTest, ACopyThatCannotGetTheGroupIsSavedAndTheTrailSaysSo) {
  using K = TypeParam;
  // Shared through its group: a copy made by this process needs its mode
  // and group given, and the group is refused.
  this->write_original();
  ASSERT_EQ(::chmod(K::file(this->dir_).c_str(), 0660), 0);
  std::optional<typename K::Visit> visit = this->open_edited();
  ASSERT_TRUE(visit);
  this->platform_.refuse_group = true;
  ASSERT_TRUE(visit->save());
  EXPECT_EQ(this->now(), K::saved());
  struct stat saved {};
  ASSERT_EQ(::stat(K::file(this->dir_).c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 07777, 0660u);
  ASSERT_EQ(this->platform_.trail_lines.size(), 1u);
  EXPECT_TRUE(this->platform_.trail_lines[0].second.ends_with(", its group could not be kept: check who may write it"))
      << this->platform_.trail_lines[0].second;
  this->platform_.refuse_group = false;
  K::edit(*visit);
  ASSERT_TRUE(visit->save());
  EXPECT_EQ(this->platform_.trail_lines.back().second.find("group"), std::string::npos);
  // Not even the permissions (a drive that keeps its own): saved, and told.
  this->platform_.refuse_mode = true;
  K::edit(*visit);
  ASSERT_TRUE(visit->save());
  EXPECT_TRUE(this->platform_.trail_lines.back().second.ends_with(
      ", its permissions could not be kept: check who may read and write it"))
      << this->platform_.trail_lines.back().second;
}

TYPED_TEST(TableSaveTest, TheCopyHasTheModeOfTheFileItReplacesWhateverTheUmask) {
  using K = TypeParam;
  // A copy made with the mode it needs is left alone, one made with less
  // (the umask took bits) is given the rest.
  for (const mode_t umask_bits : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}, mode_t{0660}, mode_t{0666}}) {
      this->write_original();
      ASSERT_EQ(::chmod(K::file(this->dir_).c_str(), mode), 0);
      std::optional<typename K::Visit> visit = this->open_edited();
      ASSERT_TRUE(visit);
      const mode_t before = ::umask(umask_bits);
      const bool saved = visit->save();
      ::umask(before);
      ASSERT_TRUE(saved);
      struct stat st {};
      ASSERT_EQ(::stat(K::file(this->dir_).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << "umask " << std::oct << umask_bits;
    }
  }
}

TEST(StylesBackup, ABackupThatCannotBeMadeAfterTheRenameIsKeptUnderANameOfItsOwn) {
  TempDir dir;
  write_bytes(dir.file("styles.twx"), StylesKind::original());
  write_bytes(dir.file("styles.bak"), {1, 2, 3});  // an older backup
  FaultyPlatform platform;
  std::vector<int> errors;
  std::optional<StylesVisit> visit = StylesVisit::open(platform, dir.path(), [&](int e) { errors.push_back(e); });
  ASSERT_TRUE(visit);
  StylesKind::edit(*visit);
  platform.fail_rename = [](const std::string&, const std::string& to) { return to.ends_with("/styles.bak"); };
  ASSERT_TRUE(visit->save()) << "the file was replaced: the save is done";
  EXPECT_EQ(errors, std::vector<int>{});
  EXPECT_EQ(read_bytes(dir.file("styles.twx")), StylesKind::saved());
  const std::optional<std::string> notice = visit->backup_notice();
  ASSERT_TRUE(notice);
  const std::string prefix = "Saved; styles.bak could not be made, the previous file is styles.bak.";
  ASSERT_TRUE(notice->starts_with(prefix)) << *notice;
  const std::string kept = notice->substr(prefix.size() - std::string("styles.bak.").size());
  EXPECT_EQ(kept.size(), std::string("styles.bak.XXXXXX").size());
  EXPECT_EQ(read_bytes(dir.file(kept)), StylesKind::original());
  EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  // The next save, with a backup that works, keeps what was kept.
  platform.fail_rename = [](const std::string&, const std::string&) { return false; };
  visit->entries[0].deleted = true;
  ASSERT_TRUE(visit->save());
  EXPECT_FALSE(visit->backup_notice());
  EXPECT_EQ(read_bytes(dir.file(kept)), StylesKind::original());
  EXPECT_EQ(read_bytes(dir.file("styles.bak")), StylesKind::saved());
}

// The server gone right after the rename: no name of its own can be
// given to the previous file, and the notice says that it was not kept,
// not that a backup holds it.
TEST(StylesBackup, APreviousFileThatNoNameCouldKeepIsSaidToBeLost) {
  TempDir dir;
  write_bytes(dir.file("styles.twx"), StylesKind::original());
  write_bytes(dir.file("styles.bak"), {1, 2, 3});
  FaultyPlatform platform;
  std::vector<int> errors;
  std::optional<StylesVisit> visit = StylesVisit::open(platform, dir.path(), [&](int e) { errors.push_back(e); });
  ASSERT_TRUE(visit);
  StylesKind::edit(*visit);
  platform.fail_rename = [&](const std::string&, const std::string& to) {
    if (to.ends_with("/styles.twx")) platform.fail_link = true;  // from the rename on, nothing more is made
    return to.ends_with("/styles.bak") || to.find("/styles.bak.") != std::string::npos;
  };
  ASSERT_TRUE(visit->save());
  EXPECT_EQ(read_bytes(dir.file("styles.twx")), StylesKind::saved());
  EXPECT_EQ(visit->backup_notice(), "Saved; styles.bak could not be made: the previous file was not kept");
  EXPECT_EQ(read_bytes(dir.file("styles.bak")), (std::vector<std::uint8_t>{1, 2, 3}));
}

TYPED_TEST(TableSaveTest, InterruptedSaveLeavesTheOldOrTheNewFile) {
  using K = TypeParam;
  const auto save = [](Platform& platform, const TempDir& dir) {
    if (std::optional<typename K::Visit> visit = K::open(platform, dir, [](int) {})) {
      K::edit(*visit);
      (void)visit->save();
    }
  };
  // A disk that fills up after every possible number of bytes.
  for (std::int64_t budget = 0; budget <= static_cast<std::int64_t>(K::saved().size()); ++budget) {
    this->write_original();
    FaultyPlatform platform;
    std::optional<typename K::Visit> visit = K::open(platform, this->dir_, [](int) {});
    ASSERT_TRUE(visit);
    K::edit(*visit);
    platform.write_budget = budget;
    (void)visit->save();
    const auto now = this->now();
    ASSERT_TRUE(now == K::original() || now == K::saved()) << "budget " << budget;
  }
  // A process killed after each of its writes, and (the last) just before
  // the rename.
  for (int writes = 1; writes <= K::kWrites; ++writes) {
    this->write_original();
    EXPECT_TRUE(killed_during(writes, [&](FaultyPlatform& platform) { save(platform, this->dir_); }))
        << "the save made fewer writes than " << writes;
    const auto now = this->now();
    ASSERT_TRUE(now == K::original() || now == K::saved()) << "killed after write " << writes;
  }
}

}  // namespace
}  // namespace bk::test
