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
using test::TestUser;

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
  std::uint32_t slot = 0;
  ASSERT_EQ(write_new_user_record(f, 400, new_user_record("carol", "pw", false, platform_.now()), &slot),
            RecordWrite::kWritten);
  EXPECT_EQ(slot, 400u);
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
  auto now = test::read_bytes(path_);
  now[r + 0] = 0x44;  // another workstation logs bob in
  now[r + 80] = 'L';
  now[r + 8] = 0x05;  // and sets flag 4
  test::write_bytes(path_, now);

  UserRecord written;
  ASSERT_EQ(update_user_record(
                f, 1, "bob", [](UserRecord& rec) { set_user_password(rec, "bob", "new", true, 2000); }, &written),
            RecordWrite::kWritten);
  const auto after = test::read_bytes(path_);
  EXPECT_EQ(after[r + 0], 0x44);
  EXPECT_EQ(after[r + 80], 'L');
  EXPECT_EQ(after[r + 10], 0x5A);
  EXPECT_EQ(after[r + 14], 0x7C);
  EXPECT_EQ(after[r + 77], 0x6B);
  EXPECT_EQ(le16(after, r + 8), 0x05 | 2);
  EXPECT_EQ(le32(after, r + 4), 2000u);
  EXPECT_EQ(test::password_of(after, r), "new");
  EXPECT_EQ(written.login_time, 0x44u);  // the caller learns what was written
  // Nothing outside the record moved.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + r, now.begin()));
}

TEST_F(RecordWriterTest, RefusedLockWritesNothing) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"bob", "old"}}));
  const auto before = test::read_bytes(path_);
  test::LockHolder other(path_, true, test::record_at(1) + 207, 1);
  ASSERT_TRUE(other.held());
  File f = open_file();
  const auto change = [](UserRecord& rec) { set_user_password(rec, rec.name, "new", true, 2000); };
  EXPECT_EQ(write_new_user_record(f, 1, new_user_record("carol", "", false, 0)), RecordWrite::kLockRefused);
  EXPECT_EQ(update_user_record(f, 1, "bob", change), RecordWrite::kLockRefused);
  EXPECT_EQ(update_user_record(f, 0, "super", change), RecordWrite::kWritten);
  const auto after = test::read_bytes(path_);
  EXPECT_TRUE(std::equal(after.begin() + test::record_at(1), after.end(), before.begin() + test::record_at(1)));
}

TEST_F(RecordWriterTest, ShortWriteOfARewritePutsTheOldRecordBack) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"bob", "old"}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  platform_.short_write_at = 0;
  platform_.short_write_bytes = 2;  // inside the log-in time: neither record
  EXPECT_EQ(update_user_record(f, 1, "bob", [](UserRecord& rec) { rec.login_time = 0x01010101; }),
            RecordWrite::kFailed);
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(RecordWriterTest, RecordThatCannotBePutBackIsReportedAsDamaged) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"bob", "old"}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  const auto change = [](UserRecord& rec) { set_user_password(rec, "bob", "new", false, 7); };
  platform_.write_budget = 0;  // nothing reaches the slot: it is as it was
  EXPECT_EQ(update_user_record(f, 1, "bob", change), RecordWrite::kFailed);
  EXPECT_EQ(test::read_bytes(path_), before);
  platform_.write_budget = 30;  // part of the record, then a full disk
  EXPECT_EQ(update_user_record(f, 1, "bob", change), RecordWrite::kDamaged);
  EXPECT_NE(test::read_bytes(path_), before);
}

TEST_F(RecordWriterTest, RewriteOfASlotPastTheEndFails) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  EXPECT_EQ(update_user_record(f, 3, "bob", [](UserRecord& rec) { rec.login_time = 7; }), RecordWrite::kFailed);
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(RecordWriterTest, NewUserTakesItsSlotOnlyWhileItIsFree) {
  // Slot 1 was free when the list was read, but another workstation has
  // given it to eve since: the new user goes to the first slot free now,
  // and once none is, to the end.
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"eve", "e"}, {""}, {"bob", "b"}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  struct Case {
    const char* name;
    std::uint32_t wanted;
    std::uint32_t lands;
  } cases[] = {{.name = "carol", .wanted = 1, .lands = 2},
               {.name = "dan", .wanted = 1, .lands = 4},
               {.name = "fay", .wanted = 9, .lands = 9}};
  for (const Case& c : cases) {
    std::uint32_t slot = 0;
    ASSERT_EQ(write_new_user_record(f, c.wanted, new_user_record(c.name, "", false, 0), &slot), RecordWrite::kWritten);
    EXPECT_EQ(slot, c.lands) << c.name;
    const auto after = test::read_bytes(path_);
    EXPECT_EQ(test::text_at(after, test::record_at(c.lands) + 24, 28), c.name);
    EXPECT_EQ(le16(after, test::record_at(c.lands) + 16), c.lands);
  }
  const auto after = test::read_bytes(path_);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + test::record_at(2), after.begin())) << "eve survives";
}

TEST_F(RecordWriterTest, ChangeIsWrittenOnlyWhileTheSlotHoldsThatUser) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", ""}, {"eve", "e"}, {""}}));
  const auto before = test::read_bytes(path_);
  File f = open_file();
  const auto change = [](UserRecord& rec) { set_user_password(rec, "bob", "new", true, 2000); };
  // bob was deleted and his slot given to eve; an empty name is nobody,
  // not the free slot.
  EXPECT_EQ(update_user_record(f, 1, "bob", change), RecordWrite::kNotThatUser);
  EXPECT_EQ(update_user_record(f, 2, "", change), RecordWrite::kNotThatUser);
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(RecordWriterTest, WriteUnderTheCallersLockLeavesThatLockWhole) {
  // The log out holds bytes 0 to 9 999 of its open file while it writes a
  // record; a second workstation must stay locked out of every byte of
  // that range until the lock is released. Slot 47 straddles its end.
  std::vector<TestUser> users(48, TestUser{"u"});
  users[0].name = "super";
  users[47].name = "last";
  test::write_bytes(path_, test::user_file_bytes("/x", 0, users));
  File f = open_file();
  {
    RangeLock held(f, LockKind::kWrite, 0, 10000);
    ASSERT_TRUE(held.held());
    for (const auto& [slot, name] : {std::pair{0u, "super"}, std::pair{47u, "last"}}) {
      ASSERT_EQ(update_user_record_under_lock(f, 10000, slot, name, [](UserRecord& rec) { rec.login_time = 0; }),
                RecordWrite::kWritten);
    }
    for (const std::size_t byte : {std::size_t{0}, std::size_t{200}, test::record_at(47) + 10, std::size_t{9999}}) {
      EXPECT_FALSE(test::LockHolder(path_, true, static_cast<std::int64_t>(byte), 1).held())
          << "byte " << byte << " came free";
    }
    // The part of slot 47 beyond the range was locked only for the write.
    EXPECT_TRUE(test::LockHolder(path_, true, 10000, 1).held());
  }
  EXPECT_TRUE(test::LockHolder(path_, true, 200, 1).held());
}

}  // namespace
}  // namespace bk
