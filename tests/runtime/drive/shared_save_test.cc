// The replacement of a data file that several administrators may save:
// the save lock, the check that the file is still the one opened, scratch
// files and their leftovers, permissions, and drives that refuse to rename
// over an open file. The table formats' own saves are tested with their
// editors; here the new copy is whatever the writer puts in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "runtime/drive/shared_save.h"
#include "runtime/drive/table_file.h"
#include "runtime/text/paths.h"
#include "support/faulty_platform.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd', 1, 2, 3};

class SharedSaveTest : public ::testing::Test {
 protected:
  SharedSaveTest() { write_bytes(target_, kOld); }

  // Opens the target as an editor's visit does.
  SaveSource open_source() {
    SaveSource source;
    source.file = File::open(platform_, target_, OpenMode::kRead);
    source.expected = source.file.info();
    return source;
  }
  // A save whose new copy is `prefix` followed by the whole source.
  TableResult save(SaveSource& source, std::string_view prefix, const std::string& backup = {}) {
    const std::string backup_name = backup.empty() ? std::string() : std::string(base_name(backup));
    return replace_table_file(directory_, "x.lib", backup_name, source, [&](File& from, File& out) {
      std::vector<std::uint8_t> bytes(prefix.begin(), prefix.end());
      std::vector<std::uint8_t> rest(from.is_open() ? 4096 : 0);
      if (from.is_open() && !from.seek_to(0)) return TableResult::kShortRead;
      if (from.is_open()) rest.resize(from.read_fully(rest).count);
      bytes.insert(bytes.end(), rest.begin(), rest.end());
      return out.write_fully(bytes) == bytes.size() && out.sync() ? TableResult::kDone : TableResult::kShortWrite;
    });
  }
  static std::vector<std::uint8_t> with(std::string_view prefix, const std::vector<std::uint8_t>& rest) {
    // Sized once and filled: GCC 12 warns of copies it cannot see the size of.
    std::vector<std::uint8_t> bytes(prefix.size() + rest.size());
    std::transform(prefix.begin(), prefix.end(), bytes.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
    std::copy(rest.begin(), rest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
    return bytes;
  }
  static struct stat stat_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
  }

  TempDir dir_;
  std::string target_ = dir_.file("x.lib");
  FaultyPlatform platform_;
  // Held as a visit holds it, for all the saves of a test.
  HeldDirectory directory_ = HeldDirectory::open(platform_, dir_.path());
};

TEST_F(SharedSaveTest, TheSaveLockGetsTheFilesReadAndWriteBitsOnly) {
  ASSERT_EQ(::chmod(target_.c_str(), 06775), 0);  // set-id and execute bits: none of them goes to the lock
  SaveSource source = open_source();
  ASSERT_EQ(save(source, "N"), TableResult::kDone);
  struct stat lock {};
  ASSERT_EQ(::stat(save_lock_name(target_).c_str(), &lock), 0);
  EXPECT_EQ(lock.st_mode & 07777, 0664u) << std::oct << (lock.st_mode & 07777);
}

TEST(ScratchNames, BelongToOneTargetOnly) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {"x.lib.a1b2c3.tmp", true},     {"x.lib.zzzzzz.tmp", true},  {"x.lib.a1b2c.tmp", false},
      {"x.lib.a1b2c3d.tmp", false},   {"x.lib.A1B2C3.tmp", true},  // as other writers make them
      {"x.lib.a1b2c\xC3.tmp", false}, {"x.lib.a1-2c3.tmp", false}, {"x.tmp", false},
      {"x.lib.a1b2c3.tmq", false},    {"y.lib.a1b2c3.tmp", false}, {"x.lib.a1b2c3.a1b2c3.tmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_scratch_name_of("x.lib", c.name), c.ours) << c.name;
  EXPECT_EQ(save_lock_name("specs/x.lib"), "specs/x.lib.lck");
}

TEST_F(SharedSaveTest, LeftoversAreRemovedOnlyBySaveOfTheirFileUnderItsLock) {
  const std::vector<std::string> others = {"x.tmp", "y.lib.a1b2c3.tmp", "x.lib.a1b2c3.a1b2c3.tmp"};
  for (const auto& name : others) write_bytes(dir_.file(name), {9});
  write_bytes(dir_.file("x.lib.dead01.tmp"), {9});
  SaveSource source = open_source();
  EXPECT_TRUE(exists(dir_.file("x.lib.dead01.tmp"))) << "opening removes nothing";
  ASSERT_EQ(save(source, "N"), TableResult::kDone);
  EXPECT_FALSE(exists(dir_.file("x.lib.dead01.tmp")));
  for (const auto& name : others) EXPECT_TRUE(exists(dir_.file(name))) << name << " is not this file's";
}

TEST_F(SharedSaveTest, ASaveThatFindsItsLockHeldOrItsFileChangedWritesNothing) {
  const struct {
    const char* what;
    std::function<void()> meanwhile;
  } cases[] = {
      {"another save holds the lock", {}},
      {"replaced by another save",
       [&] {
         write_bytes(dir_.file("other"), {'n', 'e', 'w'});
         fs::rename(dir_.file("other"), target_);
       }},
      {"written in place",
       [&] {
         write_bytes(target_, {'o', 'l', 'd', 1, 2, 3, 4});
       }},
      {"removed", [&] { fs::remove(target_); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(target_, kOld);
    SaveSource source = open_source();
    std::optional<LockHolder> other_save;
    if (c.meanwhile) {
      c.meanwhile();
    } else {
      write_bytes(save_lock_name(target_), {});
      other_save.emplace(save_lock_name(target_), true, 0, 1);
      ASSERT_TRUE(other_save->held());
    }
    const auto before = exists(target_) ? read_bytes(target_) : std::vector<std::uint8_t>{};
    EXPECT_EQ(save(source, "N"), TableResult::kChanged);
    EXPECT_EQ(exists(target_) ? read_bytes(target_) : std::vector<std::uint8_t>{}, before);
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
  }
}

// A lock service that fails is no save of another workstation: the save
// says so (error 15 in the editors) and writes nothing.
TEST_F(SharedSaveTest, ALockServiceThatFailsRefusesTheSave) {
  SaveSource source = open_source();
  platform_.lock_service_fails = true;
  EXPECT_EQ(save(source, "N"), TableResult::kLockFailed);
  EXPECT_EQ(read_bytes(target_), kOld);
  EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
  platform_.lock_service_fails = false;
  EXPECT_EQ(save(source, "N"), TableResult::kDone) << "the visit can save once the locks work";
}

TEST_F(SharedSaveTest, ANewFileIsMadeOnlyWhereThereIsStillNone) {
  fs::remove(target_);
  SaveSource none;
  EXPECT_EQ(save(none, "N"), TableResult::kDone);
  EXPECT_EQ(read_bytes(target_), with("N", {}));
  SaveSource again;  // another workstation's visit that found no file either
  EXPECT_EQ(save(again, "M"), TableResult::kChanged);
  EXPECT_EQ(read_bytes(target_), with("N", {}));
}

TEST_F(SharedSaveTest, SavesKeepThePermissionsOwnerAndGroupOfTheFileTheyReplace) {
  ::chmod(target_.c_str(), 0640);
  // Another group, where this process may give one (root may).
  const bool can_chown = ::chown(target_.c_str(), static_cast<uid_t>(-1), 1) == 0;
  const struct stat old = stat_of(target_);
  SaveSource source = open_source();
  ASSERT_EQ(save(source, "N", dir_.file("x.bak")), TableResult::kDone);
  const struct stat now = stat_of(target_);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_uid, old.st_uid);
  if (can_chown) EXPECT_EQ(now.st_gid, 1u);
  // The lock file follows the file's rights, so whoever may save may lock.
  EXPECT_EQ(stat_of(save_lock_name(target_)).st_mode & 07777, 0640u);

  ::chmod(target_.c_str(), 0600);
  platform_.fail_link = true;  // the backup and the hold are copies
  SaveSource second = open_source();
  ASSERT_EQ(save(second, "M", dir_.file("x.bak")), TableResult::kDone);
  EXPECT_EQ(stat_of(target_).st_mode & 07777, 0600u);
  EXPECT_EQ(stat_of(dir_.file("x.bak")).st_mode & 07777, 0600u) << "a copied backup keeps them too";
}

TEST_F(SharedSaveTest, TheBackupIsAFileOfItsOwnWithOrWithoutLinks) {
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "links" : "copies");
    write_bytes(target_, kOld);
    platform_.fail_link = !links;
    SaveSource source = open_source();
    ASSERT_EQ(save(source, "N", dir_.file("x.bak")), TableResult::kDone);
    EXPECT_EQ(read_bytes(dir_.file("x.bak")), kOld);
    EXPECT_NE(stat_of(dir_.file("x.bak")).st_ino, stat_of(target_).st_ino);
    EXPECT_EQ(stat_of(target_).st_nlink, 1u);
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
  }
}

