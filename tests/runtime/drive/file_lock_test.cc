/*
 * Checks which byte-range locks on a shared file exclude each other, between separate opens in
 * this process and against a lock holder in another process. Each test opens its own handles on a
 * fresh file, takes a lock through one and probes with overlapping or adjoining ranges through
 * another. Locks are tried, not waited for, so a conflict shows as a false result.
 */
#include <gtest/gtest.h>

#include "runtime/drive/file.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace bk {
namespace {

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override { test::write_bytes(path_, std::vector<std::uint8_t>(1000, 0)); }
  // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot stand in a
  // function that returns a File.
  File open_file(OpenMode mode = OpenMode::kReadWrite) {
    File f = File::open(system_platform(), path_, mode);
    EXPECT_TRUE(f.is_open());
    return f;
  }

  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it.
  std::string path_ = dir_.file("shared.ini");
};

TEST_F(FileLockTest, TwoOpensInOneProcessConflictLikeTwoWorkstations) {
  File a = open_file();
  File b = open_file();
  // Covers bytes 176 to 383, so a range starting at 384 adjoins it without conflict.
  ASSERT_TRUE(a.try_lock(LockKind::kWrite, 176, 208));
  EXPECT_FALSE(b.try_lock(LockKind::kWrite, 300, 10));  // overlaps
  EXPECT_FALSE(b.try_lock(LockKind::kRead, 0, 10000));
  EXPECT_TRUE(b.try_lock(LockKind::kWrite, 384, 208));  // the next record
  a.unlock(176, 208);
  EXPECT_TRUE(b.try_lock(LockKind::kRead, 0, 10000));
}

TEST_F(FileLockTest, ReadLocksShareAndKeepWritersOut) {
  File a = open_file(OpenMode::kRead);
  File b = open_file(OpenMode::kRead);
  File c = open_file();
  ASSERT_TRUE(a.try_lock(LockKind::kRead, 0, 10000));
  EXPECT_TRUE(b.try_lock(LockKind::kRead, 0, 10000));
  EXPECT_FALSE(c.try_lock(LockKind::kWrite, 176, 208));
}

// Plain POSIX record locks belong to the process and are all dropped when it closes any descriptor
// of the file; the locks here must belong to the open instead.
TEST_F(FileLockTest, ClosingOneOpenKeepsTheLocksOfAnother) {
  File holder = open_file();
  ASSERT_TRUE(holder.try_lock(LockKind::kWrite, 0, 10));
  {
    File other = open_file();
    EXPECT_FALSE(other.try_lock(LockKind::kWrite, 0, 10));
  }  // closing `other` must not release `holder`'s lock
  File third = open_file();
  EXPECT_FALSE(third.try_lock(LockKind::kWrite, 0, 10));
}

TEST_F(FileLockTest, ConflictsWithAPlainLockOfAnotherProcess) {
  test::LockHolder other(path_, /*write=*/true, 500, 208);
  ASSERT_TRUE(other.held());
  File f = open_file();
  EXPECT_FALSE(f.try_lock(LockKind::kRead, 0, 10000));
  // Bytes 0 to 499 end just before the other process's range.
  EXPECT_TRUE(f.try_lock(LockKind::kWrite, 0, 500));
}

TEST_F(FileLockTest, AnotherProcessIsRefusedWhileWeHoldTheLock) {
  File f = open_file();
  ASSERT_TRUE(f.try_lock(LockKind::kWrite, 176, 208));
  EXPECT_FALSE(test::LockHolder(path_, true, 200, 1).held());
  f.unlock(176, 208);
  EXPECT_TRUE(test::LockHolder(path_, true, 200, 1).held());
}

TEST_F(FileLockTest, RangeLockReleasesWhenItEnds) {
  File a = open_file();
  File b = open_file();
  {
    RangeLock lock(a, LockKind::kWrite, 0, 10000);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(b.try_lock(LockKind::kRead, 0, 1));
  }
  EXPECT_TRUE(b.try_lock(LockKind::kRead, 0, 1));
}

}  // namespace
}  // namespace bk
