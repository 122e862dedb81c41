#include "users/change_password.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/faulty_platform.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk {
namespace {

// Each test starts with super in slot 0, guest without a password in slot 1 and bob in slot 2.
// Tests that need bob's bytes therefore use record_at(2).
class ChangePasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", "root"}, {"guest", ""}, {"bob", "old"}}));
    // The job gets no path to the file, so PATH has to lead to the temporary directory. A test
    // that replaces platform_ must set this again.
    platform_.environment_override["PATH"] = dir_.path();
  }
  // Runs the job for `user`, answering the prompts from `answers` in order.
  std::string change(const std::string& user, std::deque<std::string> answers) {
    // Prompts and output are emptied for each run, so a test that calls this several times checks
    // the last run alone.
    prompts_.clear();
    console_out_.clear();
    ConsoleIo io{[&](std::string_view prompt) {
                   prompts_.emplace_back(prompt);
                   // When the answers run out the job gets an empty entry, not an error, so a
                   // prompt too many shows up in prompts_ and not as a hang.
                   std::string a = answers.empty() ? "" : answers.front();
                   if (!answers.empty()) answers.pop_front();
                   return a;
                 },
                 [&](std::string_view text) { console_out_ += text; }};
    std::vector<std::string> params;
    // The two extra words show that parameters after the name do not disturb the job.
    if (!user.empty()) params = {user, "ignored", "too"};
    Status s = change_password(platform_, "bkadmin", params, io);
    // A failure may carry an empty message, as two differing entries do; "ok" keeps success apart
    // from that.
    return s.is_ok() ? "ok" : s.message();
  }
  // Opens the file afresh and logs in, so it judges what is stored on disk and not what the job
  // reported.
  bool can_log_in(const std::string& user, const std::string& password) {
    Login login;
    UserFile user_file(platform_, path_);
    return login_user(
               user_file, user, [&](std::string_view) { return password; }, login)
        .is_ok();
  }

  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string path_ = dir_.file("tarnwel3.ini");
  test::FaultyPlatform platform_;
  std::vector<std::string> prompts_;
  std::string console_out_;
};

TEST_F(ChangePasswordTest, ChangesThePasswordAndAddsFlagTwo) {
  platform_.clock = 1800000000;
  EXPECT_EQ(change("bob", {"old", "n3w", "n3w"}), "ok");
  EXPECT_EQ(prompts_, (std::vector<std::string>{"Please enter the password for 'super':", "Please enter new password:",
                                                "Enter new password again for verification:"}));
  EXPECT_EQ(console_out_, "Please wait a moment ... Password changed\n");
  EXPECT_FALSE(can_log_in("bob", "old"));
  EXPECT_TRUE(can_log_in("bob", "n3w"));
  const auto b = test::read_bytes(path_);
  // Offset 8 of the record holds the flags, where 3 is 1 + 2, and offset 4 holds the time of the
  // change, taken from the platform's clock.
  EXPECT_EQ(test::le16(b, test::record_at(2) + 8), 3);
  EXPECT_EQ(test::le32(b, test::record_at(2) + 4), 1800000000u);
}

TEST_F(ChangePasswordTest, UserWithoutPasswordIsNotAskedForTheOldOne) {
  EXPECT_EQ(change("guest", {"a", "a"}), "ok");
  EXPECT_EQ(prompts_.size(), 2u);
  EXPECT_TRUE(can_log_in("guest", "a"));
  // Two empty entries clear the password again.
  EXPECT_EQ(change("guest", {"a", "", ""}), "ok");
  // A user whose password is empty is let in with whatever is typed.
  EXPECT_TRUE(can_log_in("guest", "anything"));
}

// Two entries that differ fail (status 1 for the job) after "Sorry, try
// again", with nothing more to say, and change nothing.
TEST_F(ChangePasswordTest, DifferentEntriesFailAndLeaveTheFileByteIdentical) {
  const auto before = test::read_bytes(path_);
  // The second entries differ from "new" only in case or by a trailing blank, so the comparison
  // must be exact.
  for (const auto& second : {"New", "new ", "neW"}) {
    EXPECT_EQ(change("bob", {"old", "new", second}), "");
    EXPECT_EQ(console_out_, "Sorry, try again\n");
  }
  EXPECT_EQ(test::read_bytes(path_), before);
}

