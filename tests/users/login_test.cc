/*
 * Checks login_user against real user files written byte by byte into a temporary directory. Most
 * tests write a file and call the fixture's login helper, which opens the file through a new
 * UserFile, answers any password prompt and turns the status into a short text to compare. What a
 * successful log-in found is then read from the shared login_ member. Beyond names and passwords,
 * the tests cover damaged files, locks held by others and paths that are no regular file.
 */
#include "users/login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "support/faulty_platform.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk {
namespace {

using test::TestUser;

class LoginTest : public ::testing::Test {
 protected:
  void write_users(const std::vector<TestUser>& users) {
    test::write_bytes(path_, test::user_file_bytes("/srv/specs", 1, users));
  }
  // Logs `user` in, answering `typed` to any prompt; the status message.
  std::string login(const std::string& user, const std::string& typed = "") {
    // Reset here, so prompts_ counts the prompts of the latest log-in only, while last_prompt_
    // keeps its text until another prompt comes.
    prompts_ = 0;
    UserFile user_file(platform_, path_);
    Status s = login_user(
        user_file, user,
        [&](std::string_view prompt) {
          ++prompts_;
          last_prompt_ = std::string(prompt);
          return typed;
        },
        login_);
    return s.is_ok() ? "ok" : s.message();
  }

