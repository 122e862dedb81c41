#include "users/user_record_writer.h"

#include <gtest/gtest.h>

#include "support/faulty_platform.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk {
namespace {

using test::le16;
using test::le32;

class RecordWriterTest : public ::testing::Test {
 protected:
  File open_file() { return File::open(platform_, path_, OpenMode::kReadWrite); }

  test::TempDir dir_;
  std::string path_ = dir_.file("tarnwel3.ini");
  test::FaultyPlatform platform_;
};

TEST_F(RecordWriterTest, FreshRecordAtSlot400LandsBeyond64K) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {}));
  File f = open_file();
  platform_.clock = 0x5F000000;
  ASSERT_EQ(write_user_record(f, 400, "carol", "pw", false, nullptr), RecordWrite::kWritten);
  const auto b = test::read_bytes(path_);
  ASSERT_EQ(b.size(), 83376u + 208);
  const std::size_t r = 83376;
  EXPECT_EQ(le32(b, r + 0), 0u);
  EXPECT_EQ(le32(b, r + 4), 0x5F000000u);
  EXPECT_EQ(le16(b, r + 8), 1);
  EXPECT_EQ(le16(b, r + 12), 0x00FF);
  EXPECT_EQ(le16(b, r + 16), 400);
  EXPECT_EQ(b[r + 22], '.');
  EXPECT_EQ(test::text_at(b, r + 24, 28), "carol");
  EXPECT_EQ(test::password_of(b, r), "pw");
  EXPECT_EQ(b[r + 80], 0);
}

TEST_F(RecordWriterTest, RewriteChangesOnlyNamePasswordStampAndFlags) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"bob", "old", 5, 1}}));
  // Fields that nothing here knows about must survive, as must the
  // log-in state another workstation wrote after our copy was read.
  auto bytes = test::read_bytes(path_);
  const std::size_t r = test::record_at(1);
  bytes[r + 10] = 0x5A;
  bytes[r + 77] = 0x6B;
  bytes[r + 14] = 0x7C;
  test::write_bytes(path_, bytes);
  File f = open_file();
  UserRecordBytes raw;
  std::copy_n(bytes.begin() + r, 208, raw.begin());
  UserRecord copy = decode_user_record(raw);  // our copy: not logged in

  auto now = test::read_bytes(path_);
  now[r + 0] = 0x44;  // another workstation logs bob in
  now[r + 80] = 'L';
  now[r + 8] = 0x05;  // and sets flag 4
  test::write_bytes(path_, now);

  platform_.clock = 2000;
  ASSERT_EQ(write_user_record(f, 1, "bob", "new", true, &copy), RecordWrite::kWritten);
  const auto after = test::read_bytes(path_);
  EXPECT_EQ(after[r + 0], 0x44);
  EXPECT_EQ(after[r + 80], 'L');
  EXPECT_EQ(after[r + 10], 0x5A);
  EXPECT_EQ(after[r + 14], 0x7C);
  EXPECT_EQ(after[r + 77], 0x6B);
  EXPECT_EQ(le16(after, r + 8), 0x05 | 2);
  EXPECT_EQ(le32(after, r + 4), 2000u);
  EXPECT_EQ(test::password_of(after, r), "new");
  EXPECT_EQ(copy.login_time, 0x44u);  // the caller learns what was written
  // Nothing outside the record moved.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + r, now.begin()));
}

TEST_F(RecordWriterTest, RefusedLockWritesNothing) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"bob", "old"}}));
  const auto before = test::read_bytes(path_);
  test::LockHolder other(path_, true, test::record_at(1) + 207, 1);
  ASSERT_TRUE(other.held());
  File f = open_file();
  EXPECT_EQ(write_user_record(f, 1, "bob", "new", true, nullptr), RecordWrite::kLockRefused);
  UserRecord copy = fresh_user_record();
  EXPECT_EQ(write_user_record(f, 1, "bob", "new", true, &copy), RecordWrite::kLockRefused);
  EXPECT_EQ(write_user_record(f, 0, "super", "x", true, &copy), RecordWrite::kWritten);
  const auto after = test::read_bytes(path_);
  EXPECT_TRUE(std::equal(after.begin() + test::record_at(1), after.end(),
                         before.begin() + test::record_at(1)));
}

TEST_F(RecordWriterTest, ShortWriteOfARewritePutsTheOldRecordBack) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"bob", "old"}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  UserRecord copy = fresh_user_record();
  platform_.short_write_at = 0;
  EXPECT_EQ(write_user_record(f, 1, "bob", "new", true, &copy), RecordWrite::kFailed);
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(RecordWriterTest, RewriteOfASlotPastTheEndFails) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  UserRecord copy = fresh_user_record();
  EXPECT_EQ(write_user_record(f, 3, "bob", "new", true, &copy), RecordWrite::kFailed);
  EXPECT_EQ(test::read_bytes(path_), before);
}

}  // namespace
}  // namespace bk