// Each answer is checked as it is read: a refused first entry is never
// followed by the second question, and never ends as a plain mismatch.
TEST_F(ChangePasswordTest, ARefusedEntryEndsBeforeTheNextQuestion) {
  // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
  // would end at "ab".
  const std::string with_nul("ab\0cd", 5);
  const std::string overlong(25, 'p');
  // `prompts` counts the old password too: 2 means the job stopped at the first new entry, 3 that
  // it reached the second.
  const struct {
    std::deque<std::string> answers;
    std::string message;
    std::size_t prompts;
  } cases[] = {
      {{"old", with_nul, "other"}, "A password cannot hold a NUL byte\n", 2},
      {{"old", overlong, "other"}, "Password too long: at most 24 characters\n", 2},
      {{"old", "fine", with_nul}, "A password cannot hold a NUL byte\n", 3},
      {{"old", "fine", overlong}, "Password too long: at most 24 characters\n", 3},
  };
  const auto before = test::read_bytes(path_);
  for (const auto& c : cases) {
    EXPECT_EQ(change("bob", c.answers), c.message);
    EXPECT_EQ(prompts_.size(), c.prompts) << c.message;
    EXPECT_EQ(console_out_, "") << "no \"Sorry, try again\"";
  }
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(ChangePasswordTest, FatalConditionsInTheirOrder) {
  EXPECT_EQ(change("", {}), "Please use: bkadmin -chpwd uname\n");
  // Names are matched with their case, so "Super" is unknown. It gets the same message as a wrong
  // password for a user who exists.
  EXPECT_EQ(change("Super", {}), "Invalid password\n");
  EXPECT_EQ(change("super", {"wrong"}), "Invalid password\n");
  const auto before = test::read_bytes(path_);
  EXPECT_EQ(change("bob", {"old", std::string(25, 'x'), std::string(25, 'x')}),
            "Password too long: at most 24 characters\n");
  EXPECT_EQ(test::read_bytes(path_), before);
  // 24 characters are the longest password taken; the 25 above are one too many.
  EXPECT_EQ(change("bob", {"old", std::string(24, 'x'), std::string(24, 'x')}), "ok");

  platform_.environment_override["PATH"] = std::nullopt;
  // Without PATH the missing file is reported even though the name is missing as well, so the
  // search comes before the check of the parameters.
  EXPECT_EQ(change("", {}), "Unable to find user file");
}

TEST_F(ChangePasswordTest, AWriteOrCloseCarriedOutButAnsweredWithAnErrorIsReportedDone) {
  const auto before = test::read_bytes(path_);
  const test::Fault faults[] = {
      {"the record's write", [](test::FaultyPlatform& p) { p.write_done_but_fails_from = 0; }, 0},
      {"the close", [](test::FaultyPlatform& p) { p.close_fails = true; }, 0},
  };
  for (const test::Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // The round before changed the password, so the file is put back or "old" would no longer log
    // bob in.
    test::write_bytes(path_, before);
    fault.arm(platform_);
    EXPECT_EQ(change("bob", {"old", "new", "new"}), "ok");
    EXPECT_EQ(console_out_, "Please wait a moment ... Password changed\n");
    // A fresh platform drops the fault before the log-in check. It also drops the PATH override,
    // which is why that is set again.
    platform_ = test::FaultyPlatform();
    platform_.environment_override["PATH"] = dir_.path();
    EXPECT_TRUE(can_log_in("bob", "new"));
  }
}

TEST_F(ChangePasswordTest, RefusedLockAndFailedWritesAreReportedAndLoseNothing) {
  const auto before = test::read_bytes(path_);
  // Another workstation holds bob's record after our scan has read it.
  platform_.refuse_lock = [](LockKind kind, std::int64_t offset, std::int64_t) {
    return kind == LockKind::kWrite && offset == static_cast<std::int64_t>(test::record_at(2));
  };
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "User file busy");
  EXPECT_EQ(console_out_, "Please wait a moment ... ");
  EXPECT_EQ(test::read_bytes(path_), before);
  platform_.refuse_lock = [](LockKind, std::int64_t, std::int64_t) { return false; };

  platform_.write_calls = 0;
  platform_.short_write_at = 0;
  platform_.short_write_bytes = 30;  // into the name: a record neither old nor new, put back
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "Error writing user file\n");
  EXPECT_EQ(test::read_bytes(path_), before);
  platform_.short_write_at.reset();

  // A flush answered with an error while the drive holds the new record:
  // the change was made, and is reported made.
  platform_.fail_sync = true;
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "ok");
  platform_.fail_sync = false;
  EXPECT_NE(test::read_bytes(path_), before);
  test::write_bytes(path_, before);

  // The same flush refused on a network drive: the record that reads back
  // new may be this workstation's own cache of it, so the change is not
  // reported as a plain success.
  platform_.fail_sync = true;
  platform_.anonymous_device = true;
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "Password changed on this workstation; the drive did not confirm it");
  platform_.fail_sync = false;
  platform_.anonymous_device = false;
  test::write_bytes(path_, before);

  // The server gone after the write: nothing reads back, nothing goes back.
  // Not known to be damaged, nor known to be changed.
  platform_.fail_sync = true;
  platform_.after_write = [&] {
    platform_.write_budget = 0;
    platform_.fail_read_at = platform_.read_calls;
    platform_.reads_fail_from_then_on = true;
  };
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "Password changed on this workstation; the drive did not confirm it");
  platform_ = test::FaultyPlatform();
  platform_.environment_override["PATH"] = dir_.path();
  test::write_bytes(path_, before);

  platform_.write_budget = 30;  // cut inside the name, and the old bytes cannot go back
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "Error writing user file: the record of 'bob' may be damaged\n");
  platform_.write_budget.reset();
  test::write_bytes(path_, before);

  // The search's open is the log-in's and the write's: a second open, a
  // round trip or three on a network drive, would fail here.
  int opens = 0;
  platform_.fail_open = [&](const std::string& path) { return path == path_ && opens++ > 0; };
  EXPECT_EQ(change("bob", {"old", "new", "new"}), "ok");
  EXPECT_EQ(opens, 1);
  EXPECT_NE(test::read_bytes(path_), before);
}