  // Must stay above path_, whose initializer calls it: members are initialized in the order of
  // their declaration.
  test::TempDir dir_;
  std::string path_ = dir_.file("tarnwel3.ini");
  test::FaultyPlatform platform_;
  Login login_;
  int prompts_ = 0;
  std::string last_prompt_;
};

TEST_F(LoginTest, EmptyPasswordNeedsNoPrompt) {
  write_users({{"super", ""}, {"guest", ""}});
  EXPECT_EQ(login("guest"), "ok");
  EXPECT_EQ(prompts_, 0);
  // Slots count from 0, so guest, the second record, is slot 1.
  EXPECT_EQ(login_.slot, 1u);
  EXPECT_EQ(login_.header.tntdir, "/srv/specs");
  EXPECT_EQ(login_.help_file_path, "/srv/specs/tarnweln.hlp");
}

TEST_F(LoginTest, PasswordIsAskedOnceWithTheSamePromptForEveryUser) {
  write_users({{"super", ""}, {"guest", "Secret"}});
  EXPECT_EQ(login("guest", "Secret"), "ok");
  EXPECT_EQ(prompts_, 1);
  // The prompt says 'super' although guest is logging in, so it does not reveal which name was
  // given.
  EXPECT_EQ(last_prompt_, "Please enter the password for 'super':");
  EXPECT_EQ(login("guest", "secret"), "Invalid password\n");
  EXPECT_EQ(login("guest", ""), "Invalid password\n");
  EXPECT_EQ(prompts_, 1);
}

TEST_F(LoginTest, FullLengthPasswordIsAcceptedTypedInFull) {
  const std::string full = "abcdefghijklmnopqrstuvwx";
  write_users({{"super", full, 99999}});
  EXPECT_EQ(login("super", full), "ok");
  EXPECT_EQ(login("super", full.substr(0, 23)), "Invalid password\n");
}

TEST_F(LoginTest, NamesMatchExactlyAndTheLowerSlotWins) {
  write_users({{"SUPER", ""}, {"bob", "first", 1}, {"bob", "second", 2}});
  EXPECT_EQ(login("super"), "Invalid password\n");
  EXPECT_EQ(login("bob", "first"), "ok");
  EXPECT_EQ(login_.slot, 1u);
  // The search ends at the first bob, in slot 1; the password of the one in slot 2 is not tried.
  EXPECT_EQ(login("bob", "second"), "Invalid password\n");
}

TEST_F(LoginTest, FilesWithoutRecordsOrDamagedTailsFindNobody) {
  auto bytes = test::user_file_bytes("/x", 0, {});
  test::write_bytes(path_, bytes);
  EXPECT_EQ(login("super"), "Invalid password\n");
  test::write_bytes(path_, std::vector<std::uint8_t>(100, 0));  // shorter than a header
  EXPECT_EQ(login("super"), "Invalid password\n");
  // A user whose record is cut short by the end of the file is not a record.
  bytes = test::user_file_bytes("/x", 0, {{"guest", ""}, {"super", ""}});
  // One byte less leaves super's 208-byte record at 207, while guest's record before it stays
  // whole and can still log in.
  bytes.resize(bytes.size() - 1);
  test::write_bytes(path_, bytes);
  EXPECT_EQ(login("super"), "Invalid password\n");
  EXPECT_EQ(login("guest"), "ok");
}

TEST_F(LoginTest, FindsUsersBeyondTheFirstReadBuffer) {
  std::vector<TestUser> users(3000, TestUser{"someone", "x"});
  users.push_back({"last", "pw"});
  write_users(users);
  EXPECT_EQ(login("last", "pw"), "ok");
  // The 3000 fillers take slots 0 to 2999, which puts this record more than 600,000 bytes into the
  // file.
  EXPECT_EQ(login_.slot, 3000u);
}

TEST_F(LoginTest, MissingFileAndHeldWriteLockEndTheLogin) {
  EXPECT_EQ(login("super"), "Error opening user file");
  write_users({{"super", ""}});
  // A write lock on a single byte is enough to refuse the log-in, even at 9999, far past the end
  // of this one-user file; byte 10000 below is the first that does not matter.
  for (std::int64_t offset : {0, 176, 9999}) {
    test::LockHolder other(path_, /*write=*/true, offset, 1);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(login("super"), "User file busy") << offset;
  }
  test::LockHolder beyond(path_, true, 10000, 208);
  EXPECT_EQ(login("super"), "ok");
  // A read lock over the whole range does not get in the way, so the log-in itself asks for no
  // more than a shared lock.
  test::LockHolder reader(path_, false, 0, 10000);
  EXPECT_EQ(login("super"), "ok");
}

TEST_F(LoginTest, NoLockIsHeldWhileThePasswordIsAsked) {
  write_users({{"super", "pw"}});
  bool free_while_asked = false;
  UserFile user_file(platform_, path_);
  Status s = login_user(
      user_file, "super",
      [&](std::string_view) {
        // This write lock can be had only if the log-in has let go of its own. The flag starts
        // false, so the test also fails if the password is never asked for.
        free_while_asked = test::LockHolder(path_, true, 0, 10000).held();
        return std::string("pw");
      },
      login_);
  EXPECT_TRUE(s.is_ok());
  EXPECT_TRUE(free_while_asked);
}

TEST_F(LoginTest, AUserFileThatIsNoRegularFileCannotBeOpened) {
  // A FIFO put in the file's place would make a plain open wait for ever.
  ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
  EXPECT_EQ(login("super"), "Error opening user file");
  std::remove(path_.c_str());
  ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
  EXPECT_EQ(login("super"), "Error opening user file");
}

TEST_F(LoginTest, NamesCompareAsTheyAreWrittenBack) {
  // A free slot has the empty name: the empty name finds nobody.
  write_users({{""}, {"super", ""}});
  EXPECT_EQ(login(""), "Invalid password\n");
  // A name filling its 28 bytes without a terminator is its first 27
  // characters, as every write keeps it.
  auto bytes = test::user_file_bytes("/srv/specs", 1, {{"super", ""}, {"x"}});
  // The name field starts 24 bytes into the record; filling all 28 bytes leaves no room for a
  // terminator.
  std::fill_n(bytes.begin() + test::record_at(1) + 24, 28, 'N');
  test::write_bytes(path_, bytes);
  EXPECT_EQ(login(std::string(27, 'N')), "ok");
  EXPECT_EQ(login(std::string(28, 'N')), "Invalid password\n");
}

}  // namespace
}  // namespace bk
