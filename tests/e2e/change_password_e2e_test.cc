/*
 * Runs bkadmin -chpwd as a child process and judges it by its exit status, its texts on stderr and
 * the bytes left in the user file. Each test starts from the three users SetUp writes, though one
 * replaces them with a longer list. Some tests hand over the whole input at once; others stop a
 * Child at a prompt or hold a file lock, so that another process's work falls at a known moment.
 */
#include "e2e/e2e_fixture.h"
#include "support/lock_holder.h"

namespace bk::test {
namespace {

class ChangePasswordE2eTest : public ProgramTest {
 protected:
  // Records count from 0, so bob is record_at(2). He has a password to be asked for, and guest has
  // none.
  void SetUp() override { write_users({{"super", "root"}, {"guest", ""}, {"bob", "old", 777}}); }
};

TEST_F(ChangePasswordE2eTest, OnATerminalNothingTypedIsEchoed) {
  ProcessOptions options = program({"-chpwd", "bob"});
  options.terminal = true;
  Child child(options);
  ASSERT_TRUE(child.read_until("Please enter the password for 'super':"));
  // The answer taken is bob's own password, although the prompt names super, whose password here
  // is root.
  child.write("old\n");
  ASSERT_TRUE(child.read_until("Please enter new password:"));
  child.write("Zebra42\n");
  ASSERT_TRUE(child.read_until("Enter new password again for verification:"));
  child.write("Zebra42\n");
  ASSERT_TRUE(child.read_until("Password changed"));
  const ProcessResult r = child.finish();
  EXPECT_EQ(r.status, 0);
  // The passwords typed must not occur in the prompts: a search for "new" would hit "Please enter
  // new password:" even with echo off.
  EXPECT_EQ(r.err.find("old"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Zebra42"), std::string::npos) << r.err;
  EXPECT_EQ(password_of(read_bytes(user_file()), record_at(2)), "Zebra42");
}

TEST_F(ChangePasswordE2eTest, ThroughAPipeOldRefusedNewAccepted) {
  ProcessResult r = run({"-chpwd", "bob"}, "old\nn3w\nn3w\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Please enter the password for 'super':Please enter new password:"
            "Enter new password again for verification:Please wait a moment ... Password changed\n");
  EXPECT_EQ(le16(read_bytes(user_file()), record_at(2) + 8), 3);

  // The old password no longer works once n3w is stored, and the run after this one shows that the
  // refusal left n3w valid.
  r = run({"-chpwd", "bob"}, "old\nx\nx\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Please enter the password for 'super':" + console_error("Invalid password\n"));
  EXPECT_EQ(run({"-chpwd", "bob"}, "n3w\nx\nx\n").status, 0);
}

TEST_F(ChangePasswordE2eTest, OverlongLinesAreReadBoundedAndRefused) {
  const auto before = read_bytes(user_file());
  const std::string huge(4 * 1024 * 1024, 'p');
  const ProcessResult r = run({"-chpwd", "bob"}, "old\n" + huge + "\n" + huge + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Password too long"), std::string::npos) << r.err.substr(0, 200);
  EXPECT_EQ(read_bytes(user_file()), before);
}

TEST_F(ChangePasswordE2eTest, SorryTryAgainLeavesTheFileByteIdentical) {
  const auto before = read_bytes(user_file());
  // The second entry ends in a blank, so the two differ: blanks are not trimmed. The surplus
  // parameter does not stop the job.
  const ProcessResult r = run({"-chpwd", "bob", "extra"}, "old\nnew\nnew \n");
  EXPECT_EQ(r.status, 1) << "nothing was changed: a script must be able to tell";
  // 17 is the length of the message with its line end.
  EXPECT_EQ(r.err.substr(r.err.size() - 17), "Sorry, try again\n");
  EXPECT_EQ(read_bytes(user_file()), before);
}

TEST_F(ChangePasswordE2eTest, ChangeMadeByAnotherWorkstationMeanwhileSurvives) {
  Child child(program({"-chpwd", "bob"}));
  child.write("old\n");
  ASSERT_TRUE(child.read_until("Please enter new password:"));
  // The scan has read bob's record; now the front end logs bob in.
  auto bytes = read_bytes(user_file());
  const std::size_t r = record_at(2);
  // Low byte first: 0x21 and 0x43 read back as 0x4321 below.
  bytes[r + 0] = 0x21;
  bytes[r + 1] = 0x43;
  const std::string login_file = "/home/bob/.session";
  std::copy(login_file.begin(), login_file.end(), bytes.begin() + r + 80);
  write_bytes(user_file(), bytes);
  child.write("n3w\nn3w\n");
  EXPECT_EQ(child.finish().status, 0);

  const auto after = read_bytes(user_file());
  // The log-in must outlive the password change; writing back the whole record as read before the
  // prompt would wipe it.
  EXPECT_EQ(le16(after, r), 0x4321);
  EXPECT_EQ(text_at(after, r + 80, 128), login_file);
  EXPECT_EQ(password_of(after, r), "n3w");
}

TEST_F(ChangePasswordE2eTest, LockedRecordIsReportedAndNothingIsLost) {
  // A user far enough into the file that the scan's lock does not cover it.
  std::vector<TestUser> users(60, TestUser{"", ""});
  users[0] = {"super", ""};
  users[59] = {"far", "pw"};
  write_users(users);
  const auto before = read_bytes(user_file());
  // Locks the 208 bytes from the start of far's record. The scan still passes and the answers are
  // taken, so the refusal comes after "Please wait a moment ... ".
  LockHolder other(user_file(), /*write=*/true, static_cast<std::int64_t>(record_at(59)), 208);
  ASSERT_TRUE(other.held());
  const ProcessResult r = run({"-chpwd", "far"}, "pw\nnew\nnew\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Please wait a moment ... " + console_error("User file busy")), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(user_file()), before);
}

TEST_F(ChangePasswordE2eTest, ScanLockHeldByAnotherProcessIsBusyAtOnce) {
  // This range collides with the scan's lock, so the job ends before its first prompt and stderr
  // holds the error alone.
  LockHolder other(user_file(), /*write=*/true, 9000, 100);
  ASSERT_TRUE(other.held());
  const ProcessResult r = run({"-chpwd", "guest"}, "a\na\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, console_error("User file busy"));
}

}  // namespace
}  // namespace bk::test