// On a drive that refuses to rename over an open file (SMB) and on one
// that allows it: the file as opened stays the source of every later save
// of the visit, also without links, held under a name of its own only
// where the rename was refused.
TEST_F(SharedSaveTest, ADriveThatRefusesToRenameOverAnOpenFileStillSaves) {
  for (const bool refuses : {true, false}) {
    for (const bool links : {true, false}) {
      SCOPED_TRACE(std::string(refuses ? "refuses" : "allows") + (links ? ", links" : ", copies"));
      write_bytes(target_, kOld);
      platform_ = FaultyPlatform();
      platform_.refuse_rename_over_open_file = refuses;
      platform_.fail_link = !links;
      SaveSource source = open_source();
      ASSERT_EQ(save(source, "1"), TableResult::kDone);
      EXPECT_EQ(read_bytes(target_), with("1", kOld));
      ASSERT_EQ(save(source, "2"), TableResult::kDone) << "the second save of the visit";
      EXPECT_EQ(read_bytes(target_), with("2", kOld)) << "copied from the file as it was opened";
      EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
    }
  }
}

// Where the rename is refused, the backup's second name holds the file
// aside: one second name a save. The visit's file is then the backup, and
// the next save, which the drive would refuse to replace it while open,
// moves it aside first: the backup is each time the file its save replaced.
TEST_F(SharedSaveTest, ARefusedRenameHoldsTheFileAsideUnderTheBackupsName) {
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "links" : "copies");
    write_bytes(target_, kOld);
    ::unlink(dir_.file("x.bak").c_str());
    platform_ = FaultyPlatform();
    platform_.refuse_rename_over_open_file = true;
    platform_.fail_link = !links;
    SaveSource source = open_source();
    ASSERT_EQ(save(source, "1", dir_.file("x.bak")), TableResult::kDone);
    EXPECT_EQ(platform_.link_calls, 1) << "one second name (or the try of one)";
    EXPECT_EQ(read_bytes(dir_.file("x.bak")), kOld);
    ASSERT_EQ(save(source, "2", dir_.file("x.bak")), TableResult::kDone) << "the second save of the visit";
    EXPECT_EQ(platform_.link_calls, 2);
    EXPECT_TRUE(source.backup_kept_as.empty());
    EXPECT_EQ(read_bytes(target_), with("2", kOld)) << "copied from the file as it was opened";
    EXPECT_EQ(read_bytes(dir_.file("x.bak")), with("1", kOld));
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
  }
}

TEST_F(SharedSaveTest, AFailedRenameLeavesTheFileAndTheVisitCanSaveAgain) {
  SaveSource source = open_source();
  platform_.fail_rename = [&](const std::string&, const std::string& to) { return to == target_; };
  EXPECT_EQ(save(source, "N"), TableResult::kRenameFailed);
  EXPECT_EQ(read_bytes(target_), kOld);
  EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
  platform_.fail_rename = [](const std::string&, const std::string&) { return false; };
  EXPECT_EQ(save(source, "N"), TableResult::kDone);
  EXPECT_EQ(read_bytes(target_), with("N", kOld));
}

}  // namespace
}  // namespace bk::test