TEST_F(ChangePasswordTest, SlotGivenToAnotherUserMeanwhileIsLeftAlone) {
  // While bob types his new password, another workstation deletes him and
  // gives his slot to eve: eve's record must stay as it is.
  const auto eve_file = test::user_file_bytes("/x", 0, {{"super", "root"}, {"guest", ""}, {"eve", "e", 77, 1, 5}});
  ConsoleIo io{[&](std::string_view prompt) {
                 if (prompt == "Please enter the password for 'super':") return std::string("old");
                 // The file is swapped after bob's log-in has passed and before anything is
                 // written. The job therefore has to check the slot again before writing, and it
                 // ends with "Invalid password".
                 if (prompt == "Please enter new password:") test::write_bytes(path_, eve_file);
                 return std::string("new");
               },
               [](std::string_view) {}};
  const Status status = change_password(platform_, "bkadmin", {"bob"}, io);
  EXPECT_EQ(status.message(), "Invalid password\n");
  EXPECT_EQ(test::read_bytes(path_), eve_file);
}

TEST_F(ChangePasswordTest, PasswordWithANulByteIsRefused) {
  const auto before = test::read_bytes(path_);
  const std::string with_nul("ab\0cd", 5);
  // guest has no old password to give, so the first answer is already the new entry.
  EXPECT_EQ(change("guest", {with_nul, with_nul}), "A password cannot hold a NUL byte\n");
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(ChangePasswordTest, EmptyNameNamesNoUserNotAFreeSlot) {
  test::write_bytes(path_, test::user_file_bytes("/x", 0, {{"super", "root"}, {""}, {"bob", "old"}}));
  const auto before = test::read_bytes(path_);
  EXPECT_EQ(change("", {}), "Please use: bkadmin -chpwd uname\n");
  // change() turns an empty name into no parameters at all, so the empty name has to be passed
  // directly here. It must not match the nameless record in slot 1.
  std::vector<std::string> params = {""};
  ConsoleIo io{[](std::string_view) { return std::string("x"); }, [](std::string_view) {}};
  EXPECT_EQ(change_password(platform_, "bkadmin", params, io).message(), "Invalid password\n");
  EXPECT_EQ(test::read_bytes(path_), before);
}

TEST_F(ChangePasswordTest, KilledChangeLeavesTheRecordOldOrNew) {
  const auto before = test::read_bytes(path_);
  auto job = [&](test::FaultyPlatform& platform) {
    // The job also runs on a platform handed in by killed_during, which SetUp has not prepared, so
    // it sets PATH itself.
    platform.environment_override["PATH"] = dir_.path();
    ConsoleIo io{[](std::string_view prompt) {
                   // Of the three prompts only the first contains "super"; it gets the old
                   // password, and both new entries get "new".
                   return std::string(prompt.find("super") != std::string_view::npos ? "old" : "new");
                 },
                 [](std::string_view) {}};
    (void)change_password(platform, "bkadmin", {"bob"}, io);
  };
  job(platform_);
  const auto after = test::read_bytes(path_);
  // If a complete run changed nothing, the comparison at the end would hold whatever the killed
  // run did.
  ASSERT_NE(after, before);
  test::write_bytes(path_, before);
  EXPECT_TRUE(test::killed_during(1, job));
  const auto now = test::read_bytes(path_);
  ASSERT_EQ(now.size(), before.size());
  // The stamp differs from run to run only through the clock, which stands still.
  EXPECT_TRUE(now == before || now == after);
}

}  // namespace
}  // namespace bk
